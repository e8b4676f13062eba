#pragma once
// A dialog, property page or panel described once: one row per control (its name and number,
// its kind, its texts, the member it shows, where it stands) and the standard button row. From
// the description the form makes its controls, lays them out in grids and group boxes, finds
// their texts in the string tables and declares their data exchange; the form's own code keeps
// only what it does.
//
//   FormDescription describe() override {
//     return {.dialog = 365, .caption = Text::own(), .rows = {
//       ctl::check(C::Use).bind(p_.use),                        // its text is "dlg.365.1179"
//       ctl::edit(C::Time).label("time").unit("ms").bind(p_.timeMs),  // "dlg.365.time", ".ms"
//       ctl::radio(C::Whole).bindRadio({C::Range, C::Whole}, p_.whole),
//       ctl::radio(C::Range).beside(),
//     }, .buttons = ctl::okCancel()};
//   }
//
// docs/architecture.md ("A dialog") says how the rows place their controls.
#include <QDialogButtonBox>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/clock.h"
#include "plat/core/text_id.h"
#include "plat/ui/form.h"

class QLabel;
class QWidget;

namespace plat::ui {

// Where a text shown on a form comes from. The form's texts live in the string tables under
// its key, "dlg.<number>" (FormDescription::texts): a control's own text is found under its
// number there ("dlg.143.1026"), a label without a number under a name ("dlg.143.slope").
class Text {
 public:
  // The control's own text, "<form key>.<control number>"; as a caption, "<form key>".
  Text() = default;
  // A name in the form's texts: "<form key>.<name>".
  Text(const char* name) : from_(From::Name), key_(name) {}  // NOLINT: the usual way to name one
  // A named text of the tables (text_id.h).
  Text(plat::TextId id) : from_(From::Key), key_(id.key()) {}  // NOLINT: as a name above
  static Text own() { return {}; }
  static Text none() { return Text(From::None); }
  // The text another numbered control of the form owns.
  static Text of(ControlId id) {
    Text t(From::Control);
    t.control_ = id.value();
    return t;
  }
  // A key of the string tables the program composes ("cmd.FullView" of a command); the old
  // form for a fixed text, which is named with a TextId instead.
  static Text key(std::string_view key) {
    Text t(From::Key);
    t.key_ = std::string(key);
    return t;
  }
  // A numbered string of the tables (62623): the old form, left for the folders still to move
  // onto TextId.
  static Text id(std::uint32_t id) {
    Text t(From::Key);
    t.key_ = std::to_string(id);
    return t;
  }
  // Shown as it stands, in every language: units, "...", ">>", texts the program makes.
  static Text literal(QString text) {
    Text t(From::Literal);
    t.literal_ = std::move(text);
    return t;
  }

  bool isNone() const { return from_ == From::None; }
  // The text for a form whose texts are under `formKey`, for the control `own` (none for a
  // caption or a label without a number).
  QString resolve(std::string_view formKey, std::optional<ControlId> own) const;

 private:
  enum class From { Own, None, Name, Control, Key, Literal };
  explicit Text(From from) : from_(from) {}
  From from_ = From::Own;
  std::string key_;
  int control_ = 0;
  QString literal_;
};

// What a row makes.
enum class Kind {
  Edit,       // a one-line edit
  Password,   // a one-line edit that hides what is typed
  TextBox,    // a multi-line plain-text edit
  RichText,   // a rich-text box (RichTextBox)
  Check,      // a check box; its text is its caption
  Radio,      // a radio button; its text is its caption
  Combo,      // a drop-down list; its text holds the items, split at '|'
  EditCombo,  // a combo box that may be typed in
  Spin,       // a number with arrows; the bound range is its range
  Label,      // a text; numbered ones the form may change
  Button,     // a push button; its text is its caption
  Group,      // a group box with a title: rows `in` it stand inside
  List,       // a list box
  DateTime,   // a date and time edit
  Widget,     // a control the form makes itself (make())
};

// One control of a description. Rows are made by the functions of `ctl` below and refined by
// chained calls.
class ControlRow {
 public:
  ControlRow(ControlId id, Kind kind) : id_(id), kind_(kind) {}

