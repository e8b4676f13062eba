/*
 * Builds the instrument's status panel, a row of module groups with pictures, buttons and
 * readings, and keeps it in step with a shared status model. Answers from the modules enter
 * through the On... and Set... methods, which use forward() so that one panel of several passes an
 * answer to the model. The model then calls its listeners, and RefreshAll() in each panel copies
 * texts, colours, captions and enabled states to the widgets. Buttons go the other way, through
 * StatusCommands, the maintenance dialogs, the settings hooks or messages to the main frame. The
 * autosampler group has its own source and listener. The constructor must build the form before it
 * arranges the groups, and must do both before the first refresh.
 */
#include "instrument/ui/set_vu_main_view.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "instrument/inst_commands.h"
#include "instrument/inst_packet.h"
#include "instrument/status_commands.h"
#include "instrument/ui/clean_dialogs.h"
#include "instrument/ui/panel_maintenance.h"
#include "instrument/ui/solvent_dlg.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"
#include "instrument/texts.h"

using plat::ui::fromUtf8;

namespace statusui {

enum class PictureKind { Pump, Oven, Detector, Sampler, Bottle };

// A simple drawing of a module: grey while it is off, lit while it runs.
class ModulePicture : public QWidget {
 public:
  ModulePicture(PictureKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}
  void setOn(bool on) {
    // RefreshAll() calls this after each change of the model, so an unchanged state returns
    // without a repaint.
    if (on == on_) return;
    on_ = on;
    update();
  }
  bool isOn() const { return on_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 2 pixels keeps the outline and its smoothed edge inside the widget, where it
    // would otherwise be clipped.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor body(on_ ? QColor(214, 232, 214) : QColor(222, 222, 222));
    const QColor accent(on_ ? QColor(40, 160, 60) : QColor(140, 140, 140));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    switch (kind_) {
      case PictureKind::Pump: {
        p.setBrush(body);
        p.drawRoundedRect(r, 4, 4);
        const QRectF head(r.left() + r.width() * 0.15, r.top() + r.height() * 0.25,
                          r.width() * 0.45, r.height() * 0.35);
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(head);
        p.setBrush(accent);
        p.drawEllipse(QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.3), 4, 4);
        p.drawRect(QRectF(head.right(), head.center().y() - 2, r.width() * 0.2, 4));
        break;
      }
      case PictureKind::Oven: {
        p.setBrush(QColor(232, 226, 214));
        p.drawRoundedRect(r, 4, 4);
        const QRectF door =
            r.adjusted(r.width() * 0.12, r.height() * 0.15, -r.width() * 0.35, -r.height() * 0.15);
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(door);
        p.setBrush(QColor(200, 60, 40));
        p.drawRect(
            QRectF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.25, 4, r.height() * 0.5));
        break;
      }
      case PictureKind::Detector: {
        p.setBrush(body);
        p.drawRoundedRect(r, 4, 4);
        p.setBrush(on_ ? QColor(255, 210, 60) : QColor(120, 120, 120));
        p.drawEllipse(QPointF(r.left() + r.width() * 0.3, r.center().y()), 7, 7);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(r.left() + r.width() * 0.55, r.top() + r.height() * 0.3, r.width() * 0.3,
                          r.height() * 0.4));
        break;
      }
      case PictureKind::Sampler: {
        p.setBrush(QColor(226, 228, 236));
        p.drawRoundedRect(r, 4, 4);
        const QPointF c = r.center();
        const double rad = std::min(r.width(), r.height()) * 0.35;
        p.setBrush(QColor(250, 250, 250));
        p.drawEllipse(c, rad, rad);
        p.setBrush(QColor(110, 130, 170));
        for (int i = 0; i < 8; ++i) {
          // Eight positions at steps of 45 degrees. For i = 2 the angle is 90 degrees and the
          // circle lies straight below the centre, because y grows downwards in Qt.
          const double a = i * 3.14159265 / 4;
          p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * rad * 0.7, 2.5, 2.5);
        }
        break;
      }
      case PictureKind::Bottle: {
        QPainterPath bottle;
        // At the 24 by 78 pixels given in addGroup the inset leaves a width of 20, so the neck is
        // 6 wide. The outline runs clockwise from the top left of the neck.
        const double neck = r.width() * 0.3;
        bottle.moveTo(r.center().x() - neck / 2, r.top());
        bottle.lineTo(r.center().x() + neck / 2, r.top());
        bottle.lineTo(r.center().x() + neck / 2, r.top() + r.height() * 0.2);
        bottle.lineTo(r.right(), r.top() + r.height() * 0.3);
        bottle.lineTo(r.right(), r.bottom());
        bottle.lineTo(r.left(), r.bottom());
        bottle.lineTo(r.left(), r.top() + r.height() * 0.3);
        bottle.lineTo(r.center().x() - neck / 2, r.top() + r.height() * 0.2);
        bottle.closeSubpath();
        p.setBrush(QColor(245, 248, 252));
        p.drawPath(bottle);
        // The liquid is a fixed part of the picture, the lower 45 percent of the bottle; the real
        // volume is given by the text row below. The pen is switched off so that the fill has no
        // outline of its own.
        p.setBrush(QColor(150, 190, 230));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(r.left() + 1, r.top() + r.height() * 0.55, r.width() - 2,
                          r.height() * 0.45 - 1));
        break;
      }
    }
  }

 private:
  PictureKind kind_;
  bool on_ = false;
};

}  // namespace statusui

using statusui::ModulePicture;
using statusui::PictureKind;

