#pragma once
// Message boxes. Every box goes through the current Prompter: interactively Qt shows a
// QMessageBox; tests script the answers; unattended work logs the text and takes the answer
// the caller names for that case instead of blocking.
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "plat/core/text_id.h"

namespace plat::ui {

// Dialog results.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
// Button sets and icons.
constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4;
constexpr unsigned MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                   MB_ICONINFORMATION = 0x40;

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual int ask(const QString& text, unsigned flags, const QString& caption) = 0;
};

// Shows QMessageBox.
class InteractivePrompter : public Prompter {
 public:
  int ask(const QString& text, unsigned flags, const QString& caption) override;
};

// Test double: records every box and answers from a script (then with the default button).
class ScriptedPrompter : public Prompter {
 public:
  struct Box {
    QString text;
    unsigned flags;
    QString caption;
  };
  explicit ScriptedPrompter(std::deque<int> answers = {}) : answers_(std::move(answers)) {}
  int ask(const QString& text, unsigned flags, const QString& caption) override;
  void push(int answer) { answers_.push_back(answer); }
  const std::vector<Box>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }

 private:
  std::deque<int> answers_;
  std::vector<Box> boxes_;
};

// The current prompter (interactive unless replaced). Replacing returns the previous one.
Prompter& prompter();
std::unique_ptr<Prompter> setPrompter(std::unique_ptr<Prompter> p);

// While an Unattended scope lives, boxes are not shown: their text goes to the log sink and
// msgBox returns the caller's `unattendedAnswer`.
class Unattended {
 public:
  Unattended();
  ~Unattended();
  Unattended(const Unattended&) = delete;
  Unattended& operator=(const Unattended&) = delete;
  static bool active();
};
// Where unattended box texts go (the audit trail, wired by the program).
void setUnattendedLog(std::function<void(const QString&)> sink);

// The default answer of a button set: IDOK for OK sets, IDYES for Yes sets.
int defaultAnswer(unsigned flags);

// Caption empty = the application name (string 57344).
int msgBox(const QString& text, unsigned flags = MB_OK, const QString& caption = {},
           int unattendedAnswer = -1);
int msgBox(plat::TextId text, unsigned flags = MB_OK, const QString& caption = {},
           int unattendedAnswer = -1);
// The old form of msgBox(TextId), left for the folders still to move onto TextId.
int msgBoxId(std::uint32_t id, unsigned flags = MB_OK, const QString& caption = {},
             int unattendedAnswer = -1);

}  // namespace plat::ui
