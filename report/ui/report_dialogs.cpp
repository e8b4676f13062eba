#include "report/ui/report_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plat/core/files.h"
#include "plat/core/strings.h"
#include "plat/ui/common_dialogs.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/message_box.h"
#include "plat/ui/rtf.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"

using namespace plat::ui;

namespace kv {

namespace {

QString multiLineText(const plat::gbk& crlf) { return fromGbk(plat::fromCrLf(crlf)); }
plat::gbk crlfText(const QString& s) { return plat::toCrLf(toGbk(s)); }

QPushButton* button(QWidget* parent, QLayout* lay, const QString& text,
                    std::function<void()> onClick) {
  auto* b = new QPushButton(text, parent);
  b->setAutoDefault(false);
  lay->addWidget(b);
  QObject::connect(b, &QPushButton::clicked, parent, std::move(onClick));
  return b;
}

// OK and Cancel at the bottom of a dialog.
void okCancel(Dialog* d, QBoxLayout* lay, const QString& ok, const QString& cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* okButton = button(d, row, ok, [d] { static_cast<QDialog*>(d)->accept(); });
  okButton->setDefault(true);
  button(d, row, cancel, [d] { static_cast<QDialog*>(d)->reject(); });
  lay->addLayout(row);
}

}  // namespace

// --- 222 -------------------------------------------------------------------------------------

CTextInputDlg::CTextInputDlg(const QString& caption, const QString& label, QWidget* parent)
    : Dialog(parent) {
  setWindowTitle(caption.isEmpty() ? qtext("dlg.222") : caption);
  auto* lay = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* l = new QLabel(label.isEmpty() ? qtext("dlg.222.1063") : label, this);
  edit_ = new QLineEdit(this);
  row->addWidget(l);
  row->addWidget(edit_, 1);
  lay->addLayout(row);
  addControl(Control::Label, l);
  addControl(Control::Text, edit_);
  exchange({{Control::Text, text}});
  okCancel(this, lay, buttonText(QDialogButtonBox::Ok), buttonText(QDialogButtonBox::Cancel));
  resize(360, 100);
}

// --- 366 -------------------------------------------------------------------------------------

CUserDefineDlg::CUserDefineDlg(QWidget* parent) : Dialog(parent) {
  auto* lay = new QVBoxLayout(this);
  edit_ = new QPlainTextEdit(this);
  lay->addWidget(edit_);
  addControl(Control::Text, edit_);
  exchange({{Control::Text, body_}});
  okCancel(this, lay, buttonText(QDialogButtonBox::Ok), buttonText(QDialogButtonBox::Cancel));
  resize(420, 260);
}

bool CUserDefineDlg::onInitDialog() {
  setWindowTitle(caption_);
  body_ = multiLineText(text_);
  return Dialog::onInitDialog();
}

void CUserDefineDlg::onOK() {
  if (!updateData(true)) return;
  text_ = crlfText(body_);
  endDialog(IDOK);
}

// --- 251 -------------------------------------------------------------------------------------

CHeadFootDlg::CHeadFootDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(qtext("dlg.251"));
  auto* lay = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  head_box_ = new QCheckBox(qtext("dlg.251.1361"), this);
  foot_box_ = new QCheckBox(qtext("dlg.251.1362"), this);
  grid->addWidget(head_box_, 0, 0);
  grid->addWidget(foot_box_, 1, 0);
  auto* headButton = new QPushButton(qtext("dlg.251.1043"), this);
  auto* footButton = new QPushButton(qtext("dlg.251.1044"), this);
  headButton->setAutoDefault(false);
  footButton->setAutoDefault(false);
  grid->addWidget(headButton, 0, 1);
  grid->addWidget(footButton, 1, 1);
  lay->addLayout(grid);
  addControl(Control::ShowHead, head_box_);
  addControl(Control::ShowFoot, foot_box_);
  exchange(
      {Field::check(Control::ShowHead, showHead_), Field::check(Control::ShowFoot, showFoot_)});
  // The bits follow the boxes as they are clicked, not only on OK.
  connect(head_box_, &QCheckBox::clicked, this, [this] { clickShowHead(); });
  connect(foot_box_, &QCheckBox::clicked, this, [this] { clickShowFoot(); });
  connect(headButton, &QPushButton::clicked, this, [this] { editHead(); });
  connect(footButton, &QPushButton::clicked, this, [this] { editFoot(); });
  okCancel(this, lay, buttonText(QDialogButtonBox::Ok), buttonText(QDialogButtonBox::Cancel));
}

