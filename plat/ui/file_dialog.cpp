#include "plat/ui/file_dialog.h"

#include <QFileDialog>
#include <algorithm>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>

#include "plat/core/folders.h"
#include "plat/ui/text.h"

namespace plat::ui {

namespace {
std::function<std::vector<QString>(const FileDialogRequest&)>& hook() {
  static std::function<std::vector<QString>(const FileDialogRequest&)> h;
  return h;
}
}  // namespace

QStringList convertFilter(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = parts[i].trimmed();
    QString pats = parts[i + 1].trimmed();
    if (desc.isEmpty() && pats.isEmpty()) break;
    pats.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString tail = QStringLiteral("(%1)").arg(pats);
    if (desc.endsWith(tail) || desc.endsWith(QStringLiteral("(%1)").arg(parts[i + 1].trimmed())))
      out << desc;
    else
      out << QStringLiteral("%1 (%2)").arg(desc, pats);
  }
  return out;
}

QString addDefaultExtension(const QString& path, const QString& ext) {
  if (ext.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  QString e = ext;
  if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
  return path + QLatin1Char('.') + e;
}

std::vector<QString> fileDialog(FileDialogMode mode, const QString& filter,
                                const QString& defaultExt, const QString& folder,
                                const QString& name, unsigned flags, const QString& title) {
  FileDialogRequest r;
  r.mode = mode;
  r.title = title;
  r.filters = convertFilter(filter);
  r.defaultExt = defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt;
  r.folder = folder;
  r.name = name;
  r.flags = flags;
  return fileDialog(r);
}

std::vector<QString> fileDialog(const FileDialogRequest& r) {
  if (hook()) return hook()(r);
  QFileDialog dlg(nullptr, r.title);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(r.mode == FileDialogMode::Open ? QFileDialog::AcceptOpen
                                                   : QFileDialog::AcceptSave);
  if (r.mode == FileDialogMode::Open)
    dlg.setFileMode((r.flags & FileDialogFlags::MultiSelect) ? QFileDialog::ExistingFiles
                    : (r.flags & FileDialogFlags::MustExist) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & FileDialogFlags::OverwritePrompt));
  if (!r.filters.isEmpty()) dlg.setNameFilters(r.filters);
  if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
  QString folder = r.folder;
  if (folder.isEmpty()) folder = fromUtf8(plat::joinPath(plat::dataRoot(), "data_vu"));
  dlg.setDirectory(folder);
  // A data-folder entry in the sidebar.
  // Qt keeps the sidebar between runs: the data folder is added once, and the data folders of
  // other data roots and places that are gone are dropped.
  const QUrl dataPlace = QUrl::fromLocalFile(fromUtf8(plat::joinPath(plat::dataRoot(), "data_vu")));
  QList<QUrl> places;
  for (const QUrl& u : dlg.sidebarUrls()) {
    const QString local = u.isLocalFile() ? u.toLocalFile() : QString();
    if (u == dataPlace || (!local.isEmpty() &&
                           (!QFileInfo::exists(local) || QFileInfo(local).fileName() == "data_vu")))
      continue;
    places << u;
  }
  places << dataPlace;
  dlg.setSidebarUrls(places);
  if (!r.name.isEmpty()) dlg.selectFile(r.name);
  QPointer<QWidget> side = r.sideWidget;
  QWidget* sideParent = side ? side->parentWidget() : nullptr;
  if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
    if (side) grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    if (!r.extraButton.isEmpty()) {
      auto* b = new QPushButton(r.extraButton, &dlg);
      if (r.onExtraButton) QObject::connect(b, &QPushButton::clicked, &dlg, r.onExtraButton);
      if (!r.extraButtonFolder.isEmpty())
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &r] {
          dlg.setDirectory(r.extraButtonFolder);
          dlg.selectFile(QString());
          if (auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->clear();
            name->setFocus();
          }
        });
      grid->addWidget(b, grid->rowCount(), 0);
    }
  }
  if (r.onSelection)
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg,
                     [&r](const QString& p) { r.onSelection(p); });
  // Room for the file list beside a preview.
  if (side)
    dlg.resize(std::max(dlg.sizeHint().width(), 1100), std::max(dlg.sizeHint().height(), 600));
  const int result = dlg.exec();
  if (side) {
    side->hide();
    side->setParent(sideParent);  // the caller's widget outlives the dialog
  }
  if (result != QDialog::Accepted) return {};
  std::vector<QString> out;
  for (const QString& f : dlg.selectedFiles())
    out.push_back(r.mode == FileDialogMode::Save ? addDefaultExtension(f, r.defaultExt) : f);
  return out;
}

void setFileDialogHook(std::function<std::vector<QString>(const FileDialogRequest&)> h) {
  hook() = std::move(h);
}

}  // namespace plat::ui
