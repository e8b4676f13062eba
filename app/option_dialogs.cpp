/*
 * Three modal dialogs edit option values kept in the settings. Controls are addressed by number,
 * so a run of boxes or radio buttons maps to bits or indexes by adding the index to the first
 * control's number. In each dialog describe() lists the rows, onInitDialog() puts the member
 * values into the controls after the base class has run, and onOK() collects them, writes the
 * settings and closes. A failed write is reported but still ends in IDOK, so the caller should
 * take the outcome from the dialog object.
 */
#include "app/option_dialogs.h"

#include <QLineEdit>

#include "app/texts.h"
#include "display/texts.h"
#include "plat/core/folders.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace {

// The controls these templates number in runs.
enum class Numbered : int {};
// Numbered has int as its fixed underlying type, so any int is a valid value of it although it
// names no enumerators.
ControlId id(int number) { return ControlId(static_cast<Numbered>(number)); }

// Readers pass Open::Existing and writers Open::Create. An empty result means the key could not be
// opened; readers then keep their defaults and writers report that nothing was saved.
std::optional<plat::reg::Key> settingsKey(plat::reg::Open mode) {
  return plat::reg::openKey(plat::SettingsKeys::settings(), mode);
}

// Option boxes stand one per line.
std::vector<ControlRow> boxes(int first, int count) {
  std::vector<ControlRow> rows;
  for (int i = 0; i < count; ++i) rows.push_back(ctl::check(id(first + i)));
  return rows;
}

}  // namespace

// ---- 348 ----

CInjectAdvDlg::CInjectAdvDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CInjectAdvDlg::describe() {
  return {.dialog = 348,
          .caption = Text::own(),
          .rows = boxes(kFirstBox, kBoxes),
          .buttons = ctl::okCancel()};
}

// Bit i sets box 1058 + i, so a mask of 5 checks 1058 and 1060. The mask is the one given to
// SetMask, or 1 by default; the settings are not read here.
bool CInjectAdvDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  for (int i = 0; i < kBoxes; ++i) setCheck(id(kFirstBox + i), (m_nMask >> i) & 1);
  // Zeroing at the start of an injection cannot be switched off.
  setCheck(id(kAutoZeroBox), 1);
  // Box 1063 is bit 5. As it stays checked, onOK adds 32 to the mask: opened with 1 and left
  // alone, the dialog gives 33.
  enable(id(kAutoZeroBox), false);
  return ok;
}

// The mask is rebuilt from zero, so bits above the eight boxes are dropped. m_nMask is set before
// the write, and GetMask therefore gives the new choice even when it could not be stored.
void CInjectAdvDlg::onOK() {
  int mask = 0;
  for (int i = 0; i < kBoxes; ++i)
    if (check(id(kFirstBox + i)) == 1) mask |= 1 << i;
  m_nMask = mask;
  auto key = settingsKey(plat::reg::Open::Create);
  if (!key || !key->setDword("JYAdvanceMask", std::uint32_t(mask)))
    msgBox(txt::display::optionsNotSaved, MB_OK | MB_ICONWARNING);
  endDialog(IDOK);
}

// ---- 219 ----

namespace {
// These arrays run in parallel with m_nStyles and m_strUserDefines: index 0 belongs to channel 1.
constexpr const char* kStyleNames[3] = {"FileNameStyle", "FileNameStyle2", "FileNameStyle3"};
constexpr const char* kTextNames[3] = {"UserDefine", "UserDefine2", "UserDefine3"};
constexpr const char* kTextDefaults[3] = {"1", "2", "3"};
bool usesUserText(int style) { return style == 2 || style == 3; }
}  // namespace

CFileNameStyleDlg::CFileNameStyleDlg(QWidget* parent) : Dialog(parent) {}

int CFileNameStyleDlg::GetStyle(int index) const {
  return index >= 0 && index < 3 ? m_nStyles[std::size_t(index)] : 0;
}

plat::gbk CFileNameStyleDlg::GetUserDefine(int index) const {
  return index >= 0 && index < 3 ? m_strUserDefines[std::size_t(index)] : plat::gbk{};
}

