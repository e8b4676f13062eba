/*
 * Sets up the file dialogs for data files and the panel that previews a chromatogram beside one of
 * them. The dialog classes fill the request_ of their common base in their constructors, and
 * DoModal passes it to fileDialog. In CFileDialogEx a change of selection calls the panel's
 * OnSelChange, which has ShowPreview read the file, fill the information fields and draw the curve
 * into a label.
 */
#include "display/ui/file_dialogs.h"

#include <QFileInfo>
#include <QLineEdit>

#include "data/texts.h"
#include "display/texts.h"
#include "data/project_files.h"
#include "data/records.h"
#include "display/chrom_display.h"
#include "display/chromatogram_file.h"
#include "display/ui/draw_pic.h"
#include "plat/core/folders.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/dialog.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;
using C = ChromPreviewPanel::Control;

namespace {
constexpr int kMaxPath = 260;
}  // namespace

QString dataFolderPath() {
  return fromUtf8(plat::joinPath(plat::dataRoot(), std::string(kDataFolderName)));
}

CFileDialogBase::CFileDialogBase(FileDialogArgs a) {
  request_.mode = a.open ? FileDialogMode::Open : FileDialogMode::Save;
  request_.filters = convertFilter(a.filter);
  // The extension is passed on without its dot: ".src" and "src" both give "src".
  request_.defaultExt =
      a.defaultExt.startsWith(QLatin1Char('.')) ? a.defaultExt.mid(1) : a.defaultExt;
  request_.name = a.fileName;
  request_.flags = a.flags;
}

int CFileDialogBase::DoModal() {
  chosen_ = fileDialog(request_);
  return chosen_.empty() ? IDCANCEL : IDOK;
}

CZeloFileDialog::CZeloFileDialog(FileDialogArgs args) : CFileDialogBase(std::move(args)) {
  request_.folder = dataFolderPath();
}

// Unlike CZeloFileDialog, which sets the data folder as the request's folder, this one leaves that
// folder unset and offers the data folder on an extra button.
CUDFileDialog::CUDFileDialog(FileDialogArgs args) : CFileDialogBase(std::move(args)) {
  request_.extraButton = qtext(txt::display::dataFolder);
  request_.extraButtonFolder = dataFolderPath();
}

// ---- the preview ----

FormDescription ChromPreviewPanel::describe() {
  const auto info = [](C id) { return ctl::edit(id).label().in(C::InfoGroup).chars(24); };
  return {.dialog = 304,
          .rows = {ctl::check(C::NoPreview).onCheck([this](bool on) { OnNoPreview(on); }),
                   ctl::group(C::InfoGroup).text("info"), info(C::Project), info(C::Sample),
                   info(C::Analyst), info(C::Created), info(C::Laboratory), info(C::Submitter),
                   info(C::Description), info(C::Baseline),
                   ctl::label(C::Method).label("method").in(C::InfoGroup),
                   ctl::label(C::Adjust).label("adjust").in(C::InfoGroup),
                   ctl::group(C::PreviewGroup).text("preview"),
                   ctl::widget(C::Preview, [](QWidget* parent) {
                     auto* l = new QLabel(parent);
                     l->setMinimumSize(dluX(240), dluY(128));
                     l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                     l->setAutoFillBackground(true);
                     return l;
                   }).in(C::PreviewGroup)}};
}

ChromPreviewPanel::ChromPreviewPanel(QWidget* parent) : QWidget(parent), Form(this) {
  build(*this, describe(), this);
  // These fields are edits that only show text. The controls exist only after build, so the loop
  // must follow it.
  for (C id : {C::Project, C::Sample, C::Analyst, C::Created, C::Laboratory, C::Submitter,
               C::Description, C::Baseline})
    if (auto* e = qobject_cast<QLineEdit*>(control(id))) e->setReadOnly(true);
  previewArea()->setText(qtext(txt::display::clickToPreview));
}

QLabel* ChromPreviewPanel::previewArea() const {
  return qobject_cast<QLabel*>(control(C::Preview));
}

bool ChromPreviewPanel::hasPicture() const { return !previewArea()->pixmap().isNull(); }

// Ticking the box replaces the picture with a note. Clearing it previews selection_, the last path
// reported, so the user need not select the file again.
void ChromPreviewPanel::OnNoPreview(bool checked) {
  if (checked) {
    previewArea()->setPixmap({});
    previewArea()->setText(qtext(txt::display::previewOff));
  } else if (!selection_.isEmpty() && !QFileInfo(selection_).isDir()) {
    ShowPreview(selection_);
  }
}

void ChromPreviewPanel::OnSelChange(const QString& path) {
  // Stored before the tests below, so that a file picked while previews are off can be shown when
  // the box is cleared.
  selection_ = path;
  if (path.size() > kMaxPath || QFileInfo(path).isDir()) return;
  if (check(C::NoPreview) == 1) return;
  ShowPreview(path);
}

// Returns false and leaves the fields and the picture as they were when a test fails; nothing is
// written to the panel before LoadSrcFile has succeeded.
bool ChromPreviewPanel::ShowPreview(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  // A cut file would show the defaults of a missing record as the run's information: like a
  // file that is no chromatogram, it is not previewed.
  ChromatogramFile file;
  // max keeps a negative count from turning into a huge unsigned number. A header that announces
  // 1000 samples with 800 read is refused; more samples than announced are accepted.
  if (readChromatogramFile(toUtf8(path), file) != SrcStatus::Ok ||
      file.samples.size() < std::size_t(std::max(0, file.file.header.SampleCount)))
    return false;
  ChromDisplay d;
  AnalysisRecord r;
  if (!d.LoadSrcFile(file, &r)) return false;
  const auto field = [](const auto& f) { return fromGbk(plat::getField(f)); };
  setText(C::Project, field(r.ProjectName));
  setText(C::Sample, field(r.Sample));
  setText(C::Analyst, field(r.Analyst));
  const plat::SysTime& t = r.CreateTime;
  setText(C::Created, fromUtf8(plat::fmt("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                                         t.hour, t.minute, t.second)));
  setText(C::Laboratory, field(r.Laboratory));
  setText(C::Submitter, field(r.Submitter));
  setText(C::Description, field(r.Description));
  setText(C::Baseline, field(r.BaselineFile));
  // The index comes from the file, so it is checked against the table before use; a value outside
  // it gives an empty text.
  const int q = r.Param.QuantMethod;
  setText(C::Method, q >= 0 && q < int(std::size(txt::data::quantMethodNames))
                         ? qtext(txt::data::quantMethodNames[q])
                         : QString());
  setText(C::Adjust, field(r.Param.AdjustName));
  QLabel* area = previewArea();
  area->setPixmap(QPixmap::fromImage(CDrawPic::renderPreview(d, area->size())));
  return true;
}

// panel_ owns the panel; request_ holds a raw pointer to it and a lambda that captures this, so
// the object must stay in place while the request is in use.
CFileDialogEx::CFileDialogEx(FileDialogArgs args)
    : CFileDialogBase(std::move(args)), panel_(std::make_unique<ChromPreviewPanel>()) {
  request_.sideWidget = panel_.get();
  request_.onSelection = [this](const QString& p) { panel_->OnSelChange(p); };
  request_.extraButton = qtext(txt::display::dataFolder);
  request_.extraButtonFolder = dataFolderPath();
}

}  // namespace kv