void CHeadFootDlg::SetShowFlags(bool head, bool foot) {
  flags_ = head ? flags_ | 0x200 : flags_ & ~0x200;
  flags_ = foot ? flags_ | 0x400 : flags_ & ~0x400;
}

bool CHeadFootDlg::onInitDialog() {
  showHead_ = (flags_ & 0x200) ? 1 : 0;
  showFoot_ = (flags_ & 0x400) ? 1 : 0;
  return Dialog::onInitDialog();
}

void CHeadFootDlg::clickShowHead() { SetShowFlags(check(Control::ShowHead) != 0, IsFootShown()); }

void CHeadFootDlg::clickShowFoot() { SetShowFlags(IsHeadShown(), check(Control::ShowFoot) != 0); }

void CHeadFootDlg::onOK() {
  if (!updateData(true)) return;
  SetShowFlags(showHead_ != 0, showFoot_ != 0);
  endDialog(IDOK);
}

void CHeadFootDlg::editHead() {
  CTextInputDlg dlg(fromUtf8(plat::str(62222)), fromUtf8(plat::str(62224)), this);
  dlg.text = fromGbk(head_);
  if (dlg.doModal() == IDOK) head_ = toGbk(dlg.text);
}

void CHeadFootDlg::editFoot() {
  CTextInputDlg dlg(fromUtf8(plat::str(62223)), fromUtf8(plat::str(62225)), this);
  dlg.text = fromGbk(foot_);
  if (dlg.doModal() == IDOK) foot_ = toGbk(dlg.text);
}

// --- 269 -------------------------------------------------------------------------------------

CRptExistDlg::CRptExistDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(fromUtf8(plat::str(57344)));
  auto* lay = new QVBoxLayout(this);
  label_ = new QLabel(this);
  label_->setWordWrap(true);
  lay->addWidget(label_);
  addControl(Control::Message, label_);
  exchange({{Control::Message, message_}});
  auto* row = new QHBoxLayout;
  row->addStretch();
  button(this, row, qtext("dlg.269.1"), [this] { endDialog(IDOK); })->setDefault(true);
  button(this, row, qtext("dlg.269.3"), [this] { saveAs(); });
  button(this, row, qtext("dlg.269.2"), [this] { endDialog(IDCANCEL); });
  lay->addLayout(row);
}

bool CRptExistDlg::onInitDialog() {
  message_ = qtext("dlg.269.1137").arg(path_);
  return Dialog::onInitDialog();
}

void CRptExistDlg::saveAs() {
  // The later save replaces the chosen file; it is not deleted here.
  const auto chosen = fileDialog(FileDialogMode::Save, fromUtf8(plat::str(62367)), "rpt", {}, {},
                                 FileDialogFlags::OverwritePrompt);
  if (chosen.empty() || chosen.front() == path_) return;
  path_ = chosen.front();
  endDialog(kSaveAs);
}

// --- 404 -------------------------------------------------------------------------------------