  // The control's own text (caption, title, items split at '|', or a label's text); by default
  // its own under its number for the kinds that show one.
  ControlRow& text(Text t);
  // Combo items the program makes (they take the place of the text).
  ControlRow& items(QStringList items);
  // A label before the control; with an id it is a control of the form too. Its own text is
  // the one under the label's number, or under the control's for a label without one.
  ControlRow& label(Text t = {});
  ControlRow& label(ControlId id, Text t = {});
  // A label after the control (a unit); with an id it is a control of the form too.
  ControlRow& unit(Text t, std::optional<ControlId> id = {});

  // Place: the group box the row stands in (default the form itself).
  ControlRow& in(ControlId group);
  // Continues the line of the row before (default: a new line).
  ControlRow& beside();
  // Starts at this column of its line's grid (the label, if any, first).
  ControlRow& at(int column);
  // Takes this many columns (-1: to the end of the line).
  ControlRow& span(int columns);
  // A new line of its own whose controls (this and the rows beside it) stand side by side
  // from the left at their own widths, apart from the columns.
  ControlRow& bar();
  // A group: rows in it without a place of their own fill lines of this many controls.
  ControlRow& columns(int perLine);
  // Fixed rectangles in its section, in pixels, for the control and its labels (a form laid
  // out by hand, as a template is).
  ControlRow& place(QRect control, QRect label = {}, QRect unit = {});

  ControlRow& hidden();      // never shown until the form shows it (with its labels)
  ControlRow& disabled();    // greyed until the form enables it
  ControlRow& wrap();        // a label that breaks its lines, from the top left
  ControlRow& noFocus();     // a button that never takes the focus
  ControlRow& chars(int n);  // an edit or combo box wide enough for n characters
  // A Widget row's maker; the widget is parented to its section.
  ControlRow& make(std::function<QWidget*(QWidget* parent)> maker);

  // The member the control shows, checked as the data exchange checks it (form.h): numbers
  // with optional inclusive ranges (a spin box takes them as its range), texts with an
  // optional GBK byte limit, a record's fixed text field (cut to fit), an int for a check box
  // (0, 1, 2) or for a combo's index, a time for a date-time edit.
  ControlRow& bind(int& v, std::optional<int> min = {}, std::optional<int> max = {});
  ControlRow& bind(unsigned& v, std::optional<unsigned> min = {}, std::optional<unsigned> max = {});
  ControlRow& bind(float& v, std::optional<double> min = {}, std::optional<double> max = {});
  ControlRow& bind(double& v, std::optional<double> min = {}, std::optional<double> max = {});
  ControlRow& bind(gbk& v, std::size_t maxBytes = 0);
  ControlRow& bind(QString& v, std::size_t maxBytes = 0);
  template <std::size_t N>
  ControlRow& bind(char (&field)[N]) {
    return bindField(Field::recordText(id_, field, N));
  }
  ControlRow& bind(plat::SysTime& v);
  // A check box that stands for one bit of a mask.
  ControlRow& bindBit(std::uint32_t& mask, std::uint32_t bit);
  // A radio group: the index in `ids` of the checked button (-1 none).
  ControlRow& bindRadio(std::vector<ControlId> ids, int& v);

  // What a click or a choice does.
  ControlRow& onClick(std::function<void()> f);
  ControlRow& onCheck(std::function<void(bool)> f);   // a click, with the new state
  ControlRow& onToggle(std::function<void(bool)> f);  // any change of state, also by the form
  ControlRow& onPick(std::function<void(int)> f);     // a combo item chosen by the user

  // A button of the button row: its part (accept, reject, or an action of its own).
  ControlRow& role(QDialogButtonBox::ButtonRole r);

  ControlId id() const { return id_; }
  Kind kind() const { return kind_; }

 private:
  friend class FormBuilder;
  ControlRow& bindField(Field f);

