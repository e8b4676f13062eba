#include "methods/ui/method_name_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "plat/ui/text.h"
#include "plat/ui/translations.h"

using namespace plat::ui;

namespace {
// The application's name: the default caption.
QString appName() { return qstr(57344); }

}  // namespace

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
  lay->addWidget(dialogButtons(this));
  addControl(Control::Label, label);
  addControl(Control::Names, list);
  return true;
}

void CChooseMethodDlg::onOK() {
  name_ = text(Control::Names);
  endDialog(IDOK);
}
