#pragma once
// The document manager's Open prompt: several files at once, with the filters of every
// registered template in registration order, then "all files".
#include <QString>
#include <QStringList>
#include "plat/core/text_id.h"

namespace plat::ui {

class App;
class DocTemplate;

class CMultiSelDocManager {
 public:
  explicit CMultiSelDocManager(App& app) : app_(app) {}

  // The filter text: the template's own, or every registered template's in order, then
  // string 61442 with "*.*". `defaultExt` gets the first template's extension.
  QString filterFor(const DocTemplate* t, QString* defaultExt = nullptr) const;
  // Asks for files; the chosen paths are appended to `paths`. False when cancelled.
  bool DoPromptFileName(QStringList& paths, plat::TextId title, unsigned flags, bool open,
                        const DocTemplate* t);
  // "Open": every chosen file goes to the application's open operation.
  void OnFileOpen();

 private:
  App& app_;
};

}  // namespace plat::ui
