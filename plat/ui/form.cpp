#include "plat/ui/form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>
#include <charconv>
#include <climits>
#include <cmath>

#include "plat/core/texts.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/name_entry.h"
#include "plat/ui/text.h"
#include "plat/ui/texts.h"

namespace plat::ui {

namespace {
QString numText(double v) { return QString::number(v, 'g', 6); }
QString message(plat::TextId id, const QString& a1 = {}, const QString& a2 = {}) {
  return fromUtf8(plat::insertArgs(id, a1.toStdString(), a2.toStdString()));
}
}  // namespace

std::optional<long long> parseWholeInt(const QString& s) {
  const std::string t = s.trimmed().toStdString();
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  long long v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e) return std::nullopt;
  return v;
}

std::optional<double> parseWholeDouble(const QString& s) {
  const std::string t = s.trimmed().toStdString();
  if (t.empty()) return std::nullopt;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::general);
  if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

void Form::addControl(ControlId id, QWidget* w) { controls_[id] = w; }

void Form::addLabels(ControlId id, QLabel* label, QLabel* unit) {
  if (label || unit) labels_[id] = {label, unit};
}

QLabel* Form::labelOf(ControlId id) const {
  auto it = labels_.find(id);
  return it == labels_.end() ? nullptr : it->second.first;
}

QLabel* Form::unitOf(ControlId id) const {
  auto it = labels_.find(id);
  return it == labels_.end() ? nullptr : it->second.second;
}

QWidget* Form::control(ControlId id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QString Form::text(ControlId id) const {
  QWidget* w = control(id);
  if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = dynamic_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = dynamic_cast<QTextEdit*>(w)) return e->toPlainText();
  if (auto* e = dynamic_cast<QComboBox*>(w)) return e->currentText();
  if (auto* e = dynamic_cast<QAbstractSpinBox*>(w)) return e->text();
  if (auto* e = dynamic_cast<QLabel*>(w)) return e->text();
  if (auto* e = dynamic_cast<QAbstractButton*>(w)) return e->text();
  return w ? w->windowTitle() : QString();
}

void Form::setText(ControlId id, const QString& s) {
  QWidget* w = control(id);
  if (auto* e = dynamic_cast<QLineEdit*>(w)) {
    e->setText(s);
    emit e->textEdited(s);  // edits notify changes also when the program sets the text
  } else if (auto* e = dynamic_cast<QPlainTextEdit*>(w))
    e->setPlainText(s);
  else if (auto* e = dynamic_cast<QTextEdit*>(w))
    e->setPlainText(s);
  else if (auto* e = dynamic_cast<QComboBox*>(w)) {
    if (e->isEditable())
      e->setEditText(s);
    else
      e->setCurrentIndex(e->findText(s));
  } else if (auto* e = dynamic_cast<QSpinBox*>(w))
    e->setValue(s.toInt());
  else if (auto* e = dynamic_cast<QLabel*>(w))
    e->setText(s);
  else if (auto* e = dynamic_cast<QAbstractButton*>(w))
    e->setText(s);
  else if (w)
    w->setWindowTitle(s);
}

int Form::check(ControlId id) const {
  if (auto* c = dynamic_cast<QCheckBox*>(control(id))) {
    switch (c->checkState()) {
      case Qt::Checked:
        return 1;
      case Qt::PartiallyChecked:
        return 2;
      default:
        return 0;
    }
  }
  if (auto* b = dynamic_cast<QAbstractButton*>(control(id))) return b->isChecked() ? 1 : 0;
  return 0;
}

void Form::setCheck(ControlId id, int state) {
  if (auto* c = dynamic_cast<QCheckBox*>(control(id))) {
    if (state == 2) c->setTristate(true);
    c->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  } else if (auto* b = dynamic_cast<QAbstractButton*>(control(id))) {
    b->setChecked(state != 0);
  }
}

void Form::enable(ControlId id, bool on) {
  if (QWidget* w = control(id)) w->setEnabled(on);
}
void Form::showControl(ControlId id, bool on) {
  if (QWidget* w = control(id)) w->setVisible(on);
}
void Form::moveBy(ControlId id, int dx, int dy) {
  if (QWidget* w = control(id)) w->move(w->pos() + QPoint(dx, dy));
}

Field::Field(ControlId id, int& v, std::optional<int> min, std::optional<int> max)
    : Field(id, [id, &v, min, max](Form& f, bool save) -> QString {
        if (!save) {
          f.setText(id, QString::number(v));
          return {};
        }
        auto n = parseWholeInt(f.text(id));
        if (!n || *n < INT_MIN || *n > INT_MAX) return message(txt::ui::enterInteger);
        if ((min && *n < *min) || (max && *n > *max))
          return message(txt::ui::enterIntegerBetween, QString::number(min.value_or(INT_MIN)),
                         QString::number(max.value_or(INT_MAX)));
        v = int(*n);
        return {};
      }) {}

Field::Field(ControlId id, unsigned& v, std::optional<unsigned> min, std::optional<unsigned> max)
    : Field(id, [id, &v, min, max](Form& f, bool save) -> QString {
        if (!save) {
          f.setText(id, QString::number(v));
          return {};
        }
        auto n = parseWholeInt(f.text(id));
        if (!n || *n < 0 || *n > UINT_MAX) return message(txt::ui::enterPositiveInteger);
        if ((min && *n < *min) || (max && *n > *max))
          return message(txt::ui::enterIntegerBetween, QString::number(min.value_or(0)),
                         QString::number(max.value_or(UINT_MAX)));
        v = unsigned(*n);
        return {};
      }) {}