  ControlId id_;
  Kind kind_;
  Text text_;
  bool textSet_ = false;
  std::optional<QStringList> items_;
  std::optional<Text> label_;
  std::optional<ControlId> labelId_;
  std::optional<Text> unit_;
  std::optional<ControlId> unitId_;
  std::optional<ControlId> group_;
  bool beside_ = false;
  bool bar_ = false;
  std::optional<int> column_;
  int span_ = 1;
  int perLine_ = 0;
  std::optional<QRect> place_;
  QRect labelPlace_, unitPlace_;
  bool hidden_ = false, disabled_ = false, wrap_ = false, noFocus_ = false;
  int chars_ = 0;
  std::optional<std::pair<int, int>> range_;
  std::function<QWidget*(QWidget*)> maker_;
  std::optional<Field> field_;
  std::function<void()> onClick_;
  std::function<void(bool)> onCheck_, onToggle_;
  std::function<void(int)> onPick_;
  std::optional<QDialogButtonBox::ButtonRole> role_;
};

struct FormDescription {
  // The template's number: the form's texts are "dlg.<dialog>…".
  int dialog = 0;
  // Where the texts are kept when not under "dlg.<dialog>" ("ptree.dlg.212").
  std::string texts = {};
  // The window title of a dialog (none: the dialog sets its own).
  std::optional<Text> caption = {};
  std::vector<ControlRow> rows = {};
  // The standard button row of a dialog (ctl::okCancel()); a page has none.
  std::vector<ControlRow> buttons = {};
  // The size the dialog opens at (none: as large as its controls need).
  std::optional<QSize> size = {};

  std::string textKey() const;
};

// The property of a form's window that holds its text key ("dlg.346"), for checks that walk
// the forms a window shows.
inline constexpr const char* kFormTextsProperty = "formTexts";

// The text a form keeps under a control's number ("dlg.<dialog>.<control>"), for a form that
// puts it together with what the program knows.
QString dialogText(int dialog, ControlId id);

// Makes the described controls on `on` (the form's window by default), lays them out,
// registers them and their numbered labels with the form, and adds their data exchange in
// row order. Controls of the button row go to a standard button box.
void build(Form& form, const FormDescription& d, QWidget* on = nullptr);

// The rows of a description, by kind.
namespace ctl {
inline ControlRow edit(ControlId id) { return {id, Kind::Edit}; }
inline ControlRow password(ControlId id) { return {id, Kind::Password}; }
inline ControlRow textBox(ControlId id) { return {id, Kind::TextBox}; }
inline ControlRow richText(ControlId id) { return {id, Kind::RichText}; }
inline ControlRow check(ControlId id) { return {id, Kind::Check}; }
inline ControlRow radio(ControlId id) { return {id, Kind::Radio}; }
inline ControlRow combo(ControlId id) { return {id, Kind::Combo}; }
inline ControlRow editCombo(ControlId id) { return {id, Kind::EditCombo}; }
inline ControlRow spin(ControlId id) { return {id, Kind::Spin}; }
inline ControlRow label(ControlId id) { return {id, Kind::Label}; }
// A text the form never changes (no number).
inline ControlRow text(Text t) {
  return ControlRow(StandardControl::Static, Kind::Label).text(std::move(t));
}
inline ControlRow button(ControlId id) { return {id, Kind::Button}; }
inline ControlRow group(ControlId id) { return {id, Kind::Group}; }
inline ControlRow list(ControlId id) { return {id, Kind::List}; }
inline ControlRow dateTime(ControlId id) { return {id, Kind::DateTime}; }
inline ControlRow widget(ControlId id, std::function<QWidget*(QWidget*)> maker) {
  return ControlRow(id, Kind::Widget).make(std::move(maker));
}
// The standard buttons, with the program's one text each (button.ok, button.cancel).
ControlRow ok();
ControlRow cancel();
inline std::vector<ControlRow> okCancel() { return {ok(), cancel()}; }
}  // namespace ctl

}  // namespace plat::ui
