#include "instrument/ui/set_vu_main_view.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "instrument/inst_commands.h"
#include "instrument/inst_packet.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "plat/ui/text.h"

using plat::ui::fromUtf8;
using plat::ui::qstr;

namespace statusui {

enum class PictureKind { Pump, Oven, Detector, Sampler, Bottle };

// A simple drawing of a module: grey while it is off, lit while it runs.
class ModulePicture : public QWidget {
 public:
  ModulePicture(PictureKind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}
  void setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
  }
  bool isOn() const { return on_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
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
          const double a = i * 3.14159265 / 4;
          p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * rad * 0.7, 2.5, 2.5);
        }
        break;
      }
      case PictureKind::Bottle: {
        QPainterPath bottle;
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
constexpr int kButtonW = 66, kButtonH = 24, kButtonTop = 16, kButtonStep = 28;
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
  kLiveness
};

enum Timer { kLivenessTimer = 1, kDetectorTimer = 2 };

QString t(const char* key) { return fromUtf8(plat::strings().text(key)); }

// Controls by their numbers in the form (the model's texts use the same numbers).
enum class Control : int {};
plat::ui::ControlId ctl(int id) { return plat::ui::ControlId(Control(id)); }

}  // namespace

struct CSetVuMainView::GroupLayout {
  struct Row {
    int labelId;  // 0: a label nobody changes
    QString label;
    int textId;
    QString initial;
    int unitId = 0;
    QString unit = {};
  };
  Group group;
  int boxId;
  QString caption;
  int xDu, wDu;
  int pictureId;
  PictureKind picture;
  std::vector<std::pair<int, QString>> buttons;
  std::vector<Row> rows;
};

