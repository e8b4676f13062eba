#include "report/ui/report_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "plat/core/strings.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "report/ui/report_dialogs.h"

using namespace plat::ui;

namespace kv {

namespace {

QString controlText(int dialog, int id) {
  return qtext("dlg." + std::to_string(dialog) + "." + std::to_string(id));
}

// Check boxes `first`..`first + count - 1` in a group, each standing for bit (id - first +
// firstBit) of `mask`; a click sets or clears its bit.
template <typename Control>
Control nth(Control first, int i) {
  return Control(static_cast<int>(first) + i);
}

template <typename Control>
void bitBoxes(PropertyPage* page, QGridLayout* grid, int dialog, Control first, int count,
              int firstBit, std::uint32_t& mask, int columns, bool clickSetsBit = true) {
  for (int i = 0; i < count; ++i) {
    const Control id = nth(first, i);
    const std::uint32_t bit = 1u << (firstBit + i);
    auto* box = new QCheckBox(controlText(dialog, static_cast<int>(id)), page);
    box->setChecked(mask & bit);
    grid->addWidget(box, i / columns, i % columns);
    page->addControl(id, box);
    if (clickSetsBit)
      QObject::connect(box, &QCheckBox::clicked, page,
                       [&mask, bit](bool on) { mask = on ? mask | bit : mask & ~bit; });
  }
}

QGroupBox* group(PropertyPage* page, QBoxLayout* lay, const QString& title, QGridLayout*& grid) {
  auto* g = new QGroupBox(title, page);
  grid = new QGridLayout(g);
  lay->addWidget(g);
  return g;
}

QPushButton* button(PropertyPage* page, QLayout* lay, const QString& text,
                    std::function<void()> onClick) {
  auto* b = new QPushButton(text, page);
  b->setAutoDefault(false);
  lay->addWidget(b);
  QObject::connect(b, &QPushButton::clicked, page, std::move(onClick));
  return b;
}

}  // namespace

// --- 220 ---------------------------------------------------------------------------------------

CReportPage1::CReportPage1() : PropertyPage(220) { setCaption(qtext("dlg.220")); }

bool CReportPage1::onInitDialog() {
  LoadSettings();
  auto* lay = new QVBoxLayout(this);
  QGridLayout* grid;
  group(this, lay, qtext("dlg.220.1156"), grid);
  bitBoxes(this, grid, 220, Control::Blocks, 9, 0, s.show, 3);  // the blocks, bits 0..8
  // The calibration curve (bit 13); the hidden gas-value box (bit 11) keeps what is stored.
  auto* curves = new QGridLayout;
  bitBoxes(this, curves, 220, Control::CalibrationCurve, 1, 13, s.show, 1);
  grid->addLayout(curves, 3, 0);

  QGridLayout* user;
  group(this, lay, qtext("dlg.220.1153"), user);
  auto* showUser = new QGridLayout;
  bitBoxes(this, showUser, 220, Control::ShowUserText, 1, 12, s.show, 1);
  user->addLayout(showUser, 0, 0);
  top_ = new QRadioButton(controlText(220, 1052), this);
  end_ = new QRadioButton(controlText(220, 1053), this);
  user->addWidget(top_, 0, 1);
  user->addWidget(end_, 0, 2);
  auto* userButton = new QHBoxLayout;
  button(this, userButton, controlText(220, 1045), [this] { editUserText(); });
  user->addLayout(userButton, 0, 3);
  addControl(Control::UserTextAtTop, top_);
  addControl(Control::UserTextAtEnd, end_);

  QGridLayout* pageGrid;
  group(this, lay, qtext("dlg.220.1154"), pageGrid);
  auto* flags = new QGridLayout;
  for (Control id : {Control::ShowHead, Control::ShowFoot}) {
    const bool head = id == Control::ShowHead;
    const std::uint32_t bit = head ? 0x200u : 0x400u;
    auto* box = new QCheckBox(controlText(220, static_cast<int>(id)), this);
    box->setChecked(s.show & bit);
    flags->addWidget(box, 0, head ? 0 : 1);
    addControl(id, box);
    connect(box, &QCheckBox::clicked, this,
            [this, bit](bool on) { s.show = on ? s.show | bit : s.show & ~bit; });
  }
  pageGrid->addLayout(flags, 0, 0);
  auto* buttons = new QHBoxLayout;
  button(this, buttons, controlText(220, 1043), [this] { editHead(); });
  button(this, buttons, controlText(220, 1044), [this] { editTail(); });
  pageGrid->addLayout(buttons, 0, 1);
  lay->addStretch();
  // The content bits follow their boxes as clicked; the place of the user text is exchanged.
  udShow_ = s.udShow == 1 ? 1 : s.udShow == 0 ? 0 : -1;
  exchange({Field::radio({Control::UserTextAtTop, Control::UserTextAtEnd}, udShow_)});
  return updateData(false);
}

void CReportPage1::editHead() {
  CTextInputDlg dlg(fromUtf8(plat::str(62222)), fromUtf8(plat::str(62224)), this);
  dlg.text = fromGbk(s.head);
  if (dlg.doModal() == IDOK) s.head = toGbk(dlg.text);
}

void CReportPage1::editTail() {
  CTextInputDlg dlg(fromUtf8(plat::str(62223)), fromUtf8(plat::str(62225)), this);
  dlg.text = fromGbk(s.tail);
  if (dlg.doModal() == IDOK) s.tail = toGbk(dlg.text);
}

void CReportPage1::editUserText() {
  CUserDefineDlg dlg(this);
  dlg.SetCaption(fromUtf8(plat::str(62529)));
  dlg.SetText(s.userDefine);
  if (dlg.doModal() == IDOK) s.userDefine = dlg.GetText();
}

bool CReportPage1::onApply() {
  if (top_) {
    if (!updateData(true)) return false;
    if (udShow_ >= 0) s.udShow = std::uint32_t(udShow_);
  }
  if (!SaveSettings()) msgBox(qtext("report.settings_failed"), MB_OK | MB_ICONERROR);
  return true;
}

// --- 221 ---------------------------------------------------------------------------------------

CReportPage2::CReportPage2() : PropertyPage(221) { setCaption(qtext("dlg.221")); }

bool CReportPage2::onInitDialog() {
  LoadSettings();
  auto* lay = new QVBoxLayout(this);
  QGridLayout* picture;
  group(this, lay, qtext("dlg.221.picture"), picture);
  bitBoxes(this, picture, 221, Control::Pictures, 7, 0, s.pictureShow, 2);
  if (QWidget* english = control(Control::English))
    english->hide();  // no visible control changes it
  QGridLayout* notes;
  group(this, lay, qtext("dlg.221.note"), notes);
  bitBoxes(this, notes, 221, Control::Notes, 6, 0, s.note, 3);

  QGridLayout* fonts;
  group(this, lay, qtext("dlg.221.fonts"), fonts);
  font_ = new QComboBox(this);
  headFont_ = new QComboBox(this);
  for (const char* face : {"宋体", "仿宋体", "楷体", "黑体", "System", "MS Sans Serif",
                           "Times New Roman", "Courier New", "Fixedsys"})
    font_->addItem(QString::fromUtf8(face));
  for (const char* face : {"宋体", "仿宋体", "楷体", "黑体", "MS Sans Serif", "Times New Roman",
                           "Courier New", "Fixedsys", "System"})
    headFont_->addItem(QString::fromUtf8(face));
  font_->setCurrentIndex(selectString(font_, -1, fromGbk(s.font)));
  headFont_->setCurrentIndex(selectString(headFont_, -1, fromGbk(s.pageHeadFont)));
  bodySize_ = new QSpinBox(this);
  headSize_ = new QSpinBox(this);
  bodySize_->setRange(kBodySizeMin, kBodySizeMax);
  headSize_->setRange(kHeadSizeMin, kHeadSizeMax);
  fonts->addWidget(new QLabel(qtext("dlg.221.1365"), this), 0, 0);
  fonts->addWidget(font_, 0, 1);
  fonts->addWidget(bodySize_, 0, 2);
  fonts->addWidget(new QLabel(qtext("dlg.221.1366"), this), 1, 0);
  fonts->addWidget(headFont_, 1, 1);
  fonts->addWidget(headSize_, 1, 2);
  addControl(Control::Font, font_);
  addControl(Control::HeadFont, headFont_);
  addControl(Control::BodySize, bodySize_);
  addControl(Control::HeadSize, headSize_);
  lay->addStretch();
  // The faces are matched by prefix and kept when no item fits, so they stay outside the table.
  bodySizeValue_ = s.bodySize();
  headSizeValue_ = s.pageHeadSize();
  exchange({{Control::BodySize, bodySizeValue_, kBodySizeMin, kBodySizeMax},
            {Control::HeadSize, headSizeValue_, kHeadSizeMin, kHeadSizeMax}});
  return updateData(false);
}

bool CReportPage2::onApply() {
  // A stored face no item starts with leaves the combo empty; the face is kept then.
  if (font_->currentIndex() >= 0) s.font = toGbk(font_->currentText());
  if (headFont_->currentIndex() >= 0) s.pageHeadFont = toGbk(headFont_->currentText());
  if (!updateData(true)) return false;
  // Both sizes are held to their ranges, so neither can spill into the other's byte.
  s.fontSize = (s.fontSize & ~0xFFFFu) | (std::uint32_t(headSizeValue_) << 8) |
               std::uint32_t(bodySizeValue_);
  if (!SaveSettings()) msgBox(qtext("report.settings_failed"), MB_OK | MB_ICONERROR);
  return true;
}

// --- 401 ---------------------------------------------------------------------------------------

CReportPage3::CReportPage3() : PropertyPage(401) { setCaption(qtext("dlg.401")); }

bool CReportPage3::onInitDialog() {
  LoadSettings();
  auto* lay = new QVBoxLayout(this);
  QGridLayout* ar;
  group(this, lay, qtext("dlg.401.ar"), ar);
  bitBoxes(this, ar, 401, Control::Results, 8, 0, s.arShow, 4, false);
  QGridLayout* pf;
  group(this, lay, qtext("dlg.401.pf"), pf);
  bitBoxes(this, pf, 401, Control::Performance, 6, 0, s.pfShow, 3, false);
  QGridLayout* info;
  group(this, lay, qtext("dlg.401.info"), info);
  bitBoxes(this, info, 401, Control::Info, 2, 0, s.infoShow, 2, false);
  lay->addStretch();
  return true;
}

bool CReportPage3::onApply() {
  // Each mask is rebuilt from its boxes: bits without a box are dropped.
  auto maskOf = [this](Control first, int count) {
    std::uint32_t m = 0;
    for (int i = 0; i < count; ++i)
      if (check(nth(first, i)) == 1) m |= 1u << i;
    return m;
  };
  s.arShow = maskOf(Control::Results, 8);
  s.pfShow = maskOf(Control::Performance, 6);
  s.infoShow = maskOf(Control::Info, 2);
  if (!SaveSettings()) msgBox(qtext("report.settings_failed"), MB_OK | MB_ICONERROR);
  return true;
}

// --- Sheet -------------------------------------------------------------------------------------

CReportSheet::CReportSheet(const QString& caption, QWidget* parent, int firstPage)
    : CMyPropertySheet(caption, parent, firstPage) {
  AddPages();
}

CReportSheet::CReportSheet(std::uint32_t captionId, QWidget* parent, int firstPage)
    : CMyPropertySheet(captionId, parent, firstPage) {
  AddPages();
}

void CReportSheet::AddPages() {
  addPage(&page1_);
  addPage(&page2_);
  addPage(&page3_);
}

}  // namespace kv
