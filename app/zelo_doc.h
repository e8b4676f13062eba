#pragma once
// CZeloDoc: the document of the chromatogram windows. It holds no chromatogram data (the
// views hold and save it): it checks ".src" files as they open, records each opening in the
// audit trail, passes saving to the view that can save and keeps the open-file list and the
// window's tab up to date when a file is saved under another name.
#include <QString>
#include <memory>

#include "plat/ui/document.h"
#include "plat/ui/view.h"

class CZeloDoc : public plat::ui::Document {
 public:
  CZeloDoc();
  static std::unique_ptr<plat::ui::Document> create() { return std::make_unique<CZeloDoc>(); }

  bool onOpenDocument(const QString& path) override;
  // Every view that saves is asked; false when one of them failed.
  bool onSaveDocument(const QString& path) override;
  // Saves under `path` (empty: the document's own), asking for a name when there is none or
  // `replace` is set. After a save under a new name the open-file list holds the new path and
  // the tab shows the new title.
  bool DoSave(const QString& path, bool replace);

  // The path of the last opening (the new path after a save under another name).
  const QString& filePath() const { return m_strFilePath; }
  // Whether the path names a chromatogram file (its extension, in any case).
  static bool isSrcPath(const QString& path);

 private:
  // A view of this document that saves (the result panel of a chromatogram window).
  bool hasSavingView() const;

  QString m_strFilePath;
};

// The view the chromatogram templates name; their frames make their own views, so it shows
// nothing.
class CZeloView : public plat::ui::View {};