CSetVuMainView::CSetVuMainView(std::shared_ptr<inst::StatusModel> model)
    : model_(std::move(model)), form_(this) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  canvas_ = new QWidget;
  QFont f = font();
  f.setPixelSize(12);
  canvas_->setFont(f);
  outer->addWidget(scroll_);

  const QString flow = t("status.flow"), pressure = t("status.pressure"), state = t("status.state"),
                time = t("status.time");
  const QString settings = t("status.settings"), controlParams = t("status.control"),
                clean = t("status.systemClean"), wash = t("status.plungerWash"), glp = "GLP";
  const QString stopped = qstr(62158), mpa = "MPa";
  const GroupLayout layouts[] = {
      {Group::Bottles, 0, t("status.solvent"), 1, 87, 1229, PictureKind::Bottle, {}, {}},
      {Group::PumpA,
       0,
       t("status.pumpA"),
       93,
       132,
       1064,
       PictureKind::Pump,
       {{1296, settings},
        {1446, controlParams},
        {1495, t("status.startA")},
        {1439, clean},
        {1443, wash},
        {1289, glp}},
       {{0, flow, 1456, "0.00"},
        {0, pressure, 1452, "0.00", 1063, mpa},
        {0, state, 1460, stopped}}},
      {Group::PumpB,
       1334,
       t("status.pumpB"),
       230,
       132,
       1066,
       PictureKind::Pump,
       {{1297, settings},
        {1447, controlParams},
        {1496, t("status.startB")},
        {1440, clean},
        {1444, wash},
        {1290, glp}},
       {{1156, flow, 1457, "0.00"},
        {1157, pressure, 1453, "0.00", 1153, mpa},
        {1158, state, 1461, stopped}}},
      {Group::Oven,
       1519,
       t("status.oven"),
       365,
       125,
       1065,
       PictureKind::Oven,
       {{1101, settings},
        {2310, t("status.params")},
        {1043, qstr(62265)},
        {1044, qstr(62617)},
        {1045, qstr(62619)},
        {1295, glp}},
       {{1520, t("status.valve"), 1105, "0"},
        {1263, qstr(62623), 1109, "0"},
        {1264, qstr(62624), 1102, "0.0"},
        {1185, qstr(62626), 1104, "0.0"}}},
      {Group::Detector,
       1521,
       t("status.detector"),
       494,
       122,
       1107,
       PictureKind::Detector,
       {{1103, settings},
        {2300, controlParams},
        {1123, t("status.wavescan")},
        {1353, t("status.lampOn")},
        {1354, t("status.lampOff")},
        {1293, glp}},
       {{1522, t("status.wavelength"), 1117, "0"},
        {1523, "S:", 1115, "0"},
        {1524, "R:", 1116, "0"},
        {0, {}, 1106, {}}}},
      {Group::Sampler,
       1474,
       t("status.sampler"),
       620,
       122,
       1108,
       PictureKind::Sampler,
       {{1110, settings},
        {2119, t("status.start")},
        {1573, t("status.method")},
        {1574, t("status.clean")},
        {1576, t("status.params")},
        {1294, glp}},
       {{1515, state, 1113, stopped},
        {1516, time, 1114, "00:00:00"},
        {1517, t("status.sample"), 1111, "1"},
        {1518, t("status.injection"), 1112, "1/1"}}},
      {Group::Extract,
       1427,
       t("status.extract"),
       746,
       132,
       1431,
       PictureKind::Pump,
       {{1438, settings},
        {1448, controlParams},
        {1497, t("status.startC")},
        {1441, clean},
        {1445, wash},
        {1291, glp}},
       {{1428, flow, 1458, "0.00"},
        {1429, pressure, 1454, "0.00", 1433, mpa},
        {1430, t("status.extracting"), 1462, "Load"},
        {1477, time, 1488, "0.00", 1478, "Min"}}},
      {Group::Cmc,
       1471,
       "CMC",
       880,
       164,
       1472,
       PictureKind::Pump,
       {{1476, settings},
        {1449, controlParams},
        {1498, qstr(62352)},
        {1480, t("status.cmcOven")},
        {1442, clean},
        {1292, glp}},
       {{1473, flow, 1459, "0.00"},
        {1575, pressure, 1455, "0.00"},
        {1484, state, 1463, stopped},
        {1475, t("status.tenPort"), 1482, "INJECT"},
        {1485, t("status.sixPort"), 1486, "INJECT"},
        {1487, t("status.cmcColumn"), 1489, "0.0"}}},
  };
  for (const GroupLayout& s : layouts) groups_[std::size_t(s.group)] = buildGroup(s);

  // The oven, derivatisation and micro-pump switches and the wavelength scan act here; the
  // other buttons belong to the module dialogs.
  auto onClick = [this](int id, auto handler) {
    if (auto* b = dynamic_cast<QPushButton*>(control(id)))
      QObject::connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  onClick(1043, &CSetVuMainView::OnOvenSwitch);
  onClick(1044, &CSetVuMainView::OnDerivSwitch);
  onClick(1045, &CSetVuMainView::OnMicroPumpSwitch);
  onClick(1123, &CSetVuMainView::OnWaveScan);
  for (int i = 0; i < 4; ++i)
    if (QWidget* w = control(1452 + i)) w->installEventFilter(this);

  messages().on<plat::ui::Msg::STATUSREFRESH>([this](int) {
    RefreshAll();
    return 1;
  });
  layoutGroups();
  scroll_->setWidget(canvas_);
  listener_ = model_->addListener([this] { RefreshAll(); });
  model_->UpdateConditionSummary(0, -1);
  RefreshAll();
}

CSetVuMainView::~CSetVuMainView() {
  model_->removeListener(listener_);
  model_->forgetPanel(this);
}

