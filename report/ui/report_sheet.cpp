/*
 * Builds the three pages of the report settings sheet and moves values between their controls and
 * the stored settings. Each page holds its own copy of the settings in s and loads and saves just
 * its part of them. The route is the same on the three pages: describe() ties controls to members,
 * onInitDialog() loads s before updateData(false) fills the controls, and onApply() brings the
 * controls back into s before saving. The user text and the header and footer texts bypass the
 * exchange: small dialogs change them in s, and they reach the store with the next onApply().
 */
#include "report/ui/report_sheet.h"

#include <QComboBox>

#include "plat/core/strings.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "report/ui/report_dialogs.h"

using namespace plat::ui;

namespace kv {

namespace {

// Relies on the controls of a run having consecutive numbers in the enum: nth(Blocks, 8) on the
// first page is 1058 + 8 = 1066, a number the enum itself does not list.
template <typename Control>
Control nth(Control first, int i) {
  return Control(static_cast<int>(first) + i);
}

// Check boxes `first`..`first + count - 1` in a group, each standing for bit (i + firstBit) of
// `mask`.
template <typename Control>
void bitBoxes(FormDescription& d, Control group, Control first, int count, int firstBit,
              std::uint32_t& mask) {
  // The mask is bound by reference, so it has to outlive the form; the callers pass members of
  // their own s. With firstBit 13 and count 1 the single box stands for 1 << 13 = 0x2000.
  for (int i = 0; i < count; ++i)
    d.rows.push_back(ctl::check(nth(first, i)).in(group).bindBit(mask, 1u << (firstBit + i)));
}

}  // namespace

// --- 220 ---------------------------------------------------------------------------------------

CReportPage1::CReportPage1() : PropertyPage(220) {}

FormDescription CReportPage1::describe() {
  using C = Control;
  FormDescription d{.dialog = 220, .rows = {ctl::group(C::ContentsGroup).columns(3)}};
  // The nine boxes take 1058 to 1066, right up to ShowUserText at 1067, so a longer run would
  // collide with it.
  bitBoxes(d, C::ContentsGroup, C::Blocks, 9, 0, s.show);  // the blocks, bits 0..8
  // The calibration curve (bit 13); the hidden gas-value box (bit 11) keeps what is stored.
  bitBoxes(d, C::ContentsGroup, C::CalibrationCurve, 1, 13, s.show);
  d.rows.push_back(ctl::group(C::UserTextGroup).columns(4));
  // One box on bit 12, 0x1000, of the same mask as the blocks. ShowHead and ShowFoot below use
  // bits 9 and 10 of it, between the blocks and this box.
  bitBoxes(d, C::UserTextGroup, C::ShowUserText, 1, 12, s.show);
  d.rows.insert(
      d.rows.end(),
      {ctl::radio(C::UserTextAtTop)
           .in(C::UserTextGroup)
           .bindRadio({C::UserTextAtTop, C::UserTextAtEnd}, udShow_),
       ctl::radio(C::UserTextAtEnd).in(C::UserTextGroup),
       ctl::button(C::EditUserText).in(C::UserTextGroup).onClick([this] { editUserText(); }),
       ctl::group(C::PageGroup).columns(4),
       ctl::check(C::ShowHead).in(C::PageGroup).bindBit(s.show, 0x200),
       ctl::check(C::ShowFoot).in(C::PageGroup).bindBit(s.show, 0x400),
       ctl::button(C::EditHead).in(C::PageGroup).onClick([this] { editHead(); }),
       ctl::button(C::EditTail).in(C::PageGroup).onClick([this] { editTail(); })});
  return d;
}

bool CReportPage1::onInitDialog() {
  // Must come first: udShow_ is worked out from the loaded value, and updateData(false) then shows
  // both it and the bits of s.show.
  LoadSettings();
  // The place of the user text: another stored value selects neither button and stays.
  udShow_ = s.udShow == 1 ? 1 : s.udShow == 0 ? 0 : -1;
  return updateData(false);
}

void CReportPage1::editHead() {
  CTextInputDlg dlg(fromUtf8(plat::str(62222)), fromUtf8(plat::str(62224)), this);
  // The dialog works on its own copy of the text, so anything but IDOK leaves s.head alone. An
  // accepted text is converted back to GBK and waits in s until onApply() saves it.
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
  // The text is passed on as stored, in GBK, with no conversion here; the dialog takes and returns
  // it with CR LF line ends.
  dlg.SetText(s.userDefine);
  if (dlg.doModal() == IDOK) s.userDefine = dlg.GetText();
}

bool CReportPage1::onApply() {
  // Without created controls there is nothing to read back, so s is saved as it stands. With them,
  // values that updateData(true) turns down stop the apply before anything is saved.
  if (created()) {
    if (!updateData(true)) return false;
    // udShow_ is -1 when the stored value was neither 0 nor 1 and no button was chosen since.
    // Skipping it keeps that stored value; the cast would turn -1 into 0xFFFFFFFF.
    if (udShow_ >= 0) s.udShow = std::uint32_t(udShow_);
  }
  // A failed save is reported, yet the page still returns true; false is kept for values the
  // exchange turns down.
  if (!SaveSettings()) msgBox(qtext("report.settings_failed"), MB_OK | MB_ICONERROR);
  return true;
}

// --- 221 ---------------------------------------------------------------------------------------

CReportPage2::CReportPage2() : PropertyPage(221) {}

FormDescription CReportPage2::describe() {
  using C = Control;
  FormDescription d{.dialog = 221,
                    .rows = {ctl::group(C::PictureGroup).text("picture").columns(2)}};
  // The run covers 1058 to 1064 for bits 0 to 6. Its sixth box, 1058 + 5 = 1063, is the control
  // also listed as English, which onInitDialog() hides; it stays bound to bit 5.
  bitBoxes(d, C::PictureGroup, C::Pictures, 7, 0, s.pictureShow);
  d.rows.push_back(ctl::group(C::NoteGroup).text("note").columns(3));
  // Six boxes from 1052 end at 1057, directly before Pictures at 1058, so this run has no room to
  // grow.
  bitBoxes(d, C::NoteGroup, C::Notes, 6, 0, s.note);
  QStringList faces, headFaces;
  for (const char* face : {"宋体", "仿宋体", "楷体", "黑体", "System", "MS Sans Serif",
                           "Times New Roman", "Courier New", "Fixedsys"})
    faces << QString::fromUtf8(face);
  for (const char* face : {"宋体", "仿宋体", "楷体", "黑体", "MS Sans Serif", "Times New Roman",
                           "Courier New", "Fixedsys", "System"})
    headFaces << QString::fromUtf8(face);
  // The faces are matched by prefix and kept when no item fits, so they stay outside the data
  // exchange.
  d.rows.insert(d.rows.end(), {ctl::group(C::FontGroup).text("fonts"),
                               ctl::combo(C::Font).in(C::FontGroup).label().items(faces),
                               ctl::spin(C::BodySize)
                                   .in(C::FontGroup)
                                   .beside()
                                   .bind(bodySizeValue_, kBodySizeMin, kBodySizeMax),
                               ctl::combo(C::HeadFont).in(C::FontGroup).label().items(headFaces),
                               ctl::spin(C::HeadSize)
                                   .in(C::FontGroup)
                                   .beside()
                                   .bind(headSizeValue_, kHeadSizeMin, kHeadSizeMax)});
  return d;
}

bool CReportPage2::onInitDialog() {
  LoadSettings();
  showControl(Control::English, false);  // no visible control changes it
  auto* font = controlAs<QComboBox>(Control::Font);
  auto* headFont = controlAs<QComboBox>(Control::HeadFont);
  // The search begins at the first item. When nothing fits, the combo is left without a selection,
  // which onApply() takes as the sign to keep the stored face.
  font->setCurrentIndex(selectString(font, -1, fromGbk(s.font)));
  headFont->setCurrentIndex(selectString(headFont, -1, fromGbk(s.pageHeadFont)));
  // The spin boxes are bound to these two members and not to s, because both sizes share
  // s.fontSize; they have to be set before updateData(false).
  bodySizeValue_ = s.bodySize();
  headSizeValue_ = s.pageHeadSize();
  return updateData(false);
}

// Reads the combos directly with no created() test, so it needs a page whose controls exist. The
// sizes are packed into the low 16 bits of s.fontSize: a body size of 10 and a page head size of
// 12 give 12 << 8 | 10 = 0x0C0A, and the upper 16 bits stay as stored.
bool CReportPage2::onApply() {
  // A stored face no item starts with leaves the combo empty; the face is kept then.
  for (auto [id, face] :
       {std::pair{Control::Font, &s.font}, std::pair{Control::HeadFont, &s.pageHeadFont}})
    if (controlAs<QComboBox>(id)->currentIndex() >= 0) *face = toGbk(text(id));
  // Has to run before the packing below, since it brings the spin values into bodySizeValue_ and
  // headSizeValue_.
  if (!updateData(true)) return false;
  // Both sizes are held to their ranges, so neither can spill into the other's byte.
  s.fontSize = (s.fontSize & ~0xFFFFu) | (std::uint32_t(headSizeValue_) << 8) |
               std::uint32_t(bodySizeValue_);
  if (!SaveSettings()) msgBox(qtext("report.settings_failed"), MB_OK | MB_ICONERROR);
  return true;
}

// --- 401 ---------------------------------------------------------------------------------------

CReportPage3::CReportPage3() : PropertyPage(401) {}

FormDescription CReportPage3::describe() {
  using C = Control;
  FormDescription d{.dialog = 401, .rows = {ctl::group(C::ResultsGroup).text("ar").columns(4)}};
  // The three runs of this page adjoin: results 1058 to 1065, performance 1066 to 1071, info 1072
  // and 1073. Adding a box to one of the first two means renumbering what follows, and the counts
  // in onApply() must match those given here.
  bitBoxes(d, C::ResultsGroup, C::Results, 8, 0, s.arShow);
  d.rows.push_back(ctl::group(C::PerformanceGroup).text("pf").columns(3));
  bitBoxes(d, C::PerformanceGroup, C::Performance, 6, 0, s.pfShow);
  d.rows.push_back(ctl::group(C::InfoGroup).text("info").columns(2));
  bitBoxes(d, C::InfoGroup, C::Info, 2, 0, s.infoShow);
  return d;
}

bool CReportPage3::onInitDialog() {
  LoadSettings();
  return updateData(false);
}

bool CReportPage3::onApply() {
  // Each mask is rebuilt from its boxes: bits without a box are dropped.
  auto maskOf = [this](Control first, int count) {
    // Starts from zero and not from the stored mask. With just the first and third boxes ticked
    // the result is 1 | 4 = 5, whatever was stored before.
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

// Shared by both constructors so that the page order is the same for either kind of caption. The
// pages are members of the sheet and are handed over by address.
void CReportSheet::AddPages() {
  addPage(&page1_);
  addPage(&page2_);
  addPage(&page3_);
}

}  // namespace kv