namespace {

// Layout of the form: dialog units to pixels, the group height, the button column.
constexpr double kDuX = 1.5;
constexpr int kGroupTop = 2, kGroupHeight = 190;
// Six buttons just fit: the last starts at 16 + 5 * 28 = 156 and ends at 180, inside the group's
// 190. A seventh or a larger step would run out of the box.
constexpr int kButtonW = 68, kButtonH = 24, kButtonTop = 16, kButtonStep = 28;
// Rows start below the picture, which addGroup places from 18 to 94.
constexpr int kRowTop = 100, kRowStep = 22, kLabelW = 42;

// Answers that reach every panel: each kind acts once (see StatusModel::claim).
enum Kind {
  kOven = 1,
  kDeriv,
  kPump,
  kCmc,
  kDetector,
  kQuat,
  kQuatGlp,
  kSamplerGlp,
  kInject,
  kQuatRatio,
  kExtract,
  kEnergies,
  kLiveness,
  kPumpGlp,
  kSeal,
  kPumpCorrection,
  kPumpProg,
  kOvenGlp,
  kOvenAux,
  kOvenParams,
  kDetParams,
  kQuatDates,
  kSampleName
};

enum Timer { kLivenessTimer = 1, kDetectorTimer = 2 };

using C = CSetVuMainView::Control;
using plat::ui::ControlRow;
using plat::ui::qtext;
using plat::ui::Text;
namespace ctl = plat::ui::ctl;

Text literal(const char* t) { return Text::literal(QString::fromUtf8(t)); }

// The panel's own font: small enough for five groups side by side.
QFont panelFont() {
  QFont f = QApplication::font();
  f.setPixelSize(12);
  return f;
}
// A summary that breaks into more lines than its place holds is drawn smaller, never cut.
void fitInPlace(QLabel* l) {
  // Each call starts again at 12 pixels, so a shorter text gets its normal size back. The loop
  // stops at the first size whose wrapped height fits the label, and stays at 8 if none does.
  QFont f = panelFont();
  for (int px = 12; px >= 8; --px) {
    f.setPixelSize(px);
    l->setFont(f);
    if (l->heightForWidth(l->width()) <= l->height()) return;
  }
}
int panelTextWidth(const QString& text) {
  // Measured with the font that the constructor gives the canvas. The widths are needed while the
  // form is still being described, before there is a label to ask.
  return QFontMetrics(panelFont()).horizontalAdvance(text);
}

// A module's group: its picture, its column of buttons and its rows of label, value and unit.
struct ModuleRow {
  // A row without a label is a summary: addGroup lets it wrap over the full width. A row without a
  // unit leaves the unit's space to the value.
  C value;
  Text initial;
  Text label = Text::none();
  C labelId = C(plat::ui::StandardControl::Static);
  std::optional<C> unit = {};
  Text unitText = Text::none();
};
struct ModuleButton {
  C id;
  Text text;
  std::function<void()> onClick = {};
};
struct ModuleGroup {
  // Positions and widths here are in dialog units and become pixels in addGroup. For the bottle
  // kind the picture field isn't used, since that group draws four pictures from their own ids.
  C box;
  Text caption;
  int xDu, wDu;
  C picture;
  PictureKind kind;
  std::vector<ModuleButton> buttons;
  std::vector<ModuleRow> rows;
};

// The rows of a module's group, at their places.
void addGroup(std::vector<ControlRow>& rows, const ModuleGroup& g) {
  // The product is cut to whole pixels: a width of 132 units gives 198, and 87 units give 130.
  const int w = int(g.wDu * kDuX);
  rows.push_back(
      ctl::group(g.box).text(g.caption).place({int(g.xDu * kDuX), kGroupTop, w, kGroupHeight}));
  // With buttons, a group 198 wide leaves 198 - 68 - 18 = 112 for picture and rows. They reach
  // from 6 to 118, and the buttons start at 124, so a gap of 6 remains.
  const int leftW = g.buttons.empty() ? w - 12 : w - kButtonW - 18;
  // The bottle ids are formed by counting on from Bottle1, so the four enumerators have to stay
  // consecutive.
  if (g.kind == PictureKind::Bottle) {
    // The four bottles side by side, then a row for each with its letter and volume (red while
    // the bottle is below its lower limit).
    for (int i = 0; i < 4; ++i)
      rows.push_back(ctl::widget(C(int(C::Bottle1) + i),
                                 [](QWidget* parent) {
                                   return new ModulePicture(PictureKind::Bottle, parent);
                                 })
                         .in(g.box)
                         .place({10 + i * 30, 20, 24, 78}));
    for (int i = 0; i < 4; ++i) {
      // The four rows start at 104, 124, 144 and 164, so the last one ends at 184, still inside
      // the box.
      const int y = kRowTop + 4 + i * (kRowStep - 2);
      // A local array is enough, because literal() copies the characters into a QString at once.
      const char letter[] = {char('A' + i), ':', '\0'};
      rows.push_back(ctl::label(C(int(inst::solventOf(i))))
                         .in(g.box)
                         .text(literal("0 mL"))
                         .label(C(plat::ui::StandardControl::Static), literal(letter))
                         .place({28, y, w - 34, kRowStep - 2}, {8, y, 20, kRowStep - 2}));
    }
    return;
  }
  rows.push_back(
      ctl::widget(g.picture,
                  [kind = g.kind](QWidget* parent) { return new ModulePicture(kind, parent); })
          .in(g.box)
          .place({6, 18, leftW, 76}));
  for (std::size_t r = 0; r < g.buttons.size(); ++r) {
    const ModuleButton& b = g.buttons[r];
    ControlRow row = ctl::button(b.id).in(g.box).text(b.text).noFocus().place(
        {w - kButtonW - 6, kButtonTop + int(r) * kButtonStep, kButtonW, kButtonH});
    if (b.onClick) row.onClick(b.onClick);
    rows.push_back(std::move(row));
  }
  // Rows of label and value; six rows stand in two columns.
  // A group ending in a two-line summary packs its rows a little closer to make room for it.
  const bool summary = std::any_of(g.rows.begin(), g.rows.end(),
                                   [](const ModuleRow& m) { return m.label.isNone(); });
  // In the detector group the summary is the fourth row: closer packing puts it at 96 + 3 * 20 =
  // 156 and leaves 190 - 156 - 2 = 32 pixels for its two lines.
  const int rowTop = summary ? kRowTop - 4 : kRowTop, rowStep = summary ? kRowStep - 2 : kRowStep;
  const int columns = g.rows.size() > 4 ? 2 : 1;
  // Rounds up, so an odd number of rows puts the extra one in the first column. Six rows give
  // three per column.
  const int perColumn = int((g.rows.size() + std::size_t(columns) - 1) / std::size_t(columns));
  const int colW = leftW / columns;
  for (std::size_t i = 0; i < g.rows.size(); ++i) {
    const ModuleRow& m = g.rows[i];
    // Fills one column from top to bottom before the next. In the CMC group leftW is 214 and colW
    // 107, so row 4 stands at x = 6 + 107 = 113 and y = 100 + 22 = 122.
    const int x = 6 + int(i) / perColumn * colW, y = rowTop + int(i) % perColumn * rowStep;
    ControlRow row = ctl::label(m.value).in(g.box).text(m.initial);
    if (m.label.isNone()) {
      // A summary over two lines.
      rows.push_back(row.wrap().place({6, y, leftW, kGroupHeight - y - 2}));
      continue;
    }
    const int unitW = m.unit ? 30 : 0;
    // A label longer than the usual column takes the room it needs from its value.
    const int labelW = std::max(kLabelW, panelTextWidth(m.label.resolve({}, std::nullopt)) + 4);
    row.label(m.labelId, m.label);
    if (m.unit) row.unit(m.unitText, *m.unit);
    // The three rectangles are value, label and unit, in that order. The value takes what is left:
    // in a column of 112 with a label of 42 and a unit of 30 it gets 40 pixels.
    rows.push_back(row.place({x + labelW, y, colW - labelW - unitW, rowStep},
                             {x, y, labelW, rowStep}, {x + colW - unitW, y, unitW, rowStep}));
  }
}

// The groups of the modules, and the group box of each.
constexpr std::pair<int, C> kGroupBoxes[] = {
    {0, C::SolventGroup},  {1, C::PumpAGroup},   {2, C::PumpBGroup},   {3, C::OvenGroup},
    {4, C::DetectorGroup}, {5, C::SamplerGroup}, {6, C::ExtractGroup}, {7, C::CmcGroup}};
// The pressures of pumps A to D.
constexpr C kPressures[] = {C::PumpAPressure, C::PumpBPressure, C::ExtractPressure, C::CmcPressure};
constexpr C kBottles[] = {C::Bottle1, C::Bottle2, C::Bottle3, C::Bottle4};
// Indexed by the group numbers of kGroupBoxes, so both tables must keep the same order. Slot 0
// just fills the bottles' place; the constructor skips it.
constexpr C kGroupPictures[] = {C::Bottle1,        C::PumpAPicture,    C::PumpBPicture,
                                C::OvenPicture,    C::DetectorPicture, C::SamplerPicture,
                                C::ExtractPicture, C::CmcPicture};

}  // namespace

