#pragma once
// CImportDataDlg: dialog 196, where the analyst chooses the kind of foreign data file to import.
// Its entries are the pieces of string 62196; the chosen index decides the file filter and the
// reader that takes the file (the project tree's import, which plugs in as the handler).
#include <QString>
#include <functional>

#include "plat/ui/dialog.h"

namespace kv {

// Entries of the dialog; 0 is the acquisition safety copy ("临时文件").
inline constexpr int kImportKinds = 17;

class CImportDataDlg : public plat::ui::Dialog {
 public:
  enum class Control { Source = 1053 };
  explicit CImportDataDlg(QWidget* parent = nullptr);
  // The chosen index after OK (0 at construction).
  int GetIndex() const { return m_nIndex; }

 protected:
  plat::ui::FormDescription describe() override;

 private:
  int m_nIndex = 0;
};

// Where the chosen kind goes (the importers plug in here: they ask for the files with the kind's
// filter and read them); without one nothing is imported.
using ImportDataHandler = std::function<void(int kind, QWidget* parent)>;
ImportDataHandler& importDataHandler();

// The import-data command: dialog 196, then the handler with the chosen kind. Nothing on Cancel.
void OnImportData(QWidget* parent);

}  // namespace kv
