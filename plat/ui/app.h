#pragma once
// The application: station, language, document templates, the open-window map, recent files
// and the printer-paper cache.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "plat/core/strings.h"
#include "plat/ui/command.h"

namespace plat::ui {

class DocTemplate;
class Document;
class MainFrame;

struct PrinterPaper {
  int widthMm = 201;
  int heightMm = 288;
  int orientation = 1;  // 1 portrait, 2 landscape
};

class App : public CommandTarget {
 public:
  explicit App(QString appName = QStringLiteral("KV7400"));
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  static App* instance();

  const QString& appName() const { return appName_; }
  int station() const { return station_; }
  void setStation(int s) { station_ = s == 2 ? 2 : 1; }
  plat::Language language() const { return language_; }
  // Also puts Qt's own dialogs and every standard button into that language.
  void setLanguage(plat::Language l);

  // Templates in creation order; registered ones make the Open filters and file types.
  DocTemplate* addTemplate(std::unique_ptr<DocTemplate> t, bool registered);
  std::vector<DocTemplate*> registeredTemplates() const;
  std::vector<DocTemplate*> allTemplates() const;
  DocTemplate* templateById(int id) const;
  // The registered template whose extension the path has.
  DocTemplate* templateForPath(const QString& path) const;
  // Opens with the template of its extension; an open path is only activated. A file that
  // does not open gets one message saying why (reportOpenFailure) and gives nullptr.
  Document* openDocumentFile(const QString& path, bool visible = true);
  Document* findDocument(const QString& path) const;

  MainFrame* mainFrame() const { return mainFrame_; }
  void setMainFrame(MainFrame* f) { mainFrame_ = f; }

  // Open-window map: absolute cleaned paths of open documents and titles of single windows.
  static QString canonicalPath(const QString& path);
  bool isFileOpen(const QString& key) const;
  void addOpenFile(const QString& key);
  void removeOpenFile(const QString& key);
  const std::map<QString, int>& openFiles() const { return openFiles_; }
  // Brings the child showing that path (or, with an empty path, that title) to the front after
  // one round through the children at most; false when not found (the start stays active).
  bool activateDocWindow(const QString& path, const QString& title);
  // Sends Close to the child whose document has that path, when the map holds it.
  void closeDocWindow(const QString& path);

  // Recent files (ten), kept in the settings under Software\<app>\Recent File List.
  static constexpr int kRecentFiles = 10;
  QStringList recentFiles() const { return recent_; }
  void addRecentFile(const QString& path);
  void removeRecentFile(const QString& path);
  void loadRecentFiles();

  // The display options of chromatograms (bit n belongs to command ViewNoPeakInfo + n); not stored.
  unsigned viewOptions() const { return viewOptions_; }
  void setViewOptions(unsigned mask) { viewOptions_ = mask; }
  bool testViewOption(int bit) const { return (viewOptions_ >> bit) & 1u; }

  // Printer paper: read once (or again after a failure when refreshing).
  PrinterPaper printerPaper(bool refresh);
  int printerState() const { return printerState_; }  // -1 never read, 0 failed, 1 read
  void setPrinterOrientation(int orientation, int paperCode);
  // After a print setup dialog: A4, the user's orientation and the printable size.
  void applyPrintSetup(int orientation, int widthMm, int heightMm);

 private:
  bool readPrinterDefaults();
  void saveRecentFiles() const;

  QString appName_;
  int station_ = 1;
  plat::Language language_ = plat::Language::Chinese;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
  std::vector<bool> registered_;
  MainFrame* mainFrame_ = nullptr;
  std::map<QString, int> openFiles_;
  QStringList recent_;
  PrinterPaper paper_;
  int printerState_ = -1;
  unsigned viewOptions_ = 0x1C6;
};

}  // namespace plat::ui
