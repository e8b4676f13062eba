#include "plat/ui/form_description.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "plat/ui/rtf.h"
#include "plat/ui/text.h"
#include "plat/ui/translations.h"
#include "plat/ui/texts.h"

namespace plat::ui {

QString Text::resolve(std::string_view formKey, std::optional<ControlId> own) const {
  auto under = [&](const std::string& name) {
    return qtext(std::string(formKey) + (name.empty() ? "" : "." + name));
  };
  switch (from_) {
    case From::Own:
      if (!own) return under({});
      return own->value() > 0 ? under(std::to_string(own->value())) : QString();
    case From::None:
      return {};
    case From::Name:
      return under(key_);
    case From::Control:
      return under(std::to_string(control_));
    case From::Key:
      return qtext(key_);
    case From::Literal:
      return literal_;
  }
  return {};
}

QString dialogText(int dialog, ControlId id) {
  return Text::of(id).resolve("dlg." + std::to_string(dialog), std::nullopt);
}

std::string FormDescription::textKey() const {
  return !texts.empty() ? texts : "dlg." + std::to_string(dialog);
}

// ---- rows ----

ControlRow& ControlRow::text(Text t) {
  text_ = std::move(t);
  textSet_ = true;
  return *this;
}
ControlRow& ControlRow::items(QStringList items) {
  items_ = std::move(items);
  return *this;
}
ControlRow& ControlRow::label(Text t) {
  label_ = std::move(t);
  return *this;
}
ControlRow& ControlRow::label(ControlId id, Text t) {
  labelId_ = id;
  label_ = std::move(t);
  return *this;
}
ControlRow& ControlRow::unit(Text t, std::optional<ControlId> id) {
  unit_ = std::move(t);
  unitId_ = id;
  return *this;
}
ControlRow& ControlRow::in(ControlId group) {
  group_ = group;
  return *this;
}
ControlRow& ControlRow::beside() {
  beside_ = true;
  return *this;
}
ControlRow& ControlRow::at(int column) {
  column_ = column;
  return *this;
}
ControlRow& ControlRow::span(int columns) {
  span_ = columns;
  return *this;
}
ControlRow& ControlRow::bar() {
  bar_ = true;
  return *this;
}
ControlRow& ControlRow::columns(int perLine) {
  perLine_ = perLine;
  return *this;
}
ControlRow& ControlRow::place(QRect control, QRect label, QRect unit) {
  place_ = control;
  labelPlace_ = label;
  unitPlace_ = unit;
  return *this;
}
ControlRow& ControlRow::hidden() {
  hidden_ = true;
  return *this;
}
ControlRow& ControlRow::disabled() {
  disabled_ = true;
  return *this;
}
ControlRow& ControlRow::wrap() {
  wrap_ = true;
  return *this;
}
ControlRow& ControlRow::noFocus() {
  noFocus_ = true;
  return *this;
}
ControlRow& ControlRow::chars(int n) {
  chars_ = n;
  return *this;
}
ControlRow& ControlRow::make(std::function<QWidget*(QWidget*)> maker) {
  maker_ = std::move(maker);
  return *this;
}

ControlRow& ControlRow::bindField(Field f) {
  field_ = std::move(f);
  return *this;
}

ControlRow& ControlRow::bind(int& v, std::optional<int> min, std::optional<int> max) {
  switch (kind_) {
    case Kind::Check:
      return bindField(Field::check(id_, v));
    case Kind::Combo:
    case Kind::EditCombo:
      return bindField(Field::comboIndex(id_, v));
    default:
      if (min && max) range_ = {*min, *max};
      return bindField(Field(id_, v, min, max));
  }
}
ControlRow& ControlRow::bind(unsigned& v, std::optional<unsigned> min,
                             std::optional<unsigned> max) {
  return bindField(Field(id_, v, min, max));
}
ControlRow& ControlRow::bind(float& v, std::optional<double> min, std::optional<double> max) {
  return bindField(Field(id_, v, min, max));
}
ControlRow& ControlRow::bind(double& v, std::optional<double> min, std::optional<double> max) {
  return bindField(Field(id_, v, min, max));
}
ControlRow& ControlRow::bind(gbk& v, std::size_t maxBytes) {
  return bindField(Field(id_, v, maxBytes));
}
ControlRow& ControlRow::bind(QString& v, std::size_t maxBytes) {
  return bindField(Field(id_, v, maxBytes));
}
ControlRow& ControlRow::bind(plat::SysTime& v) { return bindField(Field::dateTime(id_, v)); }
ControlRow& ControlRow::bindBit(std::uint32_t& mask, std::uint32_t bit) {
  return bindField(Field::bit(id_, mask, bit));
}
ControlRow& ControlRow::bindRadio(std::vector<ControlId> ids, int& v) {
  return bindField(Field::radio(std::move(ids), v));
}

ControlRow& ControlRow::onClick(std::function<void()> f) {
  onClick_ = std::move(f);
  return *this;
}
ControlRow& ControlRow::onCheck(std::function<void(bool)> f) {
  onCheck_ = std::move(f);
  return *this;
}
ControlRow& ControlRow::onToggle(std::function<void(bool)> f) {
  onToggle_ = std::move(f);
  return *this;
}
ControlRow& ControlRow::onPick(std::function<void(int)> f) {
  onPick_ = std::move(f);
  return *this;
}
ControlRow& ControlRow::role(QDialogButtonBox::ButtonRole r) {
  role_ = r;
  return *this;
}

ControlRow ctl::ok() {
  return ControlRow(StandardControl::Ok, Kind::Button)
      .role(QDialogButtonBox::AcceptRole)
      .text(Text(txt::ui::ok));
}
ControlRow ctl::cancel() {
  return ControlRow(StandardControl::Cancel, Kind::Button)
      .role(QDialogButtonBox::RejectRole)
      .text(Text(txt::ui::cancel));
}

// ---- building ----

class FormBuilder {
 public:
  FormBuilder(Form& form, const FormDescription& d, QWidget* root)
      : form_(form), d_(d), key_(d.textKey()), root_(root) {}