QGroupBox* CSetVuMainView::buildGroup(const GroupLayout& s) {
  auto* box = new QGroupBox(s.caption, canvas_);
  const int w = int(s.wDu * kDuX);
  box->setGeometry(int(s.xDu * kDuX), kGroupTop, w, kGroupHeight);
  if (s.boxId) form_.addControl(ctl((s.boxId)), box);
  const int leftW = s.buttons.empty() ? w - 12 : w - kButtonW - 18;

  if (s.group == Group::Bottles) {
    for (int i = 0; i < 4; ++i) {
      auto* pic = new ModulePicture(PictureKind::Bottle, box);
      pic->setGeometry(10 + i * 30, 40, 24, 90);
      form_.addControl(ctl((1229 + i)), pic);
    }
    return box;
  }
  auto* pic = new ModulePicture(s.picture, box);
  pic->setGeometry(6, 18, leftW, 76);
  form_.addControl(ctl((s.pictureId)), pic);
  pictures_[std::size_t(s.group)] = pic;

  for (std::size_t r = 0; r < s.buttons.size(); ++r) {
    auto* b = new QPushButton(s.buttons[r].second, box);
    b->setGeometry(w - kButtonW - 6, kButtonTop + int(r) * kButtonStep, kButtonW, kButtonH);
    b->setFocusPolicy(Qt::NoFocus);
    form_.addControl(ctl((s.buttons[r].first)), b);
  }
  // Rows of label and value; six rows stand in two columns.
  const int columns = s.rows.size() > 4 ? 2 : 1;
  const int perColumn = int((s.rows.size() + std::size_t(columns) - 1) / std::size_t(columns));
  const int colW = leftW / columns;
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const GroupLayout::Row& row = s.rows[i];
    const int x = 6 + int(i) / perColumn * colW, y = kRowTop + int(i) % perColumn * kRowStep;
    auto* value = new QLabel(row.initial, box);
    if (row.label.isEmpty() && row.textId == 1106) {
      value->setGeometry(6, y, leftW, kRowStep * 2);
      value->setWordWrap(true);
      value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
      auto* label = new QLabel(row.label, box);
      label->setGeometry(x, y, kLabelW, kRowStep);
      if (row.labelId) form_.addControl(ctl((row.labelId)), label);
      const int unitW = row.unitId ? 30 : 0;
      value->setGeometry(x + kLabelW, y, colW - kLabelW - unitW, kRowStep);
      if (row.unitId) {
        auto* unit = new QLabel(row.unit, box);
        unit->setGeometry(x + colW - unitW, y, unitW, kRowStep);
        form_.addControl(ctl((row.unitId)), unit);
      }
    }
    form_.addControl(ctl((row.textId)), value);
  }
  return box;
}

QWidget* CSetVuMainView::control(int id) const { return form_.control(ctl((id))); }

void CSetVuMainView::layoutGroups() {
  const inst::PanelModules& m = model_->modules();
  // An edition without lamp control has no lamp buttons; the scan and GLP buttons close up.
  if (m.vuVersion == 0) {
    form_.showControl(ctl((1353)), false);
    form_.showControl(ctl((1354)), false);
    form_.moveBy(ctl((1123)), 0, 10);
    form_.moveBy(ctl((1293)), 0, -33);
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
    move(Group::Oven, 190);
    move(Group::Detector, 190);
  }
  show(Group::Sampler, m.sampler, m.sampler ? 380 : 0);
  show(Group::Extract, m.extractionPump, m.sampler ? 0 : 190);
  show(Group::Cmc, m.cmcUnit, (m.extractionPump ? 0 : 200) + (m.sampler ? 0 : 190));
  canvas_->resize(contentWidth(), kGroupTop + kGroupHeight + 2);
}

int CSetVuMainView::contentWidth() const {
  int right = 0;
  for (QGroupBox* b : groups_)
    if (b && !b->isHidden()) right = std::max(right, b->geometry().right() + 1);
  return right + 4;
}

