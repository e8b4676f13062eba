#pragma once
// The application: command line, language, templates, shell registration, the main frame and
// the application-level commands.
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "app/file_types.h"
#include "plat/ui/app.h"
#include "plat/ui/doc_manager.h"
#include "plat/ui/message_box.h"

class CMainFrame;

class CZeloApp : public plat::ui::App {
 public:
  CZeloApp();
  ~CZeloApp() override;

  // Start-up. False: the program ends now ("quit", a failed start, or "print" done).
  bool InitInstance(const QStringList& args);
  // The program's exit code when InitInstance ended it: 0 after "quit" or "print", 1 on failure
  // (a command-line file that did not open ends "print" and "hide" so).
  int exitCode() const { return m_exitCode; }
  void ExitInstance();

  // An end signal (SIGTERM, SIGINT, SIGHUP): from here on no question is asked (texts go to the
  // audit trail and stderr), open dialogs and message boxes are cancelled, and the program
  // closes in order: at once while it runs, as soon as the box it waits on is gone while it
  // starts.
  void requestEnd();
  bool endRequested() const { return m_endRequested; }

  CMainFrame* mainWnd() const { return m_pMainWnd.get(); }
  const CZeloCmdLineInfo& cmdInfo() const { return m_cmdInfo; }
  plat::ui::CMultiSelDocManager& docManager() { return m_docManager; }

  // Services the program's windows call.
  bool IsFileOpen(const QString& key) const { return isFileOpen(key); }
  void RemoveOpenFile(const QString& key) { removeOpenFile(key); }
  void ActivateDocWindow(const QString& path, const QString& title) {
    activateDocWindow(path, title);
  }
  void CloseDocWindow(const QString& path) { closeDocWindow(path); }
  int GetChannelNo() const { return station(); }
  void GetPrinterPaper(int& width, int& height, int& orientation, bool refresh);
  void SetPrinterOrientation(int orientation, int paperCode) {
    setPrinterOrientation(orientation, paperCode);
  }

  void OnFileNew();
  void OnFileOpen();
  void OnOpenRecentFile(plat::ui::Cmd id);
  void OnCloseAllDocuments();
  void OnFilePrintSetup();
  void OnAppAbout();

  // The desktop registration of the registered file templates.
  FileTypeRegistration fileTypeRegistration() const;

  // Called right after the main frame is built, before its creation: the program plugs the
  // instrument link and the audit client in here.
  static std::function<void(CMainFrame&)>& frameWiring();
  // The program's wiring: the serial link of the settings (or the simulated instrument).
  static void wireInstrumentLink(CMainFrame& frame);

 private:
  CZeloCmdLineInfo m_cmdInfo;
  plat::ui::CMultiSelDocManager m_docManager;
  std::unique_ptr<CMainFrame> m_pMainWnd;
  int m_exitCode = 0;
  // Held for the whole run of "print" and "hide", and from an end signal on: no message box
  // waits for a person.
  std::optional<plat::ui::Unattended> m_unattended;
  bool m_running = false;  // the start-up is done: the event loop runs the program
  bool m_endRequested = false;
  // After a start-up step that may have waited on a box: an end signal that came meanwhile
  // ends the start-up here (the frame closes in order). True when it ended.
  bool endedDuringStartup();
};
