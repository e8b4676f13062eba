#include "display/ui/chrom_file_view.h"

#include <QVBoxLayout>

#include "plat/ui/document.h"

namespace kv {

ChromFileView::ChromFileView() {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  chart_ = new CDrawPic(this);
  lay->addWidget(chart_);
}

void ChromFileView::onInitialUpdate() {
  View::onInitialUpdate();
  if (document() && !document()->pathName().isEmpty())
    chart_->LoadSrcFile(document()->pathName().toStdString(), nullptr);
  chart_->update();
}

}  // namespace kv
