#pragma once
// The document of an audit window: the live audit trail (no path) or a stored day file. It
// stores nothing; the view reads the records itself.
#include <memory>

#include "plat/ui/document.h"

class CAudit_TrailDoc : public plat::ui::Document {
 public:
  // Checks that the file can be read and marks the document (and its view) as a file window.
  bool onOpenDocument(const QString& path) override;
  // The live window leaves the open-window map under its title.
  void onCloseDocument() override;

  // True when the document was opened from a file.
  bool isFileDocument() const { return fileDocument_; }

  static std::unique_ptr<plat::ui::Document> create();

 private:
  bool fileDocument_ = false;
};
