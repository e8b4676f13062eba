#include "plat/ui/common_dialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>

#include "plat/core/strings.h"
#include "plat/ui/dc.h"
#include "plat/ui/text.h"

namespace plat::ui {

namespace {
std::function<QString(const QString&)>& folderHook() {
  static std::function<QString(const QString&)> h;
  return h;
}
std::function<std::optional<std::uint32_t>(std::uint32_t)>& colorHook() {
  static std::function<std::optional<std::uint32_t>(std::uint32_t)> h;
  return h;
}
// Only ASCII letters fold.
QChar foldAscii(QChar c) { return c.unicode() < 128 ? c.toLower() : c; }
bool startsWithAscii(const QString& s, const QString& prefix) {
  if (prefix.size() > s.size()) return false;
  for (int i = 0; i < prefix.size(); ++i)
    if (foldAscii(s[i]) != foldAscii(prefix[i])) return false;
  return true;
}
}  // namespace

void setBrowseForFolderHook(std::function<QString(const QString&)> h) {
  folderHook() = std::move(h);
}
void setPickColorHook(std::function<std::optional<std::uint32_t>(std::uint32_t)> h) {
  colorHook() = std::move(h);
}

QString BrowseForFolder(QWidget* owner, const QString& title) {
  if (folderHook()) return folderHook()(title);
  QFileDialog dlg(owner, title);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().front();
}

std::optional<std::uint32_t> pickColor(std::uint32_t initial, QWidget* parent) {
  if (colorHook()) return colorHook()(initial);
  const QColor c = QColorDialog::getColor(toQColor(initial), parent, QString(),
                                          QColorDialog::DontUseNativeDialog);
  if (!c.isValid()) return std::nullopt;
  return fromQColor(c);
}

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
  setColor(0);
  connect(this, &QPushButton::clicked, this, [this] {
    if (auto c = pickColor(color_, this)) {
      setColor(*c);
      if (onColorChanged) onColorChanged(*c);
    }
  });
}

void ColorButton::setColor(std::uint32_t c) {
  color_ = c;
  setStyleSheet(QStringLiteral("background-color: %1;").arg(toQColor(c).name()));
}

DateTimeDisplay::DateTimeDisplay(QWidget* parent) : QDateTimeEdit(parent) {
  setReadOnly(true);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss AP"));
}

int selectString(QComboBox* combo, int after, const QString& prefix) {
  const int n = combo ? combo->count() : 0;
  for (int k = 1; k <= n; ++k) {
    const int i = ((after < 0 ? -1 : after) + k) % n;
    if (startsWithAscii(combo->itemText(i), prefix)) return i;
  }
  return -1;
}

int findExact(QComboBox* combo, const QString& text) {
  if (!combo) return -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == text) return i;
  return -1;
}

void FillComboFromResString(QComboBox* combo, plat::TextId items) {
  if (!combo) return;
  for (const std::string& piece : plat::splitBar(plat::text(items)))
    combo->addItem(fromUtf8(piece));
}

}  // namespace plat::ui