  void run() {
    if (auto* dlg = dynamic_cast<QDialog*>(root_); dlg && d_.caption)
      dlg->setWindowTitle(d_.caption->resolve(key_, std::nullopt));
    for (const ControlRow& row : d_.rows) make(row);
    layOut(root_, nullptr);
    for (const ControlRow& row : d_.rows)
      if (row.kind_ == Kind::Group) layOut(sections_.at(row.id_.value()), &row);
    if (d_.size) root_->resize(*d_.size);
  }

 private:
  struct Made {
    const ControlRow* row;
    QWidget* control;
    QLabel* label;
    QLabel* unit;
  };

  QString textOf(const Text& t, std::optional<ControlId> own) const { return t.resolve(key_, own); }

  QWidget* sectionOf(const ControlRow& row) const {
    if (!row.group_) return root_;
    auto it = sections_.find(row.group_->value());
    return it == sections_.end() ? root_ : it->second;
  }

  // The own text of kinds that show one: asked for, or under the control's number.
  QString ownText(const ControlRow& row) const { return textOf(row.text_, row.id_); }

  QWidget* makeControl(const ControlRow& row, QWidget* parent) {
    switch (row.kind_) {
      case Kind::Edit:
      case Kind::Password: {
        auto* e = new QLineEdit(parent);
        if (row.kind_ == Kind::Password) e->setEchoMode(QLineEdit::Password);
        if (row.textSet_) e->setText(ownText(row));
        return e;
      }
      case Kind::TextBox:
        return new QPlainTextEdit(parent);
      case Kind::RichText:
        return new RichTextBox(parent);
      case Kind::Check:
        return new QCheckBox(ownText(row), parent);
      case Kind::Radio:
        return new QRadioButton(ownText(row), parent);
      case Kind::Combo:
      case Kind::EditCombo: {
        auto* c = new QComboBox(parent);
        c->setEditable(row.kind_ == Kind::EditCombo);
        if (row.chars_) c->setMinimumContentsLength(row.chars_);
        if (row.items_)
          c->addItems(*row.items_);
        else if (row.textSet_)
          c->addItems(ownText(row).split(QLatin1Char('|')));
        return c;
      }
      case Kind::Spin: {
        auto* s = new QSpinBox(parent);
        if (row.range_) s->setRange(row.range_->first, row.range_->second);
        return s;
      }
      case Kind::Label: {
        auto* l = new QLabel(ownText(row), parent);
        if (row.wrap_) {
          l->setWordWrap(true);
          l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        return l;
      }
      case Kind::Button: {
        auto* b = new QPushButton(ownText(row), parent);
        if (row.noFocus_) b->setFocusPolicy(Qt::NoFocus);
        return b;
      }
      case Kind::Group: {
        auto* g = new QGroupBox(ownText(row), parent);
        sections_[row.id_.value()] = g;
        return g;
      }
      case Kind::List:
        return new QListWidget(parent);
      case Kind::DateTime: {
        auto* t = new QDateTimeEdit(parent);
        t->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t;
      }
      case Kind::Widget:
        return row.maker_ ? row.maker_(parent) : new QWidget(parent);
    }
    return nullptr;
  }

  void connectHandlers(const ControlRow& row, QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (row.onClick_) QObject::connect(b, &QAbstractButton::clicked, root_, row.onClick_);
      if (row.onCheck_) QObject::connect(b, &QAbstractButton::clicked, root_, row.onCheck_);
      if (row.onToggle_) QObject::connect(b, &QAbstractButton::toggled, root_, row.onToggle_);
    }
    if (auto* c = qobject_cast<QComboBox*>(w); c && row.onPick_)
      QObject::connect(c, &QComboBox::activated, root_, row.onPick_);
  }

