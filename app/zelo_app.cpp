#include "app/zelo_app.h"

#include "app/station_link.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <cmath>
#include <cstdio>

#include "app/about_dialog.h"
#include "app/condition_wiring.h"
#include "app/acquisition_services.h"
#include "audit/audit_log.h"
#include "app/main_frame.h"
#include "app/project_wiring.h"
#include "app/status_wiring.h"
#include "app/serial_instrument_link.h"
#include "app/templates.h"
#include "plat/core/folders.h"
#include "plat/core/strings.h"
#include "plat/ui/child_frame.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/tabbed_mdi.h"
#include "plat/ui/text.h"
#include "plat/ui/view.h"
#include "app/texts.h"
#include "plat/ui/texts.h"

using namespace plat::ui;

namespace {
// Templates closed by "Close all", in this order.
constexpr int kClosedByCloseAll[] = {kTemplateSource,  kTemplateReport,     kTemplateReportTemplate,
                                     kTemplateOverlay, kTemplateArithmetic, kTemplateCalibration};
}  // namespace

CZeloApp::CZeloApp() : App(QStringLiteral("KV7400")), m_docManager(*this) {
  commands()
      .add(Cmd::FileNew, this, &CZeloApp::OnFileNew)
      .add(Cmd::FileOpen, this, &CZeloApp::OnFileOpen)
      .add(Cmd::CloseAll, this, &CZeloApp::OnCloseAllDocuments)
      .add(Cmd::FilePrintSetup, this, &CZeloApp::OnFilePrintSetup)
      .add(Cmd::AppAbout, this, &CZeloApp::OnAppAbout)
      .add(Cmd::AppExit,
           [this] {
             if (m_pMainWnd) m_pMainWnd->close();
           })
      // The list holds ten files: the framework's last six numbers stay unused.
      .addRange(Cmd::RecentFile1, commandAt(Cmd::RecentFile1, kRecentFiles - 1),
                [this](Cmd id) { OnOpenRecentFile(id); });
}

CZeloApp::~CZeloApp() {
  setMainFrame(nullptr);
  m_pMainWnd.reset();
  uninstallAcquisitionViews();
}

std::function<void(CMainFrame&)>& CZeloApp::frameWiring() {
  static std::function<void(CMainFrame&)> f;
  return f;
}

void CZeloApp::wireInstrumentLink(CMainFrame& frame) {
  frame.setInstrumentLink(std::make_unique<SerialInstrumentLink>(frame.m_nStation));
}

FileTypeRegistration CZeloApp::fileTypeRegistration() const {
  FileTypeRegistration r;
  r.dataHome = userDataHome();
  r.programPath = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
  r.appName = qtext(txt::ui::applicationName);
  for (int id : {kTemplateSource, kTemplateReport, kTemplateReportTemplate, kTemplateOverlay,
                 kTemplateArithmetic})
    if (DocTemplate* t = templateById(id)) {
      QString desc = t->docString(DocTemplate::FilterName);
      if (const int paren = desc.indexOf(QLatin1Char('(')); paren > 0)
        desc = desc.left(paren).trimmed();
      r.kinds.push_back({t->filterExt(), desc});
    }
  return r;
}

