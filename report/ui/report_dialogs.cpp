/*
 * Defines the modal dialogs around reports: text entry, header and footer, an existing report,
 * output folders, and rich text with RTF load and save. Each describes its controls as a form
 * bound to members. Where stored values differ from the shown ones, onInitDialog converts them
 * before calling the base class, and onOK converts them back once updateData(true) has succeeded.
 */
#include "report/ui/report_dialogs.h"

#include "plat/core/files.h"
#include "plat/core/strings.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/rtf.h"
#include "plat/ui/text.h"

using namespace plat::ui;

namespace kv {

namespace {

// Stored texts are GBK with CR LF line ends, while the text boxes get a QString with bare line
// feeds; crlfText is the way back.
QString multiLineText(const plat::gbk& crlf) { return fromGbk(plat::fromCrLf(crlf)); }
plat::gbk crlfText(const QString& s) { return plat::toCrLf(toGbk(s)); }

// A text the caller gave, or the template's.
Text givenOr(const QString& given, Text own) {
  // An empty string means the caller gave none, so a caption or label cannot be blanked this way.
  return given.isEmpty() ? std::move(own) : Text::literal(given);
}

}  // namespace

// --- 222 -------------------------------------------------------------------------------------

CTextInputDlg::CTextInputDlg(const QString& caption, const QString& label, QWidget* parent)
    : Dialog(parent), caption_(caption), label_(label) {}

FormDescription CTextInputDlg::describe() {
  return {
      .dialog = 222,
      .caption = givenOr(caption_, Text::own()),
      .rows =
          {ctl::edit(Control::Text).label(Control::Label, givenOr(label_, Text::own())).bind(text)},
      .buttons = ctl::okCancel(),
      .size = QSize(360, 100)};
}

// --- 366 -------------------------------------------------------------------------------------

CUserDefineDlg::CUserDefineDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CUserDefineDlg::describe() {
  return {.dialog = 366,
          .caption = Text::literal(caption_),
          .rows = {ctl::textBox(Control::Text).bind(body_)},
          .buttons = ctl::okCancel(),
          .size = QSize(420, 260)};
}

bool CUserDefineDlg::onInitDialog() {
  body_ = multiLineText(text_);
  return Dialog::onInitDialog();
}

void CUserDefineDlg::onOK() {
  // When updateData(true) fails, the dialog stays open and text_ keeps its old value.
  if (!updateData(true)) return;
  text_ = crlfText(body_);
  endDialog(IDOK);
}

// --- 251 -------------------------------------------------------------------------------------

CHeadFootDlg::CHeadFootDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CHeadFootDlg::describe() {
  // The bits follow the boxes as they are clicked, not only on OK.
  return {
      .dialog = 251,
      .caption = Text::own(),
      .rows = {ctl::check(Control::ShowHead).bind(showHead_).onClick([this] { clickShowHead(); }),
               ctl::button(Control::EditHead).beside().onClick([this] { editHead(); }),
               ctl::check(Control::ShowFoot).bind(showFoot_).onClick([this] { clickShowFoot(); }),
               ctl::button(Control::EditFoot).beside().onClick([this] { editFoot(); })},
      .buttons = ctl::okCancel()};
}

// Changes only the bits 0x200 (header) and 0x400 (footer) and keeps the rest of flags_: 0x601 with
// head false and foot true becomes 0x401. BuildDefaultReport tests the same two bits in the
// settings' show value.
void CHeadFootDlg::SetShowFlags(bool head, bool foot) {
  flags_ = head ? flags_ | 0x200 : flags_ & ~0x200;
  flags_ = foot ? flags_ | 0x400 : flags_ & ~0x400;
}

bool CHeadFootDlg::onInitDialog() {
  showHead_ = (flags_ & 0x200) ? 1 : 0;
  showFoot_ = (flags_ & 0x400) ? 1 : 0;
  return Dialog::onInitDialog();
}

// Reads the box on screen, because the bound showHead_ may still hold the value from before the
// click; the footer's state is passed through unchanged.
void CHeadFootDlg::clickShowHead() { SetShowFlags(check(Control::ShowHead) != 0, IsFootShown()); }

void CHeadFootDlg::clickShowFoot() { SetShowFlags(IsHeadShown(), check(Control::ShowFoot) != 0); }

void CHeadFootDlg::onOK() {
  if (!updateData(true)) return;
  // Sets both bits again from the bound values, so the result matches the boxes whether or not
  // they were clicked.
  SetShowFlags(showHead_ != 0, showFoot_ != 0);
  endDialog(IDOK);
}

void CHeadFootDlg::editHead() {
  CTextInputDlg dlg(fromUtf8(plat::str(62222)), fromUtf8(plat::str(62224)), this);
  dlg.text = fromGbk(head_);
  // Cancelling the input leaves head_ alone; its OK changes head_ at once, without waiting for OK
  // in this dialog.
  if (dlg.doModal() == IDOK) head_ = toGbk(dlg.text);
}

void CHeadFootDlg::editFoot() {
  CTextInputDlg dlg(fromUtf8(plat::str(62223)), fromUtf8(plat::str(62225)), this);
  dlg.text = fromGbk(foot_);
  if (dlg.doModal() == IDOK) foot_ = toGbk(dlg.text);
}

// --- 269 -------------------------------------------------------------------------------------

CRptExistDlg::CRptExistDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CRptExistDlg::describe() {
  // Replace (1), save as (3), cancel (2).
  return {.dialog = kDialogId,
          .caption = Text::id(57344),
          .rows = {ctl::label(Control::Message).text(Text::none()).wrap().bind(message_)},
          .buttons = {ctl::ok().text(Text::own()),
                      ctl::button(Control::SaveAs).onClick([this] { saveAs(); }),
                      ctl::cancel().text(Text::own())}};
}

bool CRptExistDlg::onInitDialog() {
  // The message text from the dialog's template has a placeholder that arg fills with the path.
  // The label is declared with Text::none, so it shows this composed text instead of the raw
  // template.
  message_ = dialogText(kDialogId, Control::Message).arg(path_);
  return Dialog::onInitDialog();
}

void CRptExistDlg::saveAs() {
  // The later save replaces the chosen file; it is not deleted here.
  const auto chosen = fileDialog(FileDialogMode::Save, fromUtf8(plat::str(62367)), "rpt", {}, {},
                                 FileDialogFlags::OverwritePrompt);
  // Cancelling the file dialog, or picking the very path being asked about, returns to the
  // question instead of ending it.
  if (chosen.empty() || chosen.front() == path_) return;
  // Set before the dialog ends: askExistingReport reads the new path through GetPath, and
  // makeReport then builds the report under it.
  path_ = chosen.front();
  endDialog(kSaveAs);
}

// --- 404 -------------------------------------------------------------------------------------

COutputParamDlg::COutputParamDlg(QWidget* parent) : Dialog(parent) {}

FormDescription COutputParamDlg::describe() {
  const Text browse = Text::literal(QStringLiteral("..."));
  return {.dialog = 404,
          .caption = Text::own(),
          .rows = {ctl::edit(Control::ResultFolder).label("result").bind(result_),
                   ctl::button(Control::BrowseResult).beside().text(browse).onClick([this] {
                     browseResult();
                   }),
                   ctl::edit(Control::PdfFolder).label("pdf").bind(pdf_),
                   ctl::button(Control::BrowsePdf).beside().text(browse).onClick([this] {
                     browsePdf();
                   }),
                   ctl::check(Control::AutoOutput).bar().bind(autoOutput_)},
          .buttons = ctl::okCancel(),
          .size = QSize(460, 150)};
}

bool COutputParamDlg::onInitDialog() {
  // flags_ counts as yes or no: a nonzero value ticks the box, and onOK stores exactly 1 or 0.
  autoOutput_ = flags_ != 0 ? 1 : 0;
  return Dialog::onInitDialog();
}

void COutputParamDlg::browseResult() {
  // Takes over what was typed in both boxes first, so the members match the screen even when the
  // folder choice is cancelled.
  result_ = text(Control::ResultFolder);
  pdf_ = text(Control::PdfFolder);
  const QString folder = BrowseForFolder(this, fromUtf8(plat::str(62881)));
  if (folder.isEmpty()) return;
  result_ = folder;
  setText(Control::ResultFolder, result_);
}

void COutputParamDlg::browsePdf() {
  result_ = text(Control::ResultFolder);
  pdf_ = text(Control::PdfFolder);
  const QString folder = BrowseForFolder(this, fromUtf8(plat::str(62882)));
  if (folder.isEmpty()) return;
  pdf_ = folder;
  setText(Control::PdfFolder, pdf_);
}

void COutputParamDlg::onOK() {
  if (!updateData(true)) return;
  flags_ = autoOutput_ ? 1 : 0;
  endDialog(IDOK);
}

// --- 249 -------------------------------------------------------------------------------------

CExpIntroDlg::CExpIntroDlg(QWidget* parent) : Dialog(parent) {}

// Load and Save work on the box while the dialog stays open. text_ is written back in onOK, so
// Cancel after a load leaves it as it was.
FormDescription CExpIntroDlg::describe() {
  return {
      .dialog = 249,
      .caption = Text::own(),
      .rows = {ctl::richText(Control::Text).bind(body_)},
      .buttons = {ctl::ok(), ctl::button(Control::Load).onClick([this] {
                    const auto chosen = fileDialog(FileDialogMode::Open, fromUtf8(plat::str(62317)),
                                                   "rtf", {}, {}, FileDialogFlags::MustExist);
                    if (!chosen.empty()) loadRtf(chosen.front());
                  }),
                  ctl::button(Control::Save).onClick([this] {
                    const auto chosen = fileDialog(FileDialogMode::Save, fromUtf8(plat::str(62317)),
                                                   "rtf", {}, {}, FileDialogFlags::OverwritePrompt);
                    if (!chosen.empty() && !chosen.front().isEmpty()) saveRtf(chosen.front());
                  }),
                  ctl::cancel()},
      .size = QSize(480, 320)};
}

bool CExpIntroDlg::onInitDialog() {
  body_ = multiLineText(text_);
  return Dialog::onInitDialog();
}

bool CExpIntroDlg::saveRtf(const QString& path) {
  auto* box = controlAs<RichTextBox>(Control::Text);
  if (!box) return false;  // not shown yet
  // The RTF comes from the box on screen, not from body_, so edits made since the dialog opened
  // are included.
  if (!plat::fs::writeFileAtomic(path.toStdString(), box->rtf())) {
    msgBox(qtext("report.rtf_write_failed").arg(path), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool CExpIntroDlg::loadRtf(const QString& path) {
  auto* box = controlAs<RichTextBox>(Control::Text);
  if (!box) return false;  // not shown yet
  // Our own text-only reader: pictures and embedded objects are skipped, big files refused.
  const auto bytes = plat::fs::readFile(path.toStdString(), kRtfLimit + 1);
  // A file that cannot be read and one whose content setRtf turns down end in the same message.
  if (!bytes || !box->setRtf(*bytes)) {
    msgBox(qtext("report.rtf_read_failed").arg(path), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void CExpIntroDlg::onOK() {
  if (!updateData(true)) return;
  text_ = crlfText(body_);
  endDialog(IDOK);
}

}  // namespace kv