FormDescription CFileNameStyleDlg::describe() {
  FormDescription d{.dialog = 219, .caption = Text::own(), .buttons = ctl::okCancel()};
  for (int i = 0; i < kStyles; ++i)
    d.rows.push_back(ctl::radio(id(kFirstStyle + i)).span(-1).onCheck([this, i](bool on) {
      // A button losing its check can report too; acting on that would set m_nStyle back to the
      // style just left.
      if (!on) return;
      m_nStyle = i;
      UpdateStyleControls();
    }));
  d.rows.push_back(ctl::edit(id(kUserText))
                       .label()
                       .chars(int(kUserTextBytes))
                       .bind(m_strUserDefine, kUserTextBytes));
  return d;
}

// Without a settings key the styles stay 0 and the texts empty. With one, a missing text becomes
// "1", "2" or "3" by channel, and a text that fails to read in another way stays empty.
void CFileNameStyleDlg::LoadSettings() {
  m_nStyles = {0, 0, 0};
  m_strUserDefines = {};
  if (auto key = settingsKey(plat::reg::Open::Existing)) {
    for (std::size_t i = 0; i < 3; ++i) {
      const auto style = key->getDword(kStyleNames[i]);
      // A style the dialog does not offer shows as the first.
      m_nStyles[i] = style && *style < std::uint32_t(kStyles) ? int(*style) : 0;
      const plat::reg::SzResult text = key->getSz(kTextNames[i], 32);
      if (text.status == plat::reg::SzStatus::Missing)
        m_strUserDefines[i] = kTextDefaults[i];
      else if (text.status == plat::reg::SzStatus::Ok)
        m_strUserDefines[i] = text.text;
    }
  }
  // The controls work on m_nStyle and m_strUserDefine, a copy of the edited channel's pair; onOK
  // copies it back.
  const std::size_t c = std::size_t(std::clamp(m_nChannel, 1, 3) - 1);
  m_nStyle = m_nStyles[c];
  m_strUserDefine = m_strUserDefines[c];
}

void CFileNameStyleDlg::UpdateStyleControls() {
  enable(id(kUserText), usesUserText(m_nStyle));
  for (int i = 0; i < kStyles; ++i) setCheck(id(kFirstStyle + i), i == m_nStyle ? 1 : 0);
}

bool CFileNameStyleDlg::onInitDialog() {
  m_nChannel = std::clamp(m_nChannel, 1, 3);
  // The settings are loaded before the base class runs, so that the bound text field has its value
  // to show.
  LoadSettings();
  const bool ok = Dialog::onInitDialog();
  UpdateStyleControls();
  return ok;
}

// Only indexes 0 and 1 are searched: editing channel 3 compares with both, editing channel 1 with
// channel 2 alone. Channels whose style does not use the text are passed over.
int CFileNameStyleDlg::FindDuplicateUserDefine() const {
  if (!usesUserText(m_nStyle)) return -1;
  for (int i = 0; i < 2; ++i)
    if (i != m_nChannel - 1 && usesUserText(m_nStyles[std::size_t(i)]) &&
        plat::equalsNoCase(m_strUserDefine, m_strUserDefines[std::size_t(i)]))
      return i;
  return -1;
}

void CFileNameStyleDlg::focusUserText() {
  if (auto* e = controlAs<QLineEdit>(id(kUserText))) {
    e->setFocus();
    e->selectAll();
  }
}

// Stops at the first failed write; values written before it stay in the settings.
bool CFileNameStyleDlg::SaveSettings() const {
  auto key = settingsKey(plat::reg::Open::Create);
  if (!key) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (!key->setDword(kStyleNames[i], std::uint32_t(m_nStyles[i])) ||
        !key->setSz(kTextNames[i], m_strUserDefines[i]))
      return false;
  return true;
}

void CFileNameStyleDlg::onOK() {
  if (!updateData(true)) return;
  const std::size_t c = std::size_t(m_nChannel - 1);
  // The edited pair goes back into the arrays first, because SaveSettings writes from them.
  m_nStyles[c] = m_nStyle;
  m_strUserDefines[c] = m_strUserDefine;
  if (usesUserText(m_nStyle)) {
    if (m_strUserDefine.empty()) {
      msgBox(txt::app::enterUserField, MB_OK | MB_ICONWARNING);
      focusUserText();
      return;
    }
    // The text becomes part of a file name: it must be usable as one.
    if (const plat::NameProblem p = plat::componentProblem(m_strUserDefine, kUserTextBytes);
        p != plat::NameProblem::None) {
      msgBox(nameRefusal(p, fromGbk(m_strUserDefine), kUserTextBytes), MB_OK | MB_ICONWARNING);
      focusUserText();
      return;
    }
  }
  // A duplicate is allowed: Yes returns to the field, No saves it as it is. Index 0 is shown as
  // channel 1.
  if (const int other = FindDuplicateUserDefine(); other >= 0) {
    const QString text = fromUtf8(plat::fmt(txt::app::userFieldInUse, other + 1));
    if (msgBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) {
      focusUserText();
      return;
    }
  }
  // The styles chosen hold for this run also when the settings cannot keep them.
  if (!SaveSettings()) msgBox(txt::display::optionsNotSaved, MB_OK | MB_ICONWARNING);
  endDialog(IDOK);
}

