#pragma once
// The program's file dialogs on the platform's one: the chromatogram-open dialog with a preview
// of the selected run and its project information, a dialog that starts in the data folder, and
// a dialog with a button that jumps there. Each is made with the arguments of a standard file
// dialog and run with DoModal.
#include <QLabel>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "plat/ui/file_dialog.h"
#include "plat/ui/form_description.h"

namespace kv {

// The program's data folder (the program folder's "data_vu").
QString dataFolderPath();

// What the standard file dialog is made with.
struct FileDialogArgs {
  bool open = true;
  QString defaultExt = {};  // without the dot
  QString fileName = {};
  unsigned flags = 0;   // plat::ui::FileDialogFlags
  QString filter = {};  // "desc|*.a;*.b||"
  QWidget* parent = nullptr;
};

// The standard dialog: the chosen paths after DoModal.
class CFileDialogBase {
 public:
  explicit CFileDialogBase(FileDialogArgs args);
  virtual ~CFileDialogBase() = default;
  // IDOK (1) with a choice, IDCANCEL (2) without.
  int DoModal();
  QString GetPathName() const { return chosen_.empty() ? QString() : chosen_.front(); }
  const std::vector<QString>& GetPathNames() const { return chosen_; }
  const plat::ui::FileDialogRequest& request() const { return request_; }

 protected:
  plat::ui::FileDialogRequest request_;

 private:
  std::vector<QString> chosen_;
};

// Starts in the data folder.
class CZeloFileDialog : public CFileDialogBase {
 public:
  explicit CZeloFileDialog(FileDialogArgs args);
};

// The data-folder button ("数据目录") beside the file list.
class CUDFileDialog : public CFileDialogBase {
 public:
  explicit CUDFileDialog(FileDialogArgs args);
};

// The preview beside the chromatogram-open dialog: the picture of the selected ".src", its
// project information and the check box that turns the preview off.
class ChromPreviewPanel : public QWidget, public plat::ui::Form {
 public:
  enum class Control {
    PreviewGroup = -2,  // unnumbered in the form
    Preview = 1165,
    NoPreview = 1058,
    InfoGroup = -3,  // unnumbered in the form
    Project = 1006,
    Sample = 1000,
    Analyst = 1001,
    Created = 1003,
    Laboratory = 1004,
    Submitter = 1005,
    Description = 1002,
    Baseline = 1104,
    Method = 1167,
    Adjust = 1168,
  };
  explicit ChromPreviewPanel(QWidget* parent = nullptr);

  // The dialog's selection changed: a file is previewed unless the preview is off; a folder,
  // a path longer than 260 characters or a file that is not a chromatogram leave the panel as
  // it was.
  void OnSelChange(const QString& path);
  void OnNoPreview(bool checked);
  // False (nothing changed) when the file could not be read as a chromatogram.
  bool ShowPreview(const QString& path);

  QLabel* previewArea() const;
  bool hasPicture() const;

 private:
  plat::ui::FormDescription describe();
  QString selection_;
};

// Opens chromatograms (".src") with the preview panel beside the list.
class CFileDialogEx : public CFileDialogBase {
 public:
  explicit CFileDialogEx(FileDialogArgs args);
  ChromPreviewPanel& panel() { return *panel_; }

 private:
  std::unique_ptr<ChromPreviewPanel> panel_;
};

}  // namespace kv