// Describes the whole form as one table of groups and lets addGroup turn each into control rows.
// The closures stored in the table run long after this method has returned, so they hold `this`
// and copies of their arguments, never references to the locals.
plat::ui::FormDescription CSetVuMainView::describe() {
  const Text flow = Text(txt::instrument::flow), pressure = Text(txt::instrument::pressure),
             state = Text(txt::instrument::stateLabel), time = Text(txt::instrument::timeLabel);
  const Text settings = Text(txt::instrument::settings),
             controlParams = Text(txt::instrument::control),
             clean = Text(txt::instrument::systemClean), wash = Text(txt::instrument::plungerWash),
             glp = literal("GLP");
  const Text stopped = Text(txt::instrument::stopped), mpa = literal("MPa");
  // The pump, lamp, cleaning and quaternary-unit buttons act through the panel's commands.
  auto command = [this](std::function<void(inst::StatusCommands&)> action) {
    // `action` is captured by value because the parameter is gone when the button is clicked.
    // StatusCommands is made anew for each click around the shared model, so it keeps nothing
    // between clicks.
    return [this, action] {
      inst::StatusCommands commands(*model_);
      action(commands);
    };
  };
  // Capturing by reference is possible here because startStop is called just while the table is
  // being built; the inner closure that survives holds a copy of the pump index. The same holds
  // for systemClean and plungerWash.
  auto startStop = [&](int pump) {
    return command([pump](inst::StatusCommands& c) { c.OnPumpStartStop(pump); });
  };
  using Clean = inst::StatusCommands::CleanAction;
  auto showPlunger = [this] { ShowAdvancedCleanDialog(true); };
  auto systemClean = [&](int pump) {
    return command([this, pump, showPlunger](inst::StatusCommands& c) {
      // The command decides and this closure acts on two of its answers: a message that the pump
      // must stop first, or the cleaning dialog in system mode. On another answer nothing is
      // opened here.
      const Clean a = c.OnSystemClean(pump);
      if (a == Clean::StopPumpFirst)
        plat::ui::msgBox(txt::instrument::stopPumpFirst,
                         plat::ui::MB_OK | plat::ui::MB_ICONINFORMATION);
      if (a == Clean::OpenDialog) maintenance::openCleaning(*model_, pump, true, this, showPlunger);
    });
  };
  auto plungerWash = [&](int button) {
    // The button number goes to the command, but the dialog is opened for pump 0 in plunger mode
    // whichever group's button was pressed.
    return command([this, button, showPlunger](inst::StatusCommands& c) {
      if (c.OnPlungerWash(button) == Clean::OpenDialog)
        maintenance::openCleaning(*model_, 0, false, this, showPlunger);
    });
  };
  // The GLP and parameter dialogs, attached to the model while they are open.
  auto glpOf = [this](C id) {
    // The button's control id is itself the number that openGlp uses to choose the dialog, so
    // changing a GLP id in the enum changes what opens.
    return [this, id] { maintenance::openGlp(*model_, int(id), this); };
  };
  auto controlOf = [this](int pump) {
    return [this, pump] { maintenance::openPumpControlParams(*model_, pump, this); };
  };
  // The initial texts stand until the model supplies others. A row needs a label id of its own if
  // its label is renamed later, as convertPumpBToQuatGroup does for pump B and applyDerivLayout
  // for the oven; pump A's labels are never renamed and share the Static id.
  const ModuleGroup groups[] = {
      {C::SolventGroup,
       Text(txt::instrument::solvent),
       1,
       87,
       C::Bottle1,
       PictureKind::Bottle,
       {},
       {}},
      {C::PumpAGroup,
       Text(txt::instrument::pumpA),
       93,
       132,
       C::PumpAPicture,
       PictureKind::Pump,
       {{C::PumpASettings, settings, [this] { OnPumpSettings(0); }},
        {C::PumpAControl, controlParams, controlOf(0)},
        {C::PumpAStart, Text(txt::instrument::startA), startStop(0)},
        {C::PumpAClean, clean, systemClean(0)},
        {C::PumpAWash, wash, plungerWash(0)},
        {C::PumpAGlp, glp, glpOf(C::PumpAGlp)}},
       {{C::PumpAFlow, literal("0.00"), flow},
        {C::PumpAPressure, literal("0.00"), pressure, C(plat::ui::StandardControl::Static),
         C::PumpAUnit, mpa},
        {C::PumpAState, stopped, state}}},
      {C::PumpBGroup,
       Text(txt::instrument::pumpB),
       230,
       132,
       C::PumpBPicture,
       PictureKind::Pump,
       {{C::PumpBSettings, settings, [this] { OnPumpSettings(1); }},
        {C::PumpBControl, controlParams, controlOf(1)},
        {C::PumpBStart, Text(txt::instrument::startB), startStop(1)},
        {C::PumpBClean, clean, systemClean(1)},
        {C::PumpBWash, wash, plungerWash(1)},
        {C::PumpBGlp, glp, glpOf(C::PumpBGlp)}},
       {{C::PumpBFlow, literal("0.00"), flow, C::PumpBFlowLabel},
        {C::PumpBPressure, literal("0.00"), pressure, C::PumpBPressureLabel, C::PumpBUnit, mpa},
        {C::PumpBState, stopped, state, C::PumpBStateLabel}}},
      {C::OvenGroup,
       Text(txt::instrument::oven),
       365,
       125,
       C::OvenPicture,
       PictureKind::Oven,
       {{C::OvenSettings, settings, [this] { OnOvenSettings(); }},
        {C::OvenParams, Text(txt::instrument::params),
         [this] { maintenance::openOvenParams(*model_, this); }},
        {C::OvenSwitch, Text(txt::instrument::ovenOn), [this] { OnOvenSwitch(); }},
        {C::DerivSwitch, Text(txt::instrument::derivOn), [this] { OnDerivSwitch(); }},
        {C::MicroPumpSwitch, Text(txt::instrument::microPumpOn), [this] { OnMicroPumpSwitch(); }},
        {C::OvenGlp, glp, glpOf(C::OvenGlp)}},
       {{C::InjectTotal, literal("0"), Text(txt::instrument::valve), C::InjectTotalLabel},
        {C::InjectToday, literal("0"), Text(txt::instrument::today), C::InjectTodayLabel},
        {C::OvenSet, literal("0.0"), Text(txt::instrument::temp), C::OvenSetLabel},
        {C::OvenActual, literal("0.0"), Text(txt::instrument::actual), C::OvenActualLabel}}},
      {C::DetectorGroup,
       Text(txt::instrument::detector),
       494,
       122,
       C::DetectorPicture,
       PictureKind::Detector,
       {{C::DetectorSettings, settings, [this] { OnDetectorSettings(); }},
        {C::DetectorControl, controlParams,
         [this] { maintenance::openDetectorParams(*model_, this); }},
        {C::WaveScan, Text(txt::instrument::wavescan), [this] { OnWaveScan(); }},
        {C::LampOn, Text(txt::instrument::lampOn),
         command([](inst::StatusCommands& c) { c.OnLampSwitch(true); })},
        {C::LampOff, Text(txt::instrument::lampOff),
         command([](inst::StatusCommands& c) { c.OnLampSwitch(false); })},
        {C::DetectorGlp, glp, glpOf(C::DetectorGlp)}},
       {{C::Wavelength, literal("0"), Text(txt::instrument::wavelength), C::WavelengthLabel},
        {C::SampleEnergy, literal("0"), literal("S:"), C::SampleEnergyLabel},
        {C::ReferenceEnergy, literal("0"), literal("R:"), C::ReferenceEnergyLabel},
        {C::DetectorSummary, Text::none()}}},
      {C::SamplerGroup,
       Text(txt::instrument::sampler),
       620,
       122,
       C::SamplerPicture,
       PictureKind::Sampler,
       {{C::SamplerSettings, settings, [this] { OnSamplerSequence(); }},
        {C::SamplerStart, Text(txt::instrument::start), [this] { OnSamplerStartStop(); }},
        {C::SamplerMethod, Text(txt::instrument::method), [this] { OnSamplerMethod(); }},
        {C::SamplerClean, Text(txt::instrument::clean), [this] { OnSamplerWash(); }},
        {C::SamplerParams, Text(txt::instrument::params), [this] { OnSamplerParaDialog(); }},
        {C::SamplerGlp, glp, glpOf(C::SamplerGlp)}},
       {{C::SamplerState, stopped, state, C::SamplerStateLabel},
        {C::SamplerTime, literal("00:00:00"), time, C::SamplerTimeLabel},
        {C::SampleNumber, literal("1"), Text(txt::instrument::sample), C::SampleNumberLabel},
        {C::Injection, literal("1/1"), Text(txt::instrument::injection), C::InjectionLabel}}},
      {C::ExtractGroup,
       Text(txt::instrument::extract),
       746,
       132,
       C::ExtractPicture,
       PictureKind::Pump,
       {{C::ExtractSettings, settings, [this] { OnExtractPumpSettings(); }},
        {C::ExtractControl, controlParams, controlOf(2)},
        {C::ExtractStart, Text(txt::instrument::startC), startStop(2)},
        {C::ExtractClean, clean, systemClean(2)},
        {C::ExtractWash, wash, plungerWash(2)},
        {C::ExtractGlp, glp, glpOf(C::ExtractGlp)}},
       {{C::ExtractFlow, literal("0.00"), flow, C::ExtractFlowLabel},
        {C::ExtractPressure, literal("0.00"), pressure, C::ExtractPressureLabel, C::ExtractUnit,
         mpa},
        {C::ExtractValve, literal("Load"), Text(txt::instrument::extractingLabel),
         C::ExtractValveLabel},
        {C::ExtractMinutes, literal("0.00"), time, C::ExtractTimeLabel, C::ExtractMinutesUnit,
         literal("Min")}}},
      {C::CmcGroup,
       literal("CMC"),
       880,
       200,
       C::CmcPicture,
       PictureKind::Pump,
       {{C::CmcSettings, settings, [this] { OnCmcPumpSettings(); }},
        {C::CmcControl, controlParams, controlOf(3)},
        {C::CmcStart, Text(txt::instrument::startPump), startStop(3)},
        {C::CmcOven, Text(txt::instrument::cmcOven), [this] { OnCmcOven(); }},
        {C::CmcClean, clean, systemClean(3)},
        {C::CmcGlp, glp, glpOf(C::CmcGlp)}},
       {{C::CmcFlow, literal("0.00"), flow, C::CmcFlowLabel},
        {C::CmcPressure, literal("0.00"), pressure, C::CmcPressureLabel},
        {C::CmcState, stopped, state, C::CmcStateLabel},
        {C::TenPort, literal("INJECT"), Text(txt::instrument::tenPort), C::TenPortLabel},
        {C::SixPort, literal("INJECT"), Text(txt::instrument::sixPort), C::SixPortLabel},
        {C::CmcTemperature, literal("0.0"), Text(txt::instrument::cmcColumn), C::CmcColumnLabel}}},
  };
  plat::ui::FormDescription d;
  for (const ModuleGroup& g : groups) addGroup(d.rows, g);
  return d;
}