// ---- 358 ----

namespace {
// Pairs a setting's name with the member that holds it, so the constructor and onOK go through the
// same list and cannot disagree on names.
struct LcValue {
  const char* name;
  int CLcCurveDlg::*field;
};
constexpr LcValue kLcValues[4] = {{"ShowVuCurve", &CLcCurveDlg::m_bShowCurves},
                                  {"VuCurveMask", &CLcCurveDlg::m_nCurveMask},
                                  {"VuPumpAdjust", &CLcCurveDlg::m_nPumpAdjust},
                                  {"ShowPumpVolt", &CLcCurveDlg::m_bShowPumpVolt}};
}  // namespace

CLcCurveDlg::CLcCurveDlg(QWidget* parent) : Dialog(parent) {
  if (auto key = settingsKey(plat::reg::Open::Existing))
    for (const LcValue& v : kLcValues)
      if (auto d = key->getDword(v.name)) this->*v.field = int(*d);
}

FormDescription CLcCurveDlg::describe() {
  // The group needs an id of its own so that the two pump buttons can name it in in().
  const ControlId group = id(-2);
  FormDescription d{.dialog = 358, .caption = Text::own(), .buttons = ctl::okCancel()};
  d.rows.push_back(ctl::check(Control::ShowCurves).span(-1));
  for (ControlRow& r : boxes(kFirstCurve, kCurves)) d.rows.push_back(std::move(r));
  d.rows.push_back(ctl::check(Control::ShowPumpVolt).span(-1));
  d.rows.push_back(ctl::group(group).text("pumps").span(-1).columns(2));
  d.rows.push_back(ctl::radio(Control::PumpA).in(group));
  d.rows.push_back(ctl::radio(Control::PumpB).in(group));
  return d;
}

// A pump value other than 0 or 1 leaves both pump buttons unchecked, and onOK then keeps that
// value unless one is chosen.
bool CLcCurveDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  for (int i = 0; i < kCurves; ++i) setCheck(id(kFirstCurve + i), (m_nCurveMask >> i) & 1);
  setCheck(Control::ShowCurves, m_bShowCurves ? 1 : 0);
  setCheck(Control::ShowPumpVolt, m_bShowPumpVolt ? 1 : 0);
  setCheck(Control::PumpA, m_nPumpAdjust == 0 ? 1 : 0);
  setCheck(Control::PumpB, m_nPumpAdjust == 1 ? 1 : 0);
  return ok;
}

void CLcCurveDlg::onOK() {
  int mask = 0;
  for (int i = 0; i < kCurves; ++i)
    if (check(id(kFirstCurve + i)) == 1) mask |= 1 << i;
  m_nCurveMask = mask;
  m_bShowCurves = check(Control::ShowCurves) == 1 ? 1 : 0;
  m_bShowPumpVolt = check(Control::ShowPumpVolt) == 1 ? 1 : 0;
  // Neither pump checked keeps the pump adjusted so far.
  if (check(Control::PumpA) == 1)
    m_nPumpAdjust = 0;
  else if (check(Control::PumpB) == 1)
    m_nPumpAdjust = 1;
  // Stays false when the key cannot be opened; the first failed write sets it back to false and
  // ends the loop.
  bool saved = false;
  if (auto key = settingsKey(plat::reg::Open::Create)) {
    saved = true;
    for (const LcValue& v : kLcValues)
      if (!key->setDword(v.name, std::uint32_t(this->*v.field))) {
        saved = false;
        break;
      }
  }
  if (!saved) msgBox(txt::display::optionsNotSaved, MB_OK | MB_ICONWARNING);
  endDialog(IDOK);
}
