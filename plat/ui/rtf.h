#pragma once
// A minimal RTF codec for the rich-text boxes: paragraphs, tabs, hex bytes (GBK) and Unicode
// escapes; other destinations are skipped. Texts over 1 MiB are refused.
#include <QString>
#include <QTextEdit>
#include <optional>
#include <string>
#include <string_view>

namespace plat::ui {

constexpr std::size_t kRtfLimit = 1u << 20;

// The plain text of an RTF document (paragraphs become '\n'); nullopt when it is no RTF or too big.
std::optional<QString> rtfToText(std::string_view rtf);
// An RTF document holding the text (GBK hex bytes; \u escapes for characters GBK lacks).
std::string textToRtf(const QString& text);

// A text box that reads and writes RTF.
class RichTextBox : public QTextEdit {
 public:
  explicit RichTextBox(QWidget* parent = nullptr);
  bool setRtf(std::string_view rtf);
  std::string rtf() const;
};

}  // namespace plat::ui