// The order matters: the form is built on the canvas, then the group boxes and pictures are looked
// up, then layoutGroups() moves those boxes and sizes the canvas. RefreshAll() comes last because
// it needs all of these.
CSetVuMainView::CSetVuMainView(std::shared_ptr<inst::StatusModel> model)
    : model_(std::move(model)), form_(this) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Created without a parent; setWidget() below hands it to the scroll area, which then owns it
  // and shows it at the size set by layoutGroups().
  canvas_ = new QWidget;
  canvas_->setFont(panelFont());
  outer->addWidget(scroll_);

  plat::ui::build(form_, describe(), canvas_);
  for (auto [group, box] : kGroupBoxes) {
    groups_[std::size_t(group)] = form_.controlAs<QGroupBox>(box);
    if (group != int(Group::Bottles))
      pictures_[std::size_t(group)] = form_.controlAs<ModulePicture>(kGroupPictures[group]);
  }
  // A double-click on a pressure clears an alarm.
  for (C c : kPressures)
    if (QWidget* w = control(c)) w->installEventFilter(this);
  // A click on a bottle opens the solvent dialog.
  for (C c : kBottles)
    if (QWidget* w = control(c)) w->installEventFilter(this);

  // A refresh request by message does the same as a notice from the model, so either may come at
  // any moment; RefreshAll() works from the model's present state, not from what has changed.
  messages().on<plat::ui::Msg::STATUSREFRESH>([this](int) {
    RefreshAll();
    return 1;
  });
  layoutGroups();
  scroll_->setWidget(canvas_);
  // The callback holds a bare `this`, so the id is kept and the destructor removes the listener;
  // the model is shared and may live longer than the panel.
  listener_ = model_->addListener([this] { RefreshAll(); });
  model_->UpdateConditionSummary(0, -1);
  RefreshAll();
}

// The cleaning window is a child that works on *model_. Left to Qt it would be deleted in the base
// destructor, after the model_ member had already been released, so it has to go first. The
// listeners go next, and the model is told to forget the pointer it was given in claim().
CSetVuMainView::~CSetVuMainView() {
  DestroyAdvancedCleanDialog();
  if (sampler_) sampler_->removeListener(samplerListener_);
  model_->removeListener(listener_);
  model_->forgetPanel(this);
}

