/*
 * Opens, checks and saves the document behind a chromatogram, overlay or arithmetic window.
 * Opening is a chain in onOpenDocument: the path must open, a ".src" must pass its check, the
 * content is read into chromatogram_ or multiFile_, and the success is logged last. Saving starts
 * in DoSave, which settles the target, has the views write it and then moves the window to the new
 * path if that differs. The flag readIncomplete_ links the two: a file read only in part sets it,
 * and a successful save clears it.
 */
#include "app/zelo_doc.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fstream>

#include "audit/audit_log.h"
#include "data/src_file.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/main_frame.h"
#include "plat/ui/message_box.h"
#include "plat/ui/messages.h"
#include "display/multi_chrom_display.h"
#include "plat/ui/progress.h"
#include "plat/ui/text.h"
#include "app/open_multi_zelo_view.h"
#include "app/templates.h"
#include "app/zelo_oper_view.h"
#include "results/ui/ana_result_view.h"
#include "app/texts.h"

using namespace plat::ui;

namespace {
constexpr plat::TextId kWrongVersion = txt::app::wrongFileVersion;  // "谱图文件版本不正确！"
constexpr plat::TextId kOpenedFile = txt::app::auditOpenFile;       // "打开文件：%s"
constexpr int kAuditOpenFile = 6;
}  // namespace

CZeloDoc::CZeloDoc() {
  commands()
      .add(
          Cmd::FileSave, [this] { DoSave(pathName(), false); },
          [this](CmdUi& ui) { ui.enable(hasSavingView()); })
      .add(
          Cmd::FileSaveAs, [this] { DoSave(pathName(), true); },
          [this](CmdUi& ui) { ui.enable(hasSavingView()); });
}

CZeloDoc::Reader& CZeloDoc::reader() {
  // One shared instance, returned by reference, so assigning to reader() changes how later
  // chromatograms are read.
  static Reader r = [](const std::string& path, kv::ChromatogramFile& out,
                       const kv::ReadProgress& progress) {
    return kv::readChromatogramFile(path, out, progress);
  };
  return r;
}

bool CZeloDoc::isSrcPath(const QString& path) {
  // Only the part after the last dot counts: "RUN.SRC" matches, while "run.src.bak" has the suffix
  // "bak" and does not.
  return QFileInfo(path).suffix().compare(QStringLiteral("src"), Qt::CaseInsensitive) == 0;
}

bool CZeloDoc::onOpenDocument(const QString& path) {
  m_strFilePath = path;
  {
    // The views read the file; here it only has to open.
    errno = 0;
    std::ifstream in(toUtf8(path), std::ios::binary);
    // On Linux a directory can open as a stream, so it is tested for separately and reported as
    // EISDIR; errno need not say so.
    if (!in || QFileInfo(path).isDir()) {
      reportReadFailure(path, QFileInfo(path).isDir() ? EISDIR : errno);
      return false;
    }
  }
  if (isSrcPath(path) && !kv::IsSrcFile(toUtf8(path))) {
    msgBox(qtext(kWrongVersion), MB_OK | MB_ICONERROR);
    return false;
  }
  if (isSrcPath(path) && !readChromatogram(path)) return false;
  if (isMultiDocument() && !readMultiFile(path)) return false;
  setModified(false);
  // Reached only when the reads above succeeded, so a refused or cancelled opening adds no entry
  // here. Format and path are both converted to GBK before they are joined, which keeps the entry
  // in one encoding.
  if (!m_strFilePath.isEmpty())
    kv::auditLog().LogText(kAuditOpenFile, plat::fmt(plat::utf8ToGbk(plat::text(kOpenedFile)),
                                                     plat::utf8ToGbk(toUtf8(m_strFilePath))));
  return true;
}

bool CZeloDoc::readChromatogram(const QString& path) {
  auto file = std::make_shared<kv::ChromatogramFile>();
  kv::SrcStatus status = kv::SrcStatus::OpenFailed;
  int err = 0;
  const bool finished =
      runWithProgress(qtext(txt::app::readingChromatogram).arg(QDir::toNativeSeparators(path)),
                      [&](JobProgress& progress) {
                        try {
                          errno = 0;
                          status = reader()(toUtf8(path), *file, [&progress](double fraction) {
                            progress.set(fraction);
                            // False asks the reader to stop; this is how a cancel gets from the
                            // dialog into the read.
                            return !progress.cancelled();
                          });
                          // errno belongs to the thread that runs the read, so it is copied here;
                          // reportReadFailure is called outside this job.
                          err = errno;
                        } catch (const std::bad_alloc&) {
                          // Running out of memory is reported like a failed opening, with ENOMEM
                          // as the reason, instead of letting the exception leave the job.
                          status = kv::SrcStatus::OpenFailed;
                          err = ENOMEM;
                        }
                      });
  // Cancelled by the analyst: no window, nothing to say.
  if (!finished || status == kv::SrcStatus::Cancelled) return false;
  if (status == kv::SrcStatus::NotChromatogram) {
    // It changed since it was checked.
    msgBox(qtext(kWrongVersion), MB_OK | MB_ICONERROR);
    return false;
  }
  if (status != kv::SrcStatus::Ok) {
    reportReadFailure(path, err);
    return false;
  }
  chromatogram_ = std::move(file);
  return true;
}