void CSetVuMainView::applyDerivLayout() {
  const bool shown = model_->derivShown();
  QWidget* deriv = control(1044);
  QWidget* micro = control(1045);
  QWidget* glp = control(1295);
  if (!deriv || !micro || !glp) return;
  deriv->setVisible(shown);
  micro->setVisible(shown);
  // The GLP button takes the derivatisation row while those buttons are hidden.
  const int row = shown ? 5 : 3;
  glp->move(glp->x(), kButtonTop + row * kButtonStep);
  auto label = [this](int id, std::uint32_t on, std::uint32_t off, bool s) {
    if (auto* l = dynamic_cast<QLabel*>(control(id))) l->setText(qstr(s ? on : off));
  };
  label(1263, 62621, 62623, shown);
  label(1264, 62622, 62624, shown);
  label(1185, 62625, 62626, shown);
}

void CSetVuMainView::convertPumpBToQuatGroup() {
  quatShown_ = true;
  if (auto* box = dynamic_cast<QGroupBox*>(control(1334))) box->setTitle(qstr(62482));
  for (int id : {1297, 1447, 1496, 1153})
    if (QWidget* w = control(id)) w->hide();
  // The degasser, mixer and GLP buttons stand at the heights of the oven's first, third and
  // GLP buttons.
  auto alignTop = [this](int id, int like) {
    QWidget* w = control(id);
    QWidget* l = control(like);
    if (w && l) w->move(w->x(), l->y());
  };
  alignTop(1440, 1101);
  alignTop(1444, 1043);
  alignTop(1290, 1295);
  if (auto* l = dynamic_cast<QLabel*>(control(1156))) l->setText(qstr(62487));
  if (auto* l = dynamic_cast<QLabel*>(control(1157))) {
    l->setText(qstr(62492));
    l->move(l->x() + 20, l->y());
  }
  if (auto* l = dynamic_cast<QLabel*>(control(1158))) l->setText(qstr(62486));
  if (QWidget* w = control(1457)) w->resize(w->width() + 20, w->height());
  if (QWidget* w = control(1453)) w->move(w->x() + 20, w->y());
}

void CSetVuMainView::RefreshAll() {
  const inst::StatusModel& m = *model_;
  if (m.quatPresent() && !quatShown_) convertPumpBToQuatGroup();
  for (const auto& [id, text] : m.texts())
    if (auto* l = dynamic_cast<QLabel*>(control(int(id)))) {
      // Answers arrive several times a second: touch only what changed.
      const QString shown = fromUtf8(text);
      if (l->text() != shown) l->setText(shown);
      const QString style = m.isRed(id) ? QStringLiteral("color: rgb(255,0,0);") : QString();
      if (l->styleSheet() != style) l->setStyleSheet(style);
    }
  // Refreshes follow every answer: the table is built once.
  static const std::pair<inst::ControlSet, std::vector<int>> sets[] = {
      {inst::ControlSet::PumpA, {1296, 1446, 1495, 1443, 1439, 1289}},
      {inst::ControlSet::PumpB, {1297, 1447, 1496, 1444, 1440, 1290}},
      {inst::ControlSet::PumpC, {1438, 1448, 1497, 1445, 1441, 1291}},
      {inst::ControlSet::PumpD, {1476, 1449, 1498, 1480, 1442, 1292}},
      {inst::ControlSet::Oven, {1101, 1043, 1295, 2310}},
      {inst::ControlSet::Detector, {1103, 2300, 1123, 1293, 1353, 1354}},
      {inst::ControlSet::Sampler, {1110, 2119, 1573, 1574, 1576, 1294}},
  };
  for (const auto& [set, ids] : sets)
    for (int id : ids)
      if (QWidget* w = control(id)) w->setEnabled(m.isEnabled(set));
  auto caption = [this](int id, const QString& text) {
    if (auto* b = dynamic_cast<QPushButton*>(control(id)); b && b->text() != text) b->setText(text);
  };
  caption(1043, fromUtf8(m.indicatorCaption(inst::Indicator::Oven)));
  caption(1044, fromUtf8(m.indicatorCaption(inst::Indicator::Deriv)));
  caption(1045, fromUtf8(m.indicatorCaption(inst::Indicator::MicroPump)));
  if (quatShown_) {
    caption(1440, fromUtf8(m.indicatorCaption(inst::Indicator::Degasser)));
    caption(1444, fromUtf8(m.indicatorCaption(inst::Indicator::Mixer)));
  }
  // Pump C's button keeps its own caption.
  for (int i : {0, 1, 3}) caption(1495 + i, fromUtf8(m.pumpButtonCaption(i)));
  const Group pumps[] = {Group::PumpA, Group::PumpB, Group::Extract, Group::Cmc};
  for (int i = 0; i < 4; ++i)
    if (ModulePicture* p = pictures_[std::size_t(pumps[i])]) p->setOn(m.pumpRunningAt(i));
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

void CSetVuMainView::onTimer(int id) {
  if (id == kLivenessTimer) {
    if (model_->claim(kLiveness, this)) model_->onLivenessTimer();
  } else if (id == kDetectorTimer) {
    auto set = [this](int ctl, long long v) {
      if (auto* l = dynamic_cast<QLabel*>(control(ctl))) l->setText(QString::number(v));
    };
    set(1117, model_->wavelength());
    set(1115, model_->sampleEnergy());
    set(1116, model_->referenceEnergy());
  }
  View::onTimer(id);
}

bool CSetVuMainView::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on a pressure clears an alarm of that pump.
  if (event->type() == QEvent::MouseButtonDblClick && model_->anyPumpAlarm())
    for (int i = 0; i < 4; ++i)
      if (watched == control(1452 + i)) {
        if (auto* main =
                plat::ui::App::instance() ? plat::ui::App::instance()->mainFrame() : nullptr)
          plat::ui::sendMsg<plat::ui::Msg::PUMPSTARTSTOP>(main, plat::ui::PumpSwitch{5, i});
        return true;
      }
  return View::eventFilter(watched, event);
}