QWidget* CSetVuMainView::control(Control id) const { return form_.control(id); }

// Replaces the sampler this panel shows. The listener id belongs to the old sampler, so it's
// returned there before the pointer changes. Null is accepted: the group then keeps its last texts
// and its buttons do nothing.
void CSetVuMainView::setSamplerGroup(inst::SamplerGroup* sampler) {
  if (sampler_) sampler_->removeListener(samplerListener_);
  sampler_ = sampler;
  if (sampler_) samplerListener_ = sampler_->addListener([this] { showSampler(); });
  showSampler();
}

void CSetVuMainView::showSampler() {
  if (!sampler_) return;
  const inst::SamplerGroup::Shown s = sampler_->shown();
  // Sets a text just where it differs, which avoids needless repaints, and skips an id whose
  // control is missing or isn't a label.
  auto text = [this](C id, const QString& t) {
    if (auto* l = dynamic_cast<QLabel*>(control(id)); l && l->text() != t) l->setText(t);
  };
  text(C::SamplerState, fromUtf8(s.state));
  text(C::SampleNumber, fromUtf8(s.vial));
  text(C::Injection, fromUtf8(s.injection));
  text(C::SamplerTime, fromUtf8(s.runTime));
  auto caption = [this](C id, plat::TextId textId) {
    const QString t = qtext(textId);
    if (auto* b = dynamic_cast<QPushButton*>(control(id)); b && b->text() != t) b->setText(t);
  };
  caption(C::SamplerStart, s.startCaption);
  caption(C::SamplerClean, s.washCaption);
}

void CSetVuMainView::OnSamplerStartStop() {
  // Of the possible results just the empty queue needs a message here; the new state and button
  // caption come back through the sampler's listener.
  if (sampler_ && sampler_->startStop() == inst::SamplerGroup::Start::EmptyQueue)
    plat::ui::msgBox(txt::instrument::emptyQueue, plat::ui::MB_OK | plat::ui::MB_ICONINFORMATION);
}

void CSetVuMainView::OnSamplerWash() {
  if (sampler_) sampler_->wash();
}

void CSetVuMainView::OnSamplerSequence() {
  if (sampler_) sampler_->openSequence(this);
}

void CSetVuMainView::OnSamplerMethod() {
  if (sampler_) sampler_->openMethods(this);
}

void CSetVuMainView::OnSamplerParaDialog() {
  if (sampler_) sampler_->openParams(this);
}

// Adapts the full layout to the modules present. The moves are relative to where the boxes stand,
// so this must run once per form; a second call would shift everything again.
void CSetVuMainView::layoutGroups() {
  const inst::PanelModules& m = model_->modules();
  // An edition without lamp control has no lamp buttons; the scan and GLP buttons close up.
  if (m.vuVersion == 0) {
    form_.showControl(C::LampOn, false);
    form_.showControl(C::LampOff, false);
    form_.moveBy(C::WaveScan, 0, 10);
    form_.moveBy(C::DetectorGlp, 0, -33);
  }
  auto move = [this](Group g, int dx) {
    if (QGroupBox* b = groups_[std::size_t(g)]) b->move(b->x() + dx, b->y());
  };
  auto show = [this](Group g, bool on, int shiftLeft) {
    QGroupBox* b = groups_[std::size_t(g)];
    if (shiftLeft > 0) b->move(b->x() - shiftLeft, b->y());
    b->setVisible(on);
  };
  // With an autosampler it stands before the oven and the detector; absent groups leave no
  // gap behind them.
  if (m.sampler) {
    // The oven goes from 547 to 737 and the detector from 741 to 931. That clears the place for
    // the sampler, which moves from 930 to 550 and ends at 733.
    move(Group::Oven, 190);
    move(Group::Detector, 190);
  }
  show(Group::Sampler, m.sampler, m.sampler ? 380 : 0);
  // Without a sampler the extraction group closes up from 1119 to 929, just behind the detector,
  // which ends at 924.
  show(Group::Extract, m.extractionPump, m.sampler ? 0 : 190);
  // The two gaps add up: with neither extraction pump nor sampler the CMC group moves left by 390,
  // from 1320 to 930.
  show(Group::Cmc, m.cmcUnit, (m.extractionPump ? 0 : 200) + (m.sampler ? 0 : 190));
  canvas_->resize(contentWidth(), kGroupTop + kGroupHeight + 2);
}

// Gives the right edge of the last group in use plus a margin of 4. It tests isHidden() because
// the constructor calls this before the panel is on screen, when isVisible() is still false for
// all groups. The 1 is added since QRect::right() is the last pixel inside.
int CSetVuMainView::contentWidth() const {
  int right = 0;
  for (QGroupBox* b : groups_)
    if (b && !b->isHidden()) right = std::max(right, b->geometry().right() + 1);
  return right + 4;
}

// Switches the oven group between its plain form and the one with derivatisation. It runs at the
// end of each RefreshAll(), so it sets absolute positions and whole texts and gives the same
// result however often it's called.
void CSetVuMainView::applyDerivLayout() {
  const bool shown = model_->derivShown();
  QWidget* deriv = control(C::DerivSwitch);
  QWidget* micro = control(C::MicroPumpSwitch);
  QWidget* glp = control(C::OvenGlp);
  if (!deriv || !micro || !glp) return;
  deriv->setVisible(shown);
  micro->setVisible(shown);
  // The GLP button takes the derivatisation row while those buttons are hidden.
  const int row = shown ? 5 : 3;
  glp->move(glp->x(), kButtonTop + row * kButtonStep);
  auto label = [this](C id, plat::TextId on, plat::TextId off, bool s) {
    if (auto* l = dynamic_cast<QLabel*>(control(id))) l->setText(qtext(s ? on : off));
  };
  // The value labels stay the same widgets in both forms; just the words beside them change to fit
  // what the model then writes there.
  label(C::InjectTodayLabel, txt::instrument::flowReading, txt::instrument::today, shown);
  label(C::OvenSetLabel, txt::instrument::deriv, txt::instrument::temp, shown);
  label(C::OvenActualLabel, txt::instrument::ovenReading, txt::instrument::actual, shown);
}

