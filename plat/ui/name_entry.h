#pragma once
// Typing a name that a record field or a file system must hold: edits that take no more GBK
// bytes than the field has, the words that say why a name is refused, and the small dialog
// that asks for one name.
#include <QString>
#include <cstddef>
#include <functional>

#include "plat/core/folders.h"
#include "plat/ui/dialog.h"

class QLineEdit;

namespace plat::ui {

// The edit takes at most `maxBytes` bytes of GBK: a key that would pass the limit does
// nothing, a pasted text goes in as far as it fits. 0 lifts the limit.
void limitGbkBytes(QLineEdit* edit, std::size_t maxBytes);

// Why `name` cannot be used: too long (with the limit), a character no folder or file name may
// hold, a name the system reserves, or empty. Empty for NameProblem::None.
QString nameRefusal(plat::NameProblem problem, const QString& name, std::size_t maxBytes);

// One name typed in an edit under a label. OK with an empty edit keeps the dialog open without
// a message; a check that returns a text refuses the name with that message and keeps it open.
class NameDialog : public Dialog {
 public:
  enum class Control { Label = 1137, Name = 1218 };

  explicit NameDialog(QWidget* parent = nullptr);
  // An empty caption keeps the application's name.
  void setTexts(const QString& label, const QString& name, const QString& caption);
  // The edit holds at most this many GBK bytes (0: no limit).
  void setMaxBytes(std::size_t maxBytes) { maxBytes_ = maxBytes; }
  void setCheck(std::function<QString(const QString&)> check) { check_ = std::move(check); }
  // The entered name after OK; the initial one otherwise.
  const QString& name() const { return name_; }
  QLineEdit* edit() const;

 protected:
  FormDescription describe() override;
  bool onInitDialog() override;
  void onOK() override;

 private:
  QString caption_, label_, name_;
  std::size_t maxBytes_ = 0;
  std::function<QString(const QString&)> check_;
};

}  // namespace plat::ui