COutputParamDlg::COutputParamDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(qtext("dlg.404"));
  auto* lay = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  resultEdit_ = new QLineEdit(this);
  pdfEdit_ = new QLineEdit(this);
  grid->addWidget(new QLabel(qtext("dlg.404.result"), this), 0, 0);
  grid->addWidget(resultEdit_, 0, 1);
  grid->addWidget(new QLabel(qtext("dlg.404.pdf"), this), 1, 0);
  grid->addWidget(pdfEdit_, 1, 1);
  auto* b1 = new QPushButton(QStringLiteral("..."), this);
  auto* b2 = new QPushButton(QStringLiteral("..."), this);
  b1->setAutoDefault(false);
  b2->setAutoDefault(false);
  grid->addWidget(b1, 0, 2);
  grid->addWidget(b2, 1, 2);
  connect(b1, &QPushButton::clicked, this, [this] { browseResult(); });
  connect(b2, &QPushButton::clicked, this, [this] { browsePdf(); });
  lay->addLayout(grid);
  auto_ = new QCheckBox(qtext("dlg.404.2275"), this);
  lay->addWidget(auto_);
  addControl(Control::ResultFolder, resultEdit_);
  addControl(Control::PdfFolder, pdfEdit_);
  addControl(Control::AutoOutput, auto_);
  exchange({{Control::ResultFolder, result_},
            {Control::PdfFolder, pdf_},
            Field::check(Control::AutoOutput, autoOutput_)});
  okCancel(this, lay, buttonText(QDialogButtonBox::Ok), buttonText(QDialogButtonBox::Cancel));
  resize(460, 150);
}

bool COutputParamDlg::onInitDialog() {
  autoOutput_ = flags_ != 0 ? 1 : 0;
  return Dialog::onInitDialog();
}

void COutputParamDlg::browseResult() {
  result_ = resultEdit_->text();
  pdf_ = pdfEdit_->text();
  const QString folder = BrowseForFolder(this, fromUtf8(plat::str(62881)));
  if (folder.isEmpty()) return;
  result_ = folder;
  resultEdit_->setText(result_);
}

void COutputParamDlg::browsePdf() {
  result_ = resultEdit_->text();
  pdf_ = pdfEdit_->text();
  const QString folder = BrowseForFolder(this, fromUtf8(plat::str(62882)));
  if (folder.isEmpty()) return;
  pdf_ = folder;
  pdfEdit_->setText(pdf_);
}

void COutputParamDlg::onOK() {
  if (!updateData(true)) return;
  flags_ = autoOutput_ ? 1 : 0;
  endDialog(IDOK);
}

// --- 249 -------------------------------------------------------------------------------------

CExpIntroDlg::CExpIntroDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle(qtext("dlg.249"));
  auto* lay = new QVBoxLayout(this);
  edit_ = new RichTextBox(this);
  lay->addWidget(edit_);
  addControl(Control::Text, edit_);
  exchange({{Control::Text, body_}});
  auto* row = new QHBoxLayout;
  row->addStretch();
  button(this, row, buttonText(QDialogButtonBox::Ok), [this] { accept(); })->setDefault(true);
  button(this, row, qtext("dlg.249.3"), [this] {
    const auto chosen = fileDialog(FileDialogMode::Open, fromUtf8(plat::str(62317)), "rtf", {}, {},
                                   FileDialogFlags::MustExist);
    if (!chosen.empty()) loadRtf(chosen.front());
  });
  button(this, row, qtext("dlg.249.32792"), [this] {
    const auto chosen = fileDialog(FileDialogMode::Save, fromUtf8(plat::str(62317)), "rtf", {}, {},
                                   FileDialogFlags::OverwritePrompt);
    if (!chosen.empty() && !chosen.front().isEmpty()) saveRtf(chosen.front());
  });
  button(this, row, buttonText(QDialogButtonBox::Cancel), [this] { reject(); });
  lay->addLayout(row);
  resize(480, 320);
}

bool CExpIntroDlg::onInitDialog() {
  body_ = multiLineText(text_);
  return Dialog::onInitDialog();
}

bool CExpIntroDlg::saveRtf(const QString& path) {
  if (!plat::fs::writeFileAtomic(path.toStdString(), edit_->rtf())) {
    msgBox(qtext("report.rtf_write_failed").arg(path), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool CExpIntroDlg::loadRtf(const QString& path) {
  // Our own text-only reader: pictures and embedded objects are skipped, big files refused.
  const auto bytes = plat::fs::readFile(path.toStdString(), kRtfLimit + 1);
  if (!bytes || !edit_->setRtf(*bytes)) {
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
