/*
 * Fills the connection dialog and reads it back. The caller sets the port, device, type and speeds
 * first; describe() then lays out the rows, onInitDialog() fills the boxes, and onOK() takes the
 * choices into the members and writes them with inst::writeCommSettings. The types have to be
 * filled before the speeds, because fillTypes() leaves the chosen type's speeds in m_rates and
 * fillRates() offers what it finds there. The rows of the port box match m_ports by index, which
 * is how onOK() gets from a row back to its device.
 */
#include "app/comm_settings_dlg.h"

#include <QComboBox>
#include <QLabel>
#include <QSerialPortInfo>

#include "app/texts.h"
#include "plat/core/gbk.h"
#include "plat/ui/text.h"

using namespace plat::ui;
using C = CCommSetDlg::Control;

namespace {
constexpr int kDialogId = 263;

QComboBox* comboOf(const Form& f, C id) { return f.controlAs<QComboBox>(id); }

// Selects the item with this text; false (nothing selected) when there is none.
bool selectText(QComboBox* box, const QString& text) {
  if (!box) return false;
  const int i = box->findText(text, Qt::MatchFixedString);
  // findText gives -1 for no match, and setting -1 clears the box, so an unrelated row never stays
  // selected. MatchFixedString compares without regard to case.
  box->setCurrentIndex(i);
  return i >= 0;
}
}  // namespace

// Any station index other than 1 becomes 0, so the member holds only 0 or 1.
CCommSetDlg::CCommSetDlg(int stationIndex, bool showChannel2, bool showDetector3, QWidget* parent)
    : Dialog(parent),
      m_nStationIndex(stationIndex == 1 ? 1 : 0),
      m_bShowChannel2(showChannel2),
      m_bShowDetector3(showDetector3) {}

// Returns a reference to one function shared by all dialogs of the process: assigning to it
// changes the list for each later opening until it is assigned again. An empty function is
// allowed; fillPorts() then works with no devices.
std::function<std::vector<std::string>()>& CCommSetDlg::serialDevices() {
  static std::function<std::vector<std::string>()> source = [] {
    std::vector<std::string> paths;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
      paths.push_back(p.systemLocation().toStdString());
    return paths;
  };
  return source;
}

void CCommSetDlg::SetPort(int port) {
  m_nPort = port;
  if (port == 0) m_bNoPort = true;
}

void CCommSetDlg::SetSampleRates(int channel1, int channel2, int detector3) {
  m_nSampleRates[0] = channel1;
  m_nSampleRates[1] = channel2;
  m_nSampleRates[2] = detector3;
}

int CCommSetDlg::GetSampleRate(int index) const {
  return m_nSampleRates[index == 0 || index == 1 ? index : 2];
}

FormDescription CCommSetDlg::describe() {
  const Text perSecond("perSecond");
  // Without channel 2 the one speed is the station's, labelled without a channel.
  const Text speedLabel = m_bShowChannel2 ? Text() : Text("speed");
  auto speed2 = ctl::combo(C::Speed2).label(C::Speed2Label).unit(perSecond, C::Speed2Unit);
  auto speed3 = ctl::combo(C::Speed3).label(C::Speed3Label).unit(perSecond, C::Speed3Unit);
  auto start = ctl::check(C::StartTogether).span(-1).bind(m_checkStart);
  if (!m_bShowChannel2) {
    speed2.hidden();
    start.hidden();
  }
  // Detector 3 needs channel 2 as well: its row stays hidden when only m_bShowDetector3 is set.
  // fillRates() and onOK() repeat this condition in their shown arrays, so the three places must
  // change together.
  if (!m_bShowChannel2 || !m_bShowDetector3) speed3.hidden();
  return {.dialog = kDialogId,
          .caption = Text::own(),
          .rows = {ctl::combo(C::Port).label("port").chars(18),
                   ctl::combo(C::Type).label("type").chars(18).onPick(
                       [this](int i) { onTypePicked(i); }),
                   ctl::combo(C::Speed1).label(C::Speed1Label, speedLabel).unit(perSecond),
                   std::move(speed2), std::move(speed3), std::move(start),
                   ctl::check(C::Reconnect).span(-1).bind(m_checkReconnect)},
          .buttons = ctl::okCancel()};
}

bool CCommSetDlg::onInitDialog() {
  m_checkStart = m_bStartTogether ? 1 : 0;
  // Reconnect starts unticked at each opening. It is a wish for this one confirmation, read
  // through GetReconnect(), and is not among the values onOK() writes.
  m_checkReconnect = 0;
  Dialog::onInitDialog();
  fillPorts();
  fillTypes();
  fillRates();
  return true;
}