// Turns pump B's group into that of the quaternary unit by reusing its widgets. It can't be
// undone: quatShown_ stays true, and RefreshAll() tests it so that the conversion happens once.
void CSetVuMainView::convertPumpBToQuatGroup() {
  quatShown_ = true;
  if (auto* box = dynamic_cast<QGroupBox*>(control(C::PumpBGroup)))
    box->setTitle(qtext(txt::instrument::quatMixer));
  for (C id : {C::PumpBSettings, C::PumpBControl, C::PumpBStart, C::PumpBUnit})
    if (QWidget* w = control(id)) w->hide();
  // The degasser and mixer buttons stand at the heights of the oven's first and third buttons,
  // the GLP button between them: below the buttons the rows take the group's whole width, and
  // the proportions a line of their own, whole in either language.
  auto alignTop = [this](C id, C like) {
    QWidget* w = control(id);
    QWidget* l = control(like);
    if (w && l) w->move(w->x(), l->y());
  };
  // Positions are relative to each button's own group box, and all boxes have the same top, so
  // equal y values line up across groups. The three buttons end up at 16, 72 and 44.
  alignTop(C::PumpBClean, C::OvenSettings);
  alignTop(C::PumpBWash, C::OvenSwitch);
  alignTop(C::PumpBGlp, C::OvenParams);
  if (auto* l = dynamic_cast<QLabel*>(control(C::PumpBFlowLabel)))
    l->setText(qtext(txt::instrument::time));
  if (auto* l = dynamic_cast<QLabel*>(control(C::PumpBPressureLabel)))
    l->setText(qtext(txt::instrument::state));
  if (auto* l = dynamic_cast<QLabel*>(control(C::PumpBStateLabel)))
    l->setText(qtext(txt::instrument::ratio));
  // The full width less the margins, 198 - 12 = 186. Rows may now pass under the button column
  // because the lowest remaining button ends at 96 and the rows begin at 100.
  const int inner = groups_[std::size_t(Group::PumpB)]->width() - 12;
  const std::pair<C, C> rows[] = {{C::PumpBFlowLabel, C::PumpBFlow},
                                  {C::PumpBPressureLabel, C::PumpBPressure},
                                  {C::PumpBStateLabel, C::PumpBState}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    QWidget* label = control(rows[i].first);
    QWidget* value = control(rows[i].second);
    if (!label || !value) continue;
    // The label of the third row stands at 144 and its value one step lower at 166, ending at 188,
    // so the proportions get a whole line and still fit in the box of 190.
    const int y = kRowTop + int(i) * kRowStep;
    const int labelW = std::max(kLabelW, panelTextWidth(static_cast<QLabel*>(label)->text()) + 4);
    label->setGeometry(6, y, labelW, kRowStep);
    if (rows[i].second == C::PumpBState)
      value->setGeometry(6, y + kRowStep, inner, kRowStep);
    else
      value->setGeometry(6 + labelW, y, inner - labelW, kRowStep);
  }
}

// Copies the model's whole state to the widgets. The conversion to the quaternary unit comes
// first, since the captions further down depend on it. Because listeners call this often, texts,
// colours and captions are compared before they're set.
void CSetVuMainView::RefreshAll() {
  const inst::StatusModel& m = *model_;
  if (m.quatPresent() && !quatShown_) convertPumpBToQuatGroup();
  for (const auto& [id, text] : m.texts())
    if (auto* l = dynamic_cast<QLabel*>(form_.control(id))) {
      // Answers arrive several times a second: touch only what changed.
      const QString shown = fromUtf8(text);
      if (l->text() != shown) {
        l->setText(shown);
        // Fitted just after the text has changed, since measuring several font sizes on each
        // refresh would be wasted work.
        if (id == inst::StatusText::DetectorSummary) fitInPlace(l);
      }
      // An empty style removes the red again once the model no longer marks the value. The
      // comparison matters because setting a style sheet makes Qt work out the label's style anew.
      const QString style = m.isRed(id) ? QStringLiteral("color: rgb(255,0,0);") : QString();
      if (l->styleSheet() != style) l->setStyleSheet(style);
    }
  // Refreshes follow every answer: the table is built once.
  static const std::pair<inst::ControlSet, std::vector<C>> sets[] = {
      {inst::ControlSet::PumpA,
       {C::PumpASettings, C::PumpAControl, C::PumpAStart, C::PumpAWash, C::PumpAClean,
        C::PumpAGlp}},
      {inst::ControlSet::PumpB,
       {C::PumpBSettings, C::PumpBControl, C::PumpBStart, C::PumpBWash, C::PumpBClean,
        C::PumpBGlp}},
      {inst::ControlSet::PumpC,
       {C::ExtractSettings, C::ExtractControl, C::ExtractStart, C::ExtractWash, C::ExtractClean,
        C::ExtractGlp}},
      {inst::ControlSet::PumpD,
       {C::CmcSettings, C::CmcControl, C::CmcStart, C::CmcOven, C::CmcClean, C::CmcGlp}},
      {inst::ControlSet::Oven, {C::OvenSettings, C::OvenSwitch, C::OvenGlp, C::OvenParams}},
      {inst::ControlSet::Detector,
       {C::DetectorSettings, C::DetectorControl, C::WaveScan, C::DetectorGlp, C::LampOn,
        C::LampOff}},
      {inst::ControlSet::Sampler,
       {C::SamplerSettings, C::SamplerStart, C::SamplerMethod, C::SamplerClean, C::SamplerParams,
        C::SamplerGlp}},
  };
  for (const auto& [set, ids] : sets)
    for (C id : ids)
      if (QWidget* w = control(id)) w->setEnabled(m.isEnabled(set));
  auto caption = [this](C id, const QString& text) {
    if (auto* b = dynamic_cast<QPushButton*>(control(id)); b && b->text() != text) b->setText(text);
  };
  caption(C::OvenSwitch, fromUtf8(m.indicatorCaption(inst::Indicator::Oven)));
  caption(C::DerivSwitch, fromUtf8(m.indicatorCaption(inst::Indicator::Deriv)));
  caption(C::MicroPumpSwitch, fromUtf8(m.indicatorCaption(inst::Indicator::MicroPump)));
  // Before the conversion these two buttons are pump B's cleaning and wash buttons and must keep
  // those captions, so the degasser and mixer captions are applied just in quaternary mode.
  if (quatShown_) {
    caption(C::PumpBClean, fromUtf8(m.indicatorCaption(inst::Indicator::Degasser)));
    caption(C::PumpBWash, fromUtf8(m.indicatorCaption(inst::Indicator::Mixer)));
  }
  // Pump C's button keeps its own caption.
  for (auto [i, id] : {std::pair{0, C::PumpAStart}, {1, C::PumpBStart}, {3, C::CmcStart}})
    caption(id, fromUtf8(m.pumpButtonCaption(i)));
  // Translates the model's pump numbers 0 to 3 into panel groups, whose numbers differ: pump 2 is
  // the extraction group and pump 3 the CMC group.
  const Group pumps[] = {Group::PumpA, Group::PumpB, Group::Extract, Group::Cmc};
  for (int i = 0; i < 4; ++i)
    if (ModulePicture* p = pictures_[std::size_t(pumps[i])]) p->setOn(m.pumpRunningAt(i));
  // The detector's picture follows whether its controls are enabled, while the oven's follows its
  // on/off indicator.
  if (ModulePicture* p = pictures_[std::size_t(Group::Detector)])
    p->setOn(m.isEnabled(inst::ControlSet::Detector));
  if (ModulePicture* p = pictures_[std::size_t(Group::Oven)])
    p->setOn(m.indicator(inst::Indicator::Oven));
  applyDerivLayout();
}

void CSetVuMainView::onInitialUpdate() {
  View::onInitialUpdate();
  setTimer(kLivenessTimer, 5000);
  setTimer(kDetectorTimer, 1000);
  RefreshAll();
}

