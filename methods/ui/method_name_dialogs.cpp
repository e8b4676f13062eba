#include "methods/ui/method_name_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plat/ui/text.h"

using namespace plat::ui;

namespace {
// The application's name: the default caption.
QString appName() { return qstr(57344); }

void addButtons(Dialog* dlg, QVBoxLayout* lay) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
  QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  lay->addWidget(box);
}
}  // namespace

CMethodNameDlg::CMethodNameDlg(QWidget* parent) : Dialog(parent), caption_(appName()) {}

void CMethodNameDlg::SetTexts(const QString& label, const QString& name, const QString& caption) {
  label_ = label;
  name_ = name;
  if (!caption.isEmpty()) caption_ = caption;
}

bool CMethodNameDlg::onInitDialog() {
  setWindowTitle(caption_);
  auto* lay = new QVBoxLayout(this);
  auto* label = new QLabel(label_, this);
  auto* edit = new QLineEdit(name_, this);
  lay->addWidget(label);
  lay->addWidget(edit);
  addButtons(this, lay);
  addControl(Control::Label, label);
  addControl(Control::Name, edit);
  return true;
}

void CMethodNameDlg::onOK() {
  const QString name = text(Control::Name);
  if (name.isEmpty()) {
    control(Control::Name)->setFocus();
    return;
  }
  name_ = name;
  endDialog(IDOK);
}

CChooseMethodDlg::CChooseMethodDlg(QWidget* parent) : Dialog(parent), caption_(appName()) {}

void CChooseMethodDlg::SetChoices(const QString& label, const std::vector<QString>& names,
                                  const QString& caption) {
  label_ = label;
  names_.insert(names_.end(), names.begin(), names.end());
  if (!caption.isEmpty()) caption_ = caption;
}

bool CChooseMethodDlg::onInitDialog() {
  setWindowTitle(caption_);
  auto* lay = new QVBoxLayout(this);
  auto* label = new QLabel(label_, this);
  auto* list = new QComboBox(this);
  for (const QString& n : names_) list->addItem(n);
  if (list->count()) list->setCurrentIndex(0);
  lay->addWidget(label);
  lay->addWidget(list);
  addButtons(this, lay);
  addControl(Control::Label, label);
  addControl(Control::Names, list);
  return true;
}

void CChooseMethodDlg::onOK() {
  name_ = text(Control::Names);
  endDialog(IDOK);
}
