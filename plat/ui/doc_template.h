#pragma once
// Document templates: how a kind of document is made, framed and shown.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat::ui {

class Document;
class ChildFrame;

class DocTemplate {
 public:
  // The seven fields of a document string, split at '\n'.
  enum Field {
    WindowTitle,
    DocName,
    FileNewName,
    FilterName,
    FilterExt,
    RegFileTypeId,
    RegFileTypeName
  };
  using MakeDoc = std::function<std::unique_ptr<Document>()>;
  // Builds the frame and its views for a document (the frame is a widget without parent).
  using MakeFrame = std::function<ChildFrame*(Document&)>;

  DocTemplate(int id, const QString& docString, MakeDoc makeDoc, MakeFrame makeFrame);
  virtual ~DocTemplate();
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;

  int id() const { return id_; }
  QString docString(Field f) const;
  QString filterExt() const { return docString(FilterExt); }
  // "desc|*.ext||" or empty when the template has no filter.
  QString filterString() const;
  bool matchesExtension(const QString& path) const;
  int menuId() const { return menuId_; }
  void setMenuId(int m) { menuId_ = m; }

  // Makes, opens (path) or initialises (none) a document, builds its frame and views and runs
  // their initial update. A visible frame joins the tab area; an invisible one stays hidden.
  // Null when the document could not be opened.
  virtual Document* openDocumentFile(const std::optional<QString>& path, bool visible = true);
  std::vector<Document*> documents() const;
  // Closes one document: its close hook, its frame, then the document itself (deferred, so a
  // handler of the frame may call it).
  void closeDocument(Document* doc);
  // Asks to save each modified document (Cancel ends the questions), then closes them all.
  void closeAllDocuments();

 protected:
  // After the views' initial update.
  virtual void onOpened(Document& doc, bool visible);

 private:
  int id_;
  QStringList fields_;
  MakeDoc makeDoc_;
  MakeFrame makeFrame_;
  int menuId_ = 0;
  // Numbers the new, unnamed documents of this template from 1.
  int untitledCount_ = 0;
  std::vector<std::unique_ptr<Document>> docs_;
};

// A template whose invisibly opened documents tell every view DOCLOADED, so views that are
// never shown still take their document's data.
class CMyMultiDocTemplate : public DocTemplate {
 public:
  using DocTemplate::DocTemplate;

 protected:
  void onOpened(Document& doc, bool visible) override;
};

}  // namespace plat::ui
