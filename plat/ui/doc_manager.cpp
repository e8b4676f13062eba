/*
 * Joins the templates' file filters into one string, shows the file dialog with it and hands each
 * chosen path to the application. OnFileOpen drives the chain: DoPromptFileName gets filter and
 * default extension from filterFor and returns false when nothing was chosen.
 */
#include "plat/ui/doc_manager.h"

#include "plat/ui/app.h"
#include "plat/ui/doc_template.h"
#include "plat/ui/file_dialog.h"
#include "plat/ui/text.h"
#include "plat/ui/texts.h"

namespace plat::ui {

QString CMultiSelDocManager::filterFor(const DocTemplate* t, QString* defaultExt) const {
  QString filter;
  auto append = [&](const DocTemplate* tpl) {
    const QString f = tpl->filterString();
    if (f.isEmpty()) return;
    // The first template with a filter sets this; later ones find it filled.
    if (defaultExt && defaultExt->isEmpty()) *defaultExt = tpl->filterExt();
    // "desc|*.ext||" becomes "desc|*.ext|", so the next entry follows a single bar and the double
    // bar stands only at the very end.
    filter += f.left(f.size() - 1);  // drop one of the closing bars
  };
  if (t)
    append(t);
  else
    for (const DocTemplate* tpl : app_.registeredTemplates()) append(tpl);
  filter += qtext(txt::ui::allFilesFilter) + QStringLiteral("|*.*||");
  return filter;
}

bool CMultiSelDocManager::DoPromptFileName(QStringList& paths, plat::TextId title, unsigned flags,
                                           bool open, const DocTemplate* t) {
  QString ext;
  const QString filter = filterFor(t, &ext);
  const auto chosen =
      fileDialog(open ? FileDialogMode::Open : FileDialogMode::Save, filter, ext, {}, {},
                 flags | (open ? 0u : FileDialogFlags::OverwritePrompt), qtext(title));
  for (const QString& p : chosen) paths << p;
  return !chosen.empty();
}

void CMultiSelDocManager::OnFileOpen() {
  QStringList paths;
  if (!DoPromptFileName(paths, txt::ui::open,
                        FileDialogFlags::MultiSelect | FileDialogFlags::MustExist, true, nullptr))
    return;
  for (const QString& p : paths) app_.openDocumentFile(p, true);
}

}  // namespace plat::ui
