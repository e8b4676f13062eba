#include "project/ui/project_dialogs.h"

#include <QLineEdit>
#include <QListWidget>

#include "plat/ui/text.h"
#include "project/names.h"

using plat::ui::fromGbk;

using plat::ui::FormDescription;
using plat::ui::Text;
namespace ctl = plat::ui::ctl;

CSelectProjectDlg::CSelectProjectDlg(QWidget* parent) : plat::ui::Dialog(parent) {}

FormDescription CSelectProjectDlg::describe() {
  // One list box serves both modes; it answers to the number of the mode's list. OK names the
  // action: "打开" the projects, or "保存" the conditions in one.
  return {.texts = "ptree.dlg.212",
          .caption = single_ ? Text::id(62467) : Text::own(),
          .rows = {ctl::list(single_ ? Control::OneList : Control::ManyList)},
          .buttons = {ctl::ok().text(single_ ? Text::id(62468) : Text("ok")), ctl::cancel()},
          .size = QSize(260, 300)};
}

QListWidget* CSelectProjectDlg::list() const {
  return controlAs<QListWidget>(single_ ? Control::OneList : Control::ManyList);
}

bool CSelectProjectDlg::onInitDialog() {
  QListWidget* l = list();
  l->setSelectionMode(single_ ? QAbstractItemView::SingleSelection
                              : QAbstractItemView::ExtendedSelection);
  l->clear();
  for (const auto& name : offered_) l->addItem(fromGbk(name));
  return true;
}

void CSelectProjectDlg::onOK() {
  chosen_.clear();
  chosenOne_.clear();
  // Lines in list order; the texts map back to the names offered.
  QListWidget* l = list();
  for (int i = 0; i < l->count(); ++i) {
    if (!l->item(i)->isSelected()) continue;
    if (single_) {
      chosenOne_ = offered_[std::size_t(i)];
      break;
    }
    chosen_.push_back(offered_[std::size_t(i)]);
  }
  endDialog(plat::ui::IDOK);
}

CNewProjectNameDlg::CNewProjectNameDlg(QWidget* parent) : plat::ui::Dialog(parent) {}

FormDescription CNewProjectNameDlg::describe() {
  return {.texts = "ptree.dlg.214",
          .caption = Text::own(),
          .rows = {ctl::text("label"), ctl::edit(Control::Name).bind(name_, kv::kProjectNameBytes)},
          .buttons = ctl::okCancel()};
}

QLineEdit* CNewProjectNameDlg::edit() const { return controlAs<QLineEdit>(Control::Name); }

std::string CNewProjectNameDlg::name() const { return plat::ui::toGbk(name_.trimmed()); }