void CSetVuMainView::switchModule(inst::Indicator i, int unit) {
  const bool on = model_->toggle(i);
  if (auto* main = plat::ui::App::instance() ? plat::ui::App::instance()->mainFrame() : nullptr)
    plat::ui::sendMsg<plat::ui::Msg::MODULESWITCH>(main, plat::ui::ModuleSwitch{on, unit});
}

void CSetVuMainView::OnOvenSwitch() { switchModule(inst::Indicator::Oven, 0); }
void CSetVuMainView::OnDerivSwitch() { switchModule(inst::Indicator::Deriv, 1); }
void CSetVuMainView::OnMicroPumpSwitch() { switchModule(inst::Indicator::MicroPump, 2); }

void CSetVuMainView::OnWaveScan() {
  using namespace plat::ui;
  if (msgBoxId(62888, MB_YESNO | MB_ICONQUESTION, {}, IDNO) != IDYES) return;
  model_->beginWaveScan();
  if (auto* main = App::instance() ? App::instance()->mainFrame() : nullptr)
    sendMsg<Msg::WAVESCAN>(main);
}

void CSetVuMainView::SendDetectorZero() { model_->SendDetectorZero(); }

void CSetVuMainView::StartCmcProgram() { model_->StartCmcProgram(); }

template <typename F>
void CSetVuMainView::forward(int kind, F&& f) {
  if (model_->claim(kind, this)) f(*model_);
}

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
void CSetVuMainView::OnQuatGradGlp(std::uint32_t, std::uint32_t, std::uint32_t) {
  forward(kQuatGlp, [](inst::StatusModel& m) { m.OnQuatGradGlp(); });
}
void CSetVuMainView::OnSamplerGlp(int, std::uint32_t, std::uint32_t) {
  forward(kSamplerGlp, [](inst::StatusModel& m) { m.OnSamplerGlp(); });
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
void CSetVuMainView::SetEnergies(std::uint32_t sample, std::uint32_t reference) {
  forward(kEnergies, [&](inst::StatusModel& m) { m.SetEnergies(sample, reference); });
}