bool CZeloDoc::isMultiDocument() const {
  const DocTemplate* t = docTemplate();
  return t && (t->id() == kTemplateOverlay || t->id() == kTemplateArithmetic);
}

bool CZeloDoc::readMultiFile(const QString& path) {
  auto file = std::make_shared<kv::MultiChromFile>();
  errno = 0;
  switch (kv::readMultiChromFile(toUtf8(path), *file)) {
    case kv::MultiFileStatus::Ok:
      break;
    case kv::MultiFileStatus::NotMultiFile:
      msgBox(fromUtf8(kv::messageOf(kv::MultiLoadResult::NotMultiFile, toUtf8(path))),
             MB_OK | MB_ICONWARNING);
      return false;
    default:
      reportReadFailure(path, errno);
      return false;
  }
  readIncomplete_ = !file->complete;
  multiFile_ = std::move(file);
  return true;
}

QString CZeloDoc::saveTarget(const QString& path, bool replace) const {
  QString target = Document::saveTarget(path, replace);
  // Repeats as long as the target is still the partly read file itself. Yes accepts it, No asks
  // for another name and tests that one too, and any other answer returns an empty path, on which
  // DoSave stops. Comparing the canonical path catches another spelling of the same file.
  while (readIncomplete_ && !target.isEmpty() && App::canonicalPath(target) == pathName()) {
    const QString ask =
        qtext(txt::app::replaceIncomplete).arg(QDir::toNativeSeparators(pathName()));
    switch (msgBox(ask, MB_YESNOCANCEL | MB_ICONWARNING, {}, IDCANCEL)) {
      case IDYES:
        return target;
      case IDNO:
        target = Document::saveTarget(target, true);
        break;
      default:
        return {};
    }
  }
  return target;
}

bool CZeloDoc::hasSavingView() const {
  for (View* v : views())
    if (dynamic_cast<kv::CAnaResultView*>(v) || dynamic_cast<kv::COpenMultiZeloView*>(v) ||
        dynamic_cast<kv::CZeloOperView*>(v))
      return true;
  return false;
}

bool CZeloDoc::onSaveDocument(const QString& path) {
  bool ok = true;
  // The save call stands to the left of "&& ok", so a view is still asked after an earlier one
  // failed; the other way round, the first failure would skip the rest.
  for (View* v : views())
    if (auto* result = dynamic_cast<kv::CAnaResultView*>(v))
      ok = result->SaveResult(toUtf8(path)) != 0 && ok;
    else if (auto* overlay = dynamic_cast<kv::COpenMultiZeloView*>(v))
      ok = overlay->OnDocumentSave(path) && ok;
    else if (auto* arithmetic = dynamic_cast<kv::CZeloOperView*>(v))
      ok = arithmetic->OnDocumentSave(path) && ok;
  if (ok) {
    setModified(false);
    readIncomplete_ = false;  // the file now holds what the window shows
  }
  return ok;
}

bool CZeloDoc::DoSave(const QString& path, bool replace) {
  // A file another window shows is not replaced under it: that window would go on showing, and
  // later save its results into, samples that are no longer there.
  const QString target = saveTarget(path.isEmpty() ? pathName() : path, replace);
  if (target.isEmpty() || openElsewhere(target)) return false;
  App* app = App::instance();
  // The view has told the user what went wrong; the window keeps its file.
  if (!onSaveDocument(target)) return false;
  // Saved elsewhere (Save As, or a file that was incomplete kept apart): the window follows.
  if (App::canonicalPath(target) == pathName()) return true;
  // The old entry is removed while the document still has its old path; after setPathName,
  // openKey() would no longer name it.
  if (app) app->removeOpenFile(openKey());
  setPathName(target, app != nullptr);
  if (app) app->addOpenFile(openKey());
  m_strFilePath = pathName();
  if (app && app->mainFrame()) sendMsg<Msg::UPDATETABTEXT>(app->mainFrame());
  return true;
}
