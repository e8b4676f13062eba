#pragma once
// Folder and colour choosers, the colour-picker button, the read-only date-time display and
// combo-box helpers.
#include <QDateTimeEdit>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <optional>
#include "plat/core/text_id.h"

class QComboBox;

namespace plat::ui {

// The chosen folder, or empty when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);
// A colour chosen starting from `initial` (COLORREF), or nothing when cancelled.
std::optional<std::uint32_t> pickColor(std::uint32_t initial, QWidget* parent = nullptr);
// Replaces the folder and colour dialogs (tests); empty functions restore them.
void setBrowseForFolderHook(std::function<QString(const QString&)> hook);
void setPickColorHook(std::function<std::optional<std::uint32_t>(std::uint32_t)> hook);

// A button showing its colour; a click picks another.
class ColorButton : public QPushButton {
 public:
  explicit ColorButton(QWidget* parent = nullptr);
  std::uint32_t color() const { return color_; }
  void setColor(std::uint32_t c);
  std::function<void(std::uint32_t)> onColorChanged;

 private:
  std::uint32_t color_ = 0;
};

// A read-only date-time display "yyyy-MM-dd HH:mm:ss AP".
class DateTimeDisplay : public QDateTimeEdit {
 public:
  explicit DateTimeDisplay(QWidget* parent = nullptr);
};

// The first item after `after` (wrapping) whose text starts with `prefix`, ASCII case folded;
// -1 when none.
int selectString(QComboBox* combo, int after, const QString& prefix);
// The item whose text equals `text`, or -1.
int findExact(QComboBox* combo, const QString& text);
// Adds the pieces of string `id`, split at '|', to the combo in order (an empty piece between
// two bars is added, a bar at the very end adds nothing).
void FillComboFromResString(QComboBox* combo, plat::TextId items);

}  // namespace plat::ui
