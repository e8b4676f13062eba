#include "app/audit_doc.h"

#include <QFile>
#include <QFileInfo>

#include "app/audit_view.h"
#include "plat/ui/app.h"
#include "plat/ui/document.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

using namespace plat::ui;

std::unique_ptr<Document> CAudit_TrailDoc::create() { return std::make_unique<CAudit_TrailDoc>(); }

bool CAudit_TrailDoc::onOpenDocument(const QString& path) {
  // Only whether the file opens is checked here: the view reads the records, and keeping the
  // bytes a second time would serve nothing (the document is never saved).
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (!QFileInfo::exists(path))
      reportOpenFailure(path, OpenFailure::Missing);
    else
      reportOpenFailure(path, OpenFailure::Unreadable, file.errorString());
    return false;
  }
  setModified(false);
  fileDocument_ = true;
  // A view made before the document was opened learns it now; one made later asks the document.
  if (!views().empty())
    if (auto* v = dynamic_cast<CAudit_TrailView*>(views().front())) v->SetFileMode(true);
  return true;
}

void CAudit_TrailDoc::onCloseDocument() {
  if (pathName().isEmpty())
    if (App* app = App::instance()) app->removeOpenFile(liveAuditTitle());
  Document::onCloseDocument();
}
