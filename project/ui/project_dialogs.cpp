#include "project/ui/project_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "plat/ui/text.h"
#include "project/names.h"
#include "plat/ui/translations.h"

using plat::ui::fromGbk;
using plat::ui::qstr;
using plat::ui::qtext;

namespace {
// OK under its own text where the dialog names its action ("打开", "保存").
QDialogButtonBox* okCancel(QDialog* d, const QString& okText = {}) {
  QDialogButtonBox* box = plat::ui::dialogButtons(d);
  if (!okText.isEmpty()) box->button(QDialogButtonBox::Ok)->setText(okText);
  return box;
}
}  // namespace

CSelectProjectDlg::CSelectProjectDlg(QWidget* parent) : plat::ui::Dialog(parent) {
  setWindowTitle(qtext("ptree.dlg.212"));
  list_ = new QListWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(okCancel(this, qtext("ptree.dlg.212.ok")));
  resize(260, 300);
}

bool CSelectProjectDlg::onInitDialog() {
  // One list box serves both modes; it answers to the number of the mode's list.
  addControl(single_ ? Control::OneList : Control::ManyList, list_);
  if (single_) {
    setWindowTitle(qstr(62467));
    findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->setText(qstr(62468));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
  } else {
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  list_->clear();
  for (const auto& name : offered_) list_->addItem(fromGbk(name));
  return true;
}

void CSelectProjectDlg::onOK() {
  chosen_.clear();
  chosenOne_.clear();
  // Lines in list order; the texts map back to the names offered.
  for (int i = 0; i < list_->count(); ++i) {
    if (!list_->item(i)->isSelected()) continue;
    if (single_) {
      chosenOne_ = offered_[std::size_t(i)];
      break;
    }
    chosen_.push_back(offered_[std::size_t(i)]);
  }
  endDialog(plat::ui::IDOK);
}

CNewProjectNameDlg::CNewProjectNameDlg(QWidget* parent) : plat::ui::Dialog(parent) {
  setWindowTitle(qtext("ptree.dlg.214"));
  edit_ = new QLineEdit(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(qtext("ptree.dlg.214.label"), this));
  layout->addWidget(edit_);
  layout->addWidget(okCancel(this));
  addControl(Control::Name, edit_);
  exchange({{Control::Name, name_, kv::kProjectNameBytes}});
}

std::string CNewProjectNameDlg::name() const { return plat::ui::toGbk(name_.trimmed()); }