// Does two periodic jobs and then passes the id to the base class. With several panels open each
// has its own timer, so claim() lets one of them run the model's liveness check; the detector
// readings are written by each panel for itself.
void CSetVuMainView::onTimer(int id) {
  if (id == kLivenessTimer) {
    if (model_->claim(kLiveness, this)) model_->onLivenessTimer();
    // The first UV channel's panel offers the plunger-rod cleaning once, when pump A is first
    // seen; the window starts by itself when its setting asks for it.
    if (!advCleanOffered_ && model_->isAlive(inst::StatusModule::PumpA) && document() &&
        document()->title() == QStringLiteral("UVD1")) {
      // Set before the window is made, so a later tick can't offer it again even if the user has
      // closed it. The flag belongs to this panel object.
      advCleanOffered_ = true;
      // With false the window is made but not shown, and its cycle is allowed to start on opening.
      ShowAdvancedCleanDialog(false);
    }
  } else if (id == kDetectorTimer) {
    // These three are read as numbers once a second, apart from the texts that RefreshAll()
    // copies, so a change in them can take up to a second to appear.
    auto set = [this](C id, long long v) {
      if (auto* l = dynamic_cast<QLabel*>(control(id))) l->setText(QString::number(v));
    };
    set(C::Wavelength, model_->wavelength());
    set(C::SampleEnergy, model_->sampleEnergy());
    set(C::ReferenceEnergy, model_->referenceEnergy());
  }
  View::onTimer(id);
}

// Receives the events of the pressure labels and bottles on which the constructor installed it.
// True swallows an event that was handled here; all others go to the base class.
bool CSetVuMainView::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on a pressure clears an alarm of that pump.
  if (event->type() == QEvent::MouseButtonDblClick && model_->anyPumpAlarm())
    for (int i = 0; i < 4; ++i)
      if (watched == control(kPressures[i])) {
        // The index i is the pump number, because kPressures lists the labels in pump order: a
        // double-click on the extraction pressure sends 2. Without a main frame nothing is sent,
        // but the click still counts as handled.
        if (auto* main =
                plat::ui::App::instance() ? plat::ui::App::instance()->mainFrame() : nullptr)
          plat::ui::sendMsg<plat::ui::Msg::PUMPSTARTSTOP>(main, plat::ui::PumpSwitch{5, i});
        return true;
      }
  if (event->type() == QEvent::MouseButtonRelease)
    for (C c : kBottles)
      if (watched == control(c)) {
        OnSolventClick();
        return true;
      }
  return View::eventFilter(watched, event);
}

// The model is switched first, and the state it returns goes to the main frame together with the
// unit number. The callers use 0 for the oven, 1 for derivatisation and 2 for the micro pump.
void CSetVuMainView::switchModule(inst::Indicator i, int unit) {
  const bool on = model_->toggle(i);
  if (auto* main = plat::ui::App::instance() ? plat::ui::App::instance()->mainFrame() : nullptr)
    plat::ui::sendMsg<plat::ui::Msg::MODULESWITCH>(main, plat::ui::ModuleSwitch{on, unit});
}

// The entered volumes and the lower limit reach the model just after OK; on any other ending the
// dialog is dropped with its values.
void CSetVuMainView::OnSolventClick() {
  CSolventDlg dlg(this);
  if (dlg.doModal() == plat::ui::IDOK)
    model_->applySolventDialog(dlg.actuals(), dlg.GetLowerLimit());
}

// One set of hooks for the whole program, made at the first call and returned by reference so that
// it can be filled from outside. A hook filled once serves all panels; one left empty makes its
// button do nothing.
CSetVuMainView::SettingsDialogs& CSetVuMainView::settingsDialogs() {
  static SettingsDialogs dialogs;
  return dialogs;
}

void CSetVuMainView::OnPumpSettings(int pump) {
  // The hook is tested first, then the command layer is asked whether this pump's settings may be
  // opened now; the oven and detector buttons have no such second test.
  if (settingsDialogs().pump && inst::StatusCommands(*model_).mayOpenPumpSettings(pump))
    settingsDialogs().pump(*this, pump);
}

void CSetVuMainView::OnOvenSettings() {
  if (settingsDialogs().oven) settingsDialogs().oven(*this);
}

void CSetVuMainView::OnDetectorSettings() {
  if (settingsDialogs().detector) settingsDialogs().detector(*this);
}

void CSetVuMainView::OnExtractPumpSettings() {
  if (settingsDialogs().extractPump) settingsDialogs().extractPump(*this);
}

void CSetVuMainView::OnCmcPumpSettings() {
  if (settingsDialogs().cmcPump) settingsDialogs().cmcPump(*this);
}

void CSetVuMainView::OnCmcOven() {
  if (settingsDialogs().cmcOven) settingsDialogs().cmcOven(*this);
}

void CSetVuMainView::OnOvenSwitch() { switchModule(inst::Indicator::Oven, 0); }
void CSetVuMainView::OnDerivSwitch() { switchModule(inst::Indicator::Deriv, 1); }
void CSetVuMainView::OnMicroPumpSwitch() { switchModule(inst::Indicator::MicroPump, 2); }