// A kept device is looked up first, then the no-port state, and only then the port number. The
// device and the simulator's label also go into portEntries(), which builds the rows.
void CCommSetDlg::fillPorts() {
  QComboBox* box = comboOf(*this, C::Port);
  if (!box) return;
  m_ports = inst::portEntries(serialDevices() ? serialDevices()() : std::vector<std::string>{},
                              m_strDevice, qtext(txt::app::simulatorPort).toStdString());
  for (const inst::PortEntry& e : m_ports) box->addItem(QString::fromStdString(e.label));
  // Qt selects the first row by itself when items go into an empty box, so the selection is
  // cleared before the real choice is made.
  box->setCurrentIndex(-1);
  // A device kept in the settings is the one in use.
  if (!m_strDevice.empty()) {
    for (std::size_t i = 0; i < m_ports.size(); ++i)
      if (m_ports[i].device == m_strDevice) box->setCurrentIndex(int(i));
    return;
  }
  if (m_bNoPort) return;  // the no-port entry: nothing is selected
  // Port 3, for example, looks for the row "COM3". If it is not there, the user is told and the
  // first row is offered instead.
  if (!selectText(box, QStringLiteral("COM%1").arg(m_nPort))) {
    msgBox(txt::app::deviceNotFound, MB_OK | MB_ICONWARNING, qtext(txt::app::errorCaption));
    box->setCurrentIndex(0);
  }
}

void CCommSetDlg::fillTypes() {
  QComboBox* box = comboOf(*this, C::Type);
  if (!box) return;
  std::optional<std::vector<inst::InstrumentType>> types = inst::readInstrumentTypes();
  m_rates.clear();
  // Without a readable type list only the built-in type is offered, and it replaces the type the
  // caller had set. m_rates stays empty, so fillRates() falls back to the default speeds.
  if (!types) {
    m_types = {{inst::kOwnInstrumentName, inst::kOwnInstrumentType, {}}};
    box->addItem(QString::fromLatin1(inst::kOwnInstrumentName));
    box->setCurrentIndex(0);
    m_nInstType = inst::kOwnInstrumentType;
    return;
  }
  m_types = std::move(*types);
  int chosen = -1;
  for (std::size_t i = 0; i < m_types.size(); ++i) {
    box->addItem(fromGbk(m_types[i].name));
    if (m_types[i].id == m_nInstType) {
      chosen = int(i);
      m_rates = m_types[i].rates;
    }
  }
  // If no type has the stored id, chosen is still -1 and the box shows no choice; m_nInstType
  // keeps its value and is written unchanged unless the user picks a type.
  box->setCurrentIndex(chosen);
}

void CCommSetDlg::onTypePicked(int index) {
  QComboBox* box = comboOf(*this, C::Type);
  if (!box || index < 0) return;
  // The first type of that name gives the id; the offered speeds stay as they are.
  const plat::gbk name = toGbk(box->itemText(index));
  for (const inst::InstrumentType& t : m_types)
    if (t.name == name) {
      m_nInstType = t.id;
      return;
    }
}

void CCommSetDlg::fillRates() {
  // m_rates is empty here when the stored type was not found or lists no speeds of its own.
  if (m_rates.empty()) m_rates = inst::defaultSampleRates();
  const C boxes[3] = {C::Speed1, C::Speed2, C::Speed3};
  const bool shown[3] = {true, m_bShowChannel2, m_bShowChannel2 && m_bShowDetector3};
  for (int i = 0; i < 3; ++i) {
    QComboBox* box = comboOf(*this, boxes[i]);
    if (!box || !shown[i]) continue;
    for (int r : m_rates) box->addItem(QString::number(r));
    selectText(box, QString::number(m_nSampleRates[i]));
  }
}

void CCommSetDlg::onOK() {
  // The bound check values are current only after this call; when it fails, nothing is taken over
  // and the dialog stays open.
  if (!updateData(true)) return;
  m_bStartTogether = m_checkStart != 0;
  m_bReconnect = m_checkReconnect != 0;
  const QComboBox* port = comboOf(*this, C::Port);
  const int chosen = port ? port->currentIndex() : -1;
  if (chosen >= 0 && std::size_t(chosen) < m_ports.size()) {
    // A device path or the simulator keeps the port number as it was.
    m_strDevice = m_ports[std::size_t(chosen)].device;
    // An entry without a device path stands for a numbered port, so the number is taken from its
    // label.
    if (m_strDevice.empty()) m_nPort = inst::portNumberOf(port->currentText().toStdString());
  } else {
    m_nPort = 0;  // the no-port entry
    m_strDevice.clear();
  }
  // A speed box without a choice (the stored speed is not offered) keeps its speed.
  const C boxes[3] = {C::Speed1, C::Speed2, C::Speed3};
  const bool shown[3] = {true, m_bShowChannel2, m_bShowChannel2 && m_bShowDetector3};
  for (int i = 0; i < 3; ++i) {
    const QComboBox* box = comboOf(*this, boxes[i]);
    if (box && shown[i] && box->currentIndex() >= 0) m_nSampleRates[i] = box->currentText().toInt();
  }
  inst::CommSettingsValues v;
  v.port = m_nPort;
  v.device = m_strDevice;
  v.type = m_nInstType;
  v.startTogether = m_bStartTogether;
  v.allChannels = m_bShowChannel2;
  v.stationIndex = m_nStationIndex;
  // Without channel 2 only the first speed is filled in; the other entries of v keep their initial
  // values, and allChannels is false.
  if (m_bShowChannel2)
    std::copy(std::begin(m_nSampleRates), std::end(m_nSampleRates), std::begin(v.rates));
  else
    v.rates[0] = m_nSampleRates[0];
  // The dialog closes with IDOK whether or not the write succeeded, so a caller that needs to know
  // must ask written().
  m_bWritten = inst::writeCommSettings(v);
  done(IDOK);
}
