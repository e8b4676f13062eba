#pragma once
// CZeloDoc: the document of the chromatogram windows. It checks ".src" files as they open,
// records each opening in the audit trail, passes saving to the view that can save and keeps
// the open-file list and the window's tab up to date when a file is saved under another name.
//
// A chromatogram is read here, once, on a worker thread with a progress dialog that can cancel
// the opening; the window's views take what was read (the chart and the result panel share the
// samples) and hold and save it from then on.
#include <QString>
#include <functional>
#include <memory>

#include "display/chromatogram_file.h"
#include "display/multi_chrom_file.h"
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

  // The chromatogram read by the opening, handed to the window once (then null).
  std::shared_ptr<kv::ChromatogramFile> takeChromatogram() { return std::move(chromatogram_); }
  // The overlay or arithmetic file read by the opening, handed to the window once (then null).
  std::shared_ptr<kv::MultiChromFile> takeMultiFile() { return std::move(multiFile_); }

  // How chromatogram files are read (tests slow it down to see the progress).
  using Reader = std::function<kv::SrcStatus(const std::string& path, kv::ChromatogramFile& out,
                                             const kv::ReadProgress& progress)>;
  static Reader& reader();

 private:
  // A view of this document that saves (the result panel of a chromatogram window).
  bool hasSavingView() const;

  // Reads the chromatogram with a progress dialog; false (and told why) when it did not open.
  bool readChromatogram(const QString& path);
  // The document of an overlay or arithmetic window.
  bool isMultiDocument() const;
  // Reads the overlay or arithmetic file; false (and told why) when it is none or does not open.
  bool readMultiFile(const QString& path);
  // Saving over a file that was read incomplete replaces what could not be read: only when the
  // person agrees, else another name is chosen.
  QString saveTarget(const QString& path, bool replace) const override;

  QString m_strFilePath;
  std::shared_ptr<kv::ChromatogramFile> chromatogram_;
  std::shared_ptr<kv::MultiChromFile> multiFile_;
  bool readIncomplete_ = false;  // the window's file was not whole when it was read
};

// The view the chromatogram templates name; their frames make their own views, so it shows
// nothing.
class CZeloView : public plat::ui::View {};