void CSetVuMainView::OnWaveScan() {
  using namespace plat::ui;
  // No is passed as the default button, and whatever isn't a clear Yes returns before the model or
  // the main frame hears of a scan.
  if (msgBox(txt::instrument::askWaveScan, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES) return;
  // The model enters its scan state before the frame gets the message, so code run by that message
  // already finds it set.
  model_->beginWaveScan();
  if (auto* main = App::instance() ? App::instance()->mainFrame() : nullptr)
    sendMsg<Msg::WAVESCAN>(main);
}

// Makes the plunger cleaning window on first use and then shows or hides it. A first call with
// false gives a hidden window whose cycle may start by itself; with true it is visible and waits
// for the user. If the window exists, false changes nothing, so an open one isn't closed, and true
// brings it up.
void CSetVuMainView::ShowAdvancedCleanDialog(bool show) {
  if (!advClean_) {
    advClean_ = new CGanAdvCleanDlg(*model_, this);
    // Must be set before show() below, since the window looks at it when it opens.
    advClean_->cycle().startOnOpen = !show;
    advClean_->onDestroyRequest = [this] { DestroyAdvancedCleanDialog(); };
    advClean_->move(400, 300);
    // Made at once, so its cycle runs even while it is never shown (and without a flash).
    advClean_->setAttribute(Qt::WA_DontShowOnScreen, !show);
    advClean_->show();
    if (!show) advClean_->hide();
    // Taken off again so that a later call with true can put the same window on the screen.
    advClean_->setAttribute(Qt::WA_DontShowOnScreen, false);
  } else if (!show) {
    return;
  }
  advClean_->setVisible(show);
}

CGanAdvCleanDlg* CSetVuMainView::advancedCleanDialog() const { return advClean_.data(); }

// May be called with no window there: it then does nothing. After it, the next
// ShowAdvancedCleanDialog() makes a fresh window with a new cycle.
void CSetVuMainView::DestroyAdvancedCleanDialog() {
  if (advClean_) delete advClean_.data();
  advClean_ = nullptr;
}

void CSetVuMainView::SendDetectorZero() { model_->SendDetectorZero(); }

void CSetVuMainView::StartCmcProgram() { model_->StartCmcProgram(); }

template <typename F>
void CSetVuMainView::forward(int kind, F&& f) {
  // Suppose two panels are open and both get the same answer: the one whose claim is accepted
  // hands it to the model, the other drops it, and both are redrawn through their listeners.
  // Without this, an answer would be applied once per panel. `f` runs before the method returns,
  // so the handlers below may capture their arguments by reference.
  if (model_->claim(kind, this)) f(*model_);
}

// The handlers from here on follow one pattern: each names its own kind, so a claim for one sort
// of answer is separate from the claims for the others. A new handler needs a new enumerator in
// Kind.
void CSetVuMainView::OnOvenStatus(int state, std::uint32_t temp) {
  forward(kOven, [&](inst::StatusModel& m) { m.OnOvenStatus(state, temp); });
}
void CSetVuMainView::OnDerivStatus(int unit, int state, std::uint32_t temp) {
  forward(kDeriv, [&](inst::StatusModel& m) { m.OnDerivStatus(unit, state, temp); });
}
void CSetVuMainView::OnPumpStatus(int pump, std::uint32_t flow, std::uint32_t pressure, int state,
                                  int wash) {
  forward(kPump, [&](inst::StatusModel& m) { m.OnPumpStatus(pump, flow, pressure, state, wash); });
}
// The pressure is signed here, unlike in OnPumpStatus, so a reading below zero keeps its sign on
// the way to the model.
void CSetVuMainView::OnCmcStatus(std::uint16_t temp, std::uint16_t flow, std::int16_t pressure,
                                 int state, int wash, int tenPort, int sixPort, int tempState) {
  forward(kCmc, [&](inst::StatusModel& m) {
    m.OnCmcStatus(temp, flow, pressure, state, wash, tenPort, sixPort, tempState);
  });
}
void CSetVuMainView::OnDetectorStatus(std::uint32_t lamp, std::uint32_t packed, std::uint32_t ign) {
  forward(kDetector, [&](inst::StatusModel& m) { m.OnDetectorStatus(lamp, packed, ign); });
}
void CSetVuMainView::OnQuatGradStatus(int degasser, int mixer, int runState) {
  forward(kQuat, [&](inst::StatusModel& m) { m.OnQuatGradStatus(degasser, mixer, runState); });
}
void CSetVuMainView::OnQuatGradGlp(std::uint32_t valve, std::uint32_t degasser,
                                   std::uint32_t mixer) {
  forward(kQuatGlp, [&](inst::StatusModel& m) { m.OnQuatGradGlp(valve, degasser, mixer); });
}
// The `kind` argument says which sampler value has come and goes to the model; it's not the Kind
// used for the claim, which is kSamplerGlp for all of them.
void CSetVuMainView::OnSamplerGlp(int kind, std::uint32_t x, std::uint32_t y) {
  forward(kSamplerGlp, [&](inst::StatusModel& m) { m.OnSamplerGlp(kind, x, y); });
}
void CSetVuMainView::ShowInjectCounts(std::uint32_t total, std::uint32_t today) {
  forward(kInject, [&](inst::StatusModel& m) { m.ShowInjectCounts(total, today); });
}
void CSetVuMainView::OnQuatGradRatio(std::uint32_t seconds, std::array<std::uint16_t, 4> p) {
  forward(kQuatRatio, [&](inst::StatusModel& m) { m.OnQuatGradRatio(seconds, p); });
}
void CSetVuMainView::OnExtractStatus(std::uint32_t seconds, std::uint32_t inject) {
  forward(kExtract, [&](inst::StatusModel& m) { m.OnExtractStatus(seconds, inject); });
}
// Stores the energies in the model; the labels follow at the next tick of the one-second timer in
// onTimer().
void CSetVuMainView::SetEnergies(std::uint32_t sample, std::uint32_t reference) {
  forward(kEnergies, [&](inst::StatusModel& m) { m.SetEnergies(sample, reference); });
}
void CSetVuMainView::OnPumpGlp(int pump, std::uint16_t boot, std::uint32_t seconds) {
  forward(kPumpGlp, [&](inst::StatusModel& m) { m.OnPumpGlp(pump, boot, seconds); });
}
void CSetVuMainView::OnPumpSealGlp(int pump, std::uint16_t left, std::uint16_t right,
                                   std::uint32_t leftSeconds, std::uint32_t rightSeconds) {
  forward(kSeal, [&](inst::StatusModel& m) {
    m.OnPumpSealGlp(pump, left, right, leftSeconds, rightSeconds);
  });
}
// Carries the correction values as raw numbers. The claim is shared by all pumps, and the pump
// index travels along so that the model can tell whose they are.
void CSetVuMainView::OnPumpCorrection(int pump, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  forward(kPumpCorrection, [&](inst::StatusModel& m) { m.OnPumpCorrection(pump, a, b, c); });
}
void CSetVuMainView::OnPumpProgParams(int pump, std::uint32_t program, std::uint16_t a,
                                      std::uint16_t b, std::uint32_t offset) {
  forward(kPumpProg,
          [&](inst::StatusModel& m) { m.OnPumpProgParams(pump, program, a, b, offset); });
}
void CSetVuMainView::OnOvenGlp(std::uint16_t total, std::uint16_t since, std::uint32_t oven,
                               std::uint32_t powerOn) {
  forward(kOvenGlp, [&](inst::StatusModel& m) { m.OnOvenGlp(total, since, oven, powerOn); });
}
void CSetVuMainView::OnOvenAuxGlp(std::uint32_t microPump, std::uint32_t deriv) {
  forward(kOvenAux, [&](inst::StatusModel& m) { m.OnOvenAuxGlp(microPump, deriv); });
}
// The five values are packed into one argument in the order in which they came; the model relies
// on that order to tell them apart.
void CSetVuMainView::OnOvenParams(std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                  std::uint16_t d, std::uint16_t e) {
  forward(kOvenParams, [&](inst::StatusModel& m) { m.OnOvenParams({a, b, c, d, e}); });
}
void CSetVuMainView::OnDetectorParams(std::uint32_t a, std::uint32_t b) {
  forward(kDetParams, [&](inst::StatusModel& m) { m.OnDetectorParams(a, b); });
}
void CSetVuMainView::OnQuatGradDates(std::uint32_t valve, std::uint32_t degasser,
                                     std::uint32_t mixer) {
  forward(kQuatDates, [&](inst::StatusModel& m) { m.OnQuatGradDates(valve, degasser, mixer); });
}
// The bytes of the name are passed on as received, with no conversion here; text for the labels
// comes back from the model as UTF-8 in RefreshAll().
void CSetVuMainView::SetSampleName(const std::string& gbk) {
  forward(kSampleName, [&](inst::StatusModel& m) { m.SetSampleName(gbk); });
}