Field::Field(ControlId id, float& v, std::optional<double> min, std::optional<double> max)
    : Field(id, [id, &v, min, max](Form& f, bool save) -> QString {
        if (!save) {
          f.setText(id, numText(v));
          return {};
        }
        auto d = parseWholeDouble(f.text(id));
        if (!d || std::fabs(*d) > 3.402823466e38) return message(txt::core::enterNumber);
        if ((min && *d < *min) || (max && *d > *max))
          return message(txt::core::enterNumberBetween, numText(min.value_or(-3.402823466e38)),
                         numText(max.value_or(3.402823466e38)));
        v = float(*d);
        return {};
      }) {}

Field::Field(ControlId id, double& v, std::optional<double> min, std::optional<double> max)
    : Field(id, [id, &v, min, max](Form& f, bool save) -> QString {
        if (!save) {
          f.setText(id, numText(v));
          return {};
        }
        auto d = parseWholeDouble(f.text(id));
        if (!d) return message(txt::core::enterNumber);
        if ((min && *d < *min) || (max && *d > *max))
          return message(txt::core::enterNumberBetween,
                         numText(min.value_or(-1.7976931348623157e308)),
                         numText(max.value_or(1.7976931348623157e308)));
        v = *d;
        return {};
      }) {}

Field::Field(ControlId id, gbk& v, std::size_t maxBytes)
    : Field(id, [id, &v, maxBytes](Form& f, bool save) -> QString {
        if (!save) {
          // The edit takes no more than the field holds.
          if (maxBytes) limitGbkBytes(f.controlAs<QLineEdit>(id), maxBytes);
          f.setText(id, fromGbk(v));
          return {};
        }
        gbk t = toGbk(f.text(id));
        if (maxBytes && t.size() > maxBytes)
          return message(txt::ui::enterAtMostCharacters, QString::number(maxBytes));
        v = std::move(t);
        return {};
      }) {}

Field::Field(ControlId id, QString& v, std::size_t maxBytes)
    : Field(id, [id, &v, maxBytes](Form& f, bool save) -> QString {
        if (!save) {
          if (maxBytes) limitGbkBytes(f.controlAs<QLineEdit>(id), maxBytes);
          f.setText(id, v);
          return {};
        }
        QString t = f.text(id);
        if (maxBytes && gbkLength(t) > maxBytes)
          return message(txt::ui::enterAtMostCharacters, QString::number(maxBytes));
        v = t;
        return {};
      }) {}

Field Field::check(ControlId id, int& v) {
  return Field(id, [id, &v](Form& f, bool save) -> QString {
    if (save)
      v = f.check(id);
    else
      f.setCheck(id, v);
    return {};
  });
}

Field Field::radio(std::vector<ControlId> ids, int& v) {
  // A group without buttons binds nothing; its id is never shown.
  const ControlId first = ids.empty() ? ControlId(StandardControl::Ok) : ids.front();
  return Field(first, [ids = std::move(ids), &v](Form& f, bool save) -> QString {
    if (save) {
      v = -1;
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (f.check(ids[i])) v = int(i);
    } else {
      for (std::size_t i = 0; i < ids.size(); ++i) f.setCheck(ids[i], int(i) == v ? 1 : 0);
    }
    return {};
  });
}

Field Field::comboIndex(ControlId id, int& v) {
  return Field(id, [id, &v](Form& f, bool save) -> QString {
    auto* c = f.controlAs<QComboBox>(id);
    if (!c) return {};
    if (save)
      v = c->currentIndex();
    else
      c->setCurrentIndex(v);
    return {};
  });
}

Field Field::bit(ControlId id, std::uint32_t& mask, std::uint32_t bit) {
  return Field(id, [id, &mask, bit](Form& f, bool save) -> QString {
    if (!save)
      f.setCheck(id, (mask & bit) ? 1 : 0);
    else
      mask = f.check(id) == 1 ? mask | bit : mask & ~bit;
    return {};
  });
}

Field Field::recordText(ControlId id, char* field, std::size_t width) {
  return Field(id, [id, field, width](Form& f, bool save) -> QString {
    if (!save)
      f.setText(id, fromGbk(plat::getField(field, width)));
    else
      plat::setField(field, width, toGbk(f.text(id)));
    return {};
  });
}

Field Field::dateTime(ControlId id, plat::SysTime& v) {
  return Field(id, [id, &v](Form& f, bool save) -> QString {
    auto* e = f.controlAs<QDateTimeEdit>(id);
    if (!e) return {};
    if (!save) {
      e->setDateTime(QDateTime(QDate(v.year, v.month, v.day), QTime(v.hour, v.minute, v.second)));
      return {};
    }
    const QDateTime dt = e->dateTime();
    v.year = std::uint16_t(dt.date().year());
    v.month = std::uint16_t(dt.date().month());
    v.day = std::uint16_t(dt.date().day());
    v.dayOfWeek = std::uint16_t(dt.date().dayOfWeek() % 7);
    v.hour = std::uint16_t(dt.time().hour());
    v.minute = std::uint16_t(dt.time().minute());
    v.second = std::uint16_t(dt.time().second());
    v.milliseconds = 0;
    return {};
  });
}

void Form::exchange(std::initializer_list<Field> fields) {
  fields_.insert(fields_.end(), fields.begin(), fields.end());
}

bool Form::updateData(bool save) {
  for (const Field& field : fields_) {
    const QString err = field.exchange_(*this, save);
    if (err.isEmpty()) continue;
    msgBox(err, MB_OK | MB_ICONWARNING);
    if (QWidget* w = control(field.id_)) {
      w->setFocus();
      if (auto* e = dynamic_cast<QLineEdit*>(w)) e->selectAll();
    }
    return false;
  }
  return true;
}

}  // namespace plat::ui
