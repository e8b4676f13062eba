#pragma once
// Open and save dialogs (Qt's own widgets, never native ones).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace plat::ui {

enum class FileDialogMode { Open, Save };

namespace FileDialogFlags {
constexpr unsigned None = 0, MultiSelect = 1, MustExist = 2, OverwritePrompt = 4;
}

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::Open;
  QString title;
  QStringList filters;  // Qt form: "desc (*.a *.b)"
  QString defaultExt;   // without the dot
  QString folder;
  QString name;
  unsigned flags = 0;
  // Extras: a preview beside the file list told of every selection, and one more button.
  QWidget* sideWidget = nullptr;  // reparented into the dialog while it shows
  std::function<void(const QString& path)> onSelection;
  QString extraButton;
  std::function<void()> onExtraButton;
  // When set, the extra button takes the dialog to this folder with an empty file-name box.
  QString extraButtonFolder;
};

// "desc|*.a;*.b|desc2|*.c||" -> {"desc (*.a *.b)", "desc2 (*.c)"}; a description that already
// ends in its patterns keeps its text.
QStringList convertFilter(const QString& filter);
// Adds ".ext" when the file name has no extension.
QString addDefaultExtension(const QString& path, const QString& ext);

// The chosen paths; empty when cancelled.
std::vector<QString> fileDialog(FileDialogMode mode, const QString& filter,
                                const QString& defaultExt, const QString& folder,
                                const QString& name, unsigned flags, const QString& title = {});
std::vector<QString> fileDialog(const FileDialogRequest& request);

// Replaces the dialog (tests); an empty function restores it.
void setFileDialogHook(std::function<std::vector<QString>(const FileDialogRequest&)> hook);

}  // namespace plat::ui