bool CZeloApp::InitInstance(const QStringList& args) {
  m_cmdInfo = CZeloCmdLineInfo::parse(args);
  // "print" and "hide" run with nobody at the screen: from here until the program ends (its
  // closing included) every message goes to the audit trail and stderr instead of a box.
  if (m_cmdInfo.print || m_cmdInfo.hide) m_unattended.emplace();

  // Translations are data files read by absolute path; no code is loaded.
  const plat::Language lang = plat::languageFromEnvironment();
  setLanguage(lang);
  plat::strings().loadLanguage(lang, plat::joinPath(plat::installShareFolder(), "lang"));

  setStation(m_cmdInfo.station ? m_cmdInfo.station : 1);
  // Boxes of unattended work go to the audit trail (and stderr, for whoever started the run)
  // instead of waiting for an answer.
  setUnattendedLog([](const QString& text) {
    const QString line = text.simplified();
    std::fprintf(stderr, "kv7400: %s\n", line.toLocal8Bit().constData());
    kv::auditLog().LogText(0, toGbk(line));
  });
  loadRecentFiles();

  createFirstTemplates(*this);

  if (m_cmdInfo.unregTypes) unregisterFileTypes(fileTypeRegistration());
  if (m_cmdInfo.regTypes) registerFileTypes(fileTypeRegistration());
  if (m_cmdInfo.quit) return false;
  // Files opened from the desktop go to a running station 1; this start then ends.
  if (m_cmdInfo.shellOpen && StationLink::ping(1)) {
    for (const QString& f : m_cmdInfo.files)
      if (!StationLink::open(1, QFileInfo(f).absoluteFilePath())) m_exitCode = 1;
    return false;
  }
  // A second start of a running station could not reach the instrument: it hands its files to
  // the running one, says so and ends. Printing needs no instrument and runs beside it.
  if (!m_cmdInfo.print && StationLink::ping(station()).value_or(0) == station()) {
    for (const QString& f : m_cmdInfo.files)
      if (!StationLink::open(station(), QFileInfo(f).absoluteFilePath())) m_exitCode = 1;
    msgBox(qtext(txt::app::stationAlreadyRunning).arg(station()), MB_OK | MB_ICONINFORMATION);
    return false;
  }

  createRemainingTemplates(*this);

  m_pMainWnd = std::make_unique<CMainFrame>();
  m_pMainWnd->SetStation(station());
  m_pMainWnd->SetCodePage(plat::codePageOf(lang));
  setMainFrame(m_pMainWnd.get());
  if (frameWiring()) frameWiring()(*m_pMainWnd);
  installAcquisitionViews(*m_pMainWnd);
  if (!m_pMainWnd->create(m_cmdInfo.hide)) {
    m_exitCode = 1;
    return false;
  }
  // The link's failure box may have waited for a person.
  if (endedDuringStartup()) return false;
  CProjectView* projects = plugProjectView(*m_pMainWnd, station());
  plugConditionViews(*m_pMainWnd, projects);
  plugStatusPanel(*m_pMainWnd);
  if (endedDuringStartup()) return false;

  // No empty document; files named on the command line are opened now. A file that does not
  // open has said why itself (a box, or the audit trail when unattended); an unattended start
  // then has nothing to do and ends.
  for (const QString& f : m_cmdInfo.files)
    if (!openDocumentFile(f, true) && m_unattended && !m_endRequested) {
      m_pMainWnd->close();
      m_exitCode = 1;
      return false;
    }
  if (endedDuringStartup()) return false;

  if (m_cmdInfo.hide)
    m_pMainWnd->hide();
  else {
    // Without a window manager "maximised" means nothing: cover the screen ourselves.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      m_pMainWnd->setGeometry(screen->availableGeometry());
    m_pMainWnd->showMaximized();
  }

  if (m_cmdInfo.print) {
    // Only a chromatogram window prints its report; then the program ends. Whoever started
    // the run learns from the exit code whether it printed.
    ChildFrame* active = m_pMainWnd->activeChild();
    if (active && active->document() && active->document()->docTemplate() &&
        active->document()->docTemplate()->id() == kTemplateSource) {
      Unattended quiet;
      if (sendMsg<Msg::AUTOREPORT>(active, true) == 0) m_exitCode = 1;
    } else {
      msgBox(qtext(txt::app::printNoChromatogram), MB_OK | MB_ICONWARNING);
      m_exitCode = 1;
    }
    m_pMainWnd->close();
    return false;
  }

  // The first acquisition window opens behind a file named on the command line: the analyst
  // asked for that file, so its window stays in front.
  const QPointer<ChildFrame> opened = m_pMainWnd->activeChild();
  m_pMainWnd->OpenStartupAcqWindow();
  if (opened) m_pMainWnd->mdi()->activate(opened);
  if (endedDuringStartup()) return false;
  m_running = true;
  return true;
}

bool CZeloApp::endedDuringStartup() {
  if (!m_endRequested) return false;
  if (m_pMainWnd) m_pMainWnd->close();
  return true;
}

void CZeloApp::requestEnd() {
  m_endRequested = true;
  if (!m_unattended) m_unattended.emplace();
  // Every dialog and box that waits is cancelled (its escape answer); each returns to its
  // caller once this handler is done.
  for (int guard = 0; guard < 64; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (modal->isVisible()) modal->hide();
  }
  // While starting, the start-up notices the request after its current step.
  if (!m_running) return;
  if (m_pMainWnd) m_pMainWnd->close();
  QCoreApplication::exit(0);
}

void CZeloApp::ExitInstance() {
  setMainFrame(nullptr);
  m_pMainWnd.reset();
  uninstallAcquisitionViews();
}

void CZeloApp::GetPrinterPaper(int& width, int& height, int& orientation, bool refresh) {
  const PrinterPaper p = printerPaper(refresh);
  width = p.widthMm;
  height = p.heightMm;
  orientation = p.orientation;
}

void CZeloApp::OnFileNew() {
  if (m_pMainWnd) sendCommand(m_pMainWnd.get(), Cmd::NewProject);
}

void CZeloApp::OnFileOpen() { m_docManager.OnFileOpen(); }

void CZeloApp::OnOpenRecentFile(Cmd id) {
  const QStringList files = recentFiles();
  const int i = offsetIn(Cmd::RecentFile1, id);
  if (i < 0 || i >= files.size()) return;
  const QString path = files[i];
  if (!isFileOpen(path)) {
    static const std::pair<const char*, int> kinds[] = {{"src", kTemplateSource},
                                                        {"rpt", kTemplateReport},
                                                        {"pan", kTemplateReportTemplate},
                                                        {"msr", kTemplateOverlay},
                                                        {"osr", kTemplateArithmetic}};
    // The last three characters, compared with case.
    const QString tail = path.right(3);
    for (auto [ext, id] : kinds)
      if (tail == QLatin1String(ext)) {
        DocTemplate* t = templateById(id);
        if (!t || !t->openDocumentFile(path, true)) return;  // the entry stays
        break;
      }
  }
  activateDocWindow(path, QString());
}

void CZeloApp::OnCloseAllDocuments() {
  for (int id : kClosedByCloseAll)
    if (DocTemplate* t = templateById(id)) t->closeAllDocuments();
}

void CZeloApp::OnFilePrintSetup() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    printerPaper(true);
    msgBox(txt::ui::noPrinter, MB_OK | MB_ICONWARNING);
    return;
  }
  QPrinter printer(info);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPageSetupDialog dlg(&printer, m_pMainWnd.get());
  if (dlg.exec() != QDialog::Accepted) return;
  printer.setPageSize(QPageSize(QPageSize::A4));  // the paper is always A4
  const QRectF r = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  applyPrintSetup(printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1,
                  int(std::lround(r.width())), int(std::lround(r.height())));
}

void CZeloApp::OnAppAbout() {
  CAboutDlg dlg(m_pMainWnd.get());
  dlg.doModal();
}