  void make(const ControlRow& row) {
    QWidget* parent = sectionOf(row);
    QWidget* w = makeControl(row, parent);
    if (row.id_ != ControlId(StandardControl::Static)) form_.addControl(row.id_, w);
    QLabel* label = nullptr;
    QLabel* unit = nullptr;
    if (row.label_) {
      label = new QLabel(textOf(*row.label_, row.labelId_.value_or(row.id_)), parent);
      if (row.labelId_) form_.addControl(*row.labelId_, label);
    }
    if (row.unit_) {
      unit = new QLabel(textOf(*row.unit_, row.unitId_), parent);
      if (row.unitId_) form_.addControl(*row.unitId_, unit);
    }
    if (row.id_ != ControlId(StandardControl::Static)) form_.addLabels(row.id_, label, unit);
    for (QWidget* x : {w, static_cast<QWidget*>(label), static_cast<QWidget*>(unit)}) {
      if (!x) continue;
      if (row.hidden_) x->hide();
      if (row.disabled_ && x == w) x->setEnabled(false);
    }
    connectHandlers(row, w);
    if (row.field_) form_.addField(*row.field_);
    made_.push_back({&row, w, label, unit});
  }

  // The rows of one section, in a column of blocks: grids of lines, bars and group boxes; or
  // at fixed places when its rows say where.
  void layOut(QWidget* section, const ControlRow* group) {
    std::vector<const Made*> rows;
    for (const Made& m : made_)
      if (sectionOf(*m.row) == section && m.control != section) rows.push_back(&m);
    const bool placed = std::any_of(rows.begin(), rows.end(),
                                    [](const Made* m) { return m->row->place_.has_value(); });
    if (placed) {
      for (const Made* m : rows) {
        if (m->row->place_) m->control->setGeometry(*m->row->place_);
        if (m->label) m->label->setGeometry(m->row->labelPlace_);
        if (m->unit) m->unit->setGeometry(m->row->unitPlace_);
      }
      return;
    }
    const bool isRoot = group == nullptr;
    const bool buttons = isRoot && !d_.buttons.empty();
    if (rows.empty() && !buttons) return;
    // A dialog's controls and buttons stand in a part of their own, whose controls scroll
    // above the buttons when the screen cannot hold them (placement.h).
    QVBoxLayout* outer = nullptr;
    if (buttons && dynamic_cast<QDialog*>(root_)) {
      outer = new QVBoxLayout(section);
      section = new QWidget(root_);
      form_.setContent(section);
      outer->addWidget(section);
    }
    auto* column = new QVBoxLayout(section);
    if (outer) column->setContentsMargins(0, 0, 0, 0);
    const int perLine = group ? group->perLine_ : 0;
    QGridLayout* grid = nullptr;
    QHBoxLayout* bar = nullptr;
    int line = -1, cell = 0, inLine = 0;
    bool grows = false;
    // Controls that take the rest of their line, known once the block's columns are.
    std::vector<std::tuple<QWidget*, int, int>> toEnd;
    auto endGrid = [&] {
      for (auto [w, l, c] : toEnd) {
        grid->removeWidget(w);
        grid->addWidget(w, l, c, 1, std::max(1, grid->columnCount() - c));
      }
      toEnd.clear();
      grid = nullptr;
    };
    auto endBar = [&] {
      if (bar) bar->addStretch(1);
      bar = nullptr;
    };
    for (const Made* m : rows) {
      const ControlRow& r = *m->row;
      grows = grows || (m->control->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
      if (r.kind_ == Kind::Group) {
        endBar();
        if (grid) endGrid();
        column->addWidget(m->control);
        continue;
      }
      if (bar && r.beside_) {
        for (QWidget* w :
             {static_cast<QWidget*>(m->label), m->control, static_cast<QWidget*>(m->unit)})
          if (w) bar->addWidget(w);
        continue;
      }
      endBar();
      if (r.bar_) {
        if (grid) endGrid();
        bar = new QHBoxLayout;
        column->addLayout(bar);
        for (QWidget* w :
             {static_cast<QWidget*>(m->label), m->control, static_cast<QWidget*>(m->unit)})
          if (w) bar->addWidget(w);
        continue;
      }
      if (!grid) {
        grid = new QGridLayout;
        column->addLayout(grid);
        line = -1;
      }
      const bool newLine = line < 0 || (perLine > 0 ? !r.beside_ && inLine >= perLine : !r.beside_);
      if (newLine) {
        ++line;
        cell = 0;
        inLine = 0;
      }
      if (r.column_) cell = *r.column_;
      if (m->label) grid->addWidget(m->label, line, cell++);
      grid->addWidget(m->control, line, cell, 1, std::max(1, r.span_));
      if (r.span_ < 0) toEnd.emplace_back(m->control, line, cell);
      cell += std::max(1, r.span_);
      if (m->unit) grid->addWidget(m->unit, line, cell++);
      ++inLine;
    }
    endBar();
    if (grid) endGrid();
    if (!isRoot) return;
    // A page's controls stand at its top unless one of them grows.
    if (buttons)
      column->addWidget(makeButtons());
    else if (!grows)
      column->addStretch(1);
  }

  QDialogButtonBox* makeButtons() {
    auto* box = new QDialogButtonBox(root_);
    for (const ControlRow& row : d_.buttons) {
      const auto role = row.role_.value_or(QDialogButtonBox::ActionRole);
      QPushButton* b = nullptr;
      if (row.id_ == ControlId(StandardControl::Ok))
        b = box->addButton(QDialogButtonBox::Ok);
      else if (row.id_ == ControlId(StandardControl::Cancel))
        b = box->addButton(QDialogButtonBox::Cancel);
      else
        b = box->addButton(QString(), role);
      b->setText(ownText(row));
      form_.addControl(row.id_, b);
      connectHandlers(row, b);
    }
    if (auto* dlg = dynamic_cast<QDialog*>(root_)) {
      QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
      QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    }
    return box;
  }

  Form& form_;
  const FormDescription& d_;
  std::string key_;
  QWidget* root_;
  std::map<int, QWidget*> sections_;
  std::vector<Made> made_;
};

void build(Form& form, const FormDescription& d, QWidget* on) {
  if (d.rows.empty() && d.buttons.empty() && !d.caption && !d.size) return;
  QWidget* root = on ? on : form.owner();
  // Which texts the window shows, for the checks that walk every form of the program.
  root->setProperty(kFormTextsProperty, QString::fromStdString(d.textKey()));
  FormBuilder(form, d, root).run();
}

}  // namespace plat::ui
