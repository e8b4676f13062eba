#pragma once
// Documents: a path, a title, a modified flag and the views that show them.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/child_frame.h"
#include "plat/ui/command.h"

namespace plat::ui {

class View;
class DocTemplate;
class ChildFrame;

// Why a file did not open as a document.
enum class OpenFailure { Missing, Unreadable, WrongFormat };
// The one message of a failed open: what happened, then the path. It goes through msgBox, so
// unattended work logs it instead of waiting. `detail` is the system's reason (Unreadable).
void reportOpenFailure(const QString& path, OpenFailure why, const QString& detail = {});
// A file that could not be read: missing, or unreadable with the reason of `err` (an errno).
void reportReadFailure(const QString& path, int err);

class Document : public CommandTarget {
 public:
  Document();
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  const QString& pathName() const { return path_; }
  const QString& title() const { return title_; }
  void setTitle(const QString& t);
  // Sets the path and the title (the file name); adds it to the recent files when asked.
  void setPathName(const QString& path, bool addToRecent = true);
  bool isModified() const { return modified_; }
  void setModified(bool m = true) { modified_ = m; }
  DocTemplate* docTemplate() const { return template_; }
  ChildFrame* frame() const { return frame_.data(); }

  const std::vector<View*>& views() const { return views_; }
  void addView(View* v);
  void removeView(View* v);
  // Calls onUpdate of every view except the sender.
  void updateAllViews(View* sender, std::intptr_t hint = 0, void* obj = nullptr);

  virtual bool onNewDocument();
  // Default: reads the file and hands its bytes to load(); a failure shows one message that
  // says what happened (reportOpenFailure).
  virtual bool onOpenDocument(const QString& path);
  // Default: save() into a temporary file renamed over the old one; true clears the modified flag.
  virtual bool onSaveDocument(const QString& path);
  // The document goes: removes its key from the open-window map.
  virtual void onCloseDocument();
  // 61699 Yes/No/Cancel when modified; false on Cancel or a failed save. Unattended: no question.
  virtual bool saveModified();
  // Saves under `path` (empty or `replace` asks for a name with the save dialog).
  bool doSave(const QString& path, bool replace);
  // The key of this document in the open-window map: its path, or its title without one.
  QString openKey() const { return path_.isEmpty() ? title_ : path_; }

 protected:
  virtual bool load(std::string_view bytes);
  virtual std::optional<std::string> save() const;
  // Where a save goes: `path`, or (when empty or `replace`) the file the save dialog chooses,
  // starting in the document's folder; empty when the dialog is cancelled.
  virtual QString saveTarget(const QString& path, bool replace) const;
  // True, after saying so, when another window shows `target`: that window would go on showing,
  // and later save its own content over, what this save puts there.
  bool openElsewhere(const QString& target) const;

 private:
  friend class DocTemplate;
  QString path_;
  QString title_;
  bool modified_ = false;
  DocTemplate* template_ = nullptr;
  QPointer<ChildFrame> frame_;
  std::vector<View*> views_;
};

}  // namespace plat::ui
