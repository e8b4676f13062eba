/*
 * Asks for the kind of foreign data and passes the chosen index, with the parent window, to
 * whatever handler is plugged in; Cancel ends the command before the handler is looked at.
 */
#include "display/ui/import_data_dlg.h"

#include "display/texts.h"
#include "plat/ui/text.h"

namespace kv {

using namespace plat::ui;
using C = CImportDataDlg::Control;

CImportDataDlg::CImportDataDlg(QWidget* parent) : Dialog(parent) {}

FormDescription CImportDataDlg::describe() {
  // A piece after the last '|' is not an entry.
  QStringList entries = qtext(txt::display::importEntries).split(QLatin1Char('|'));
  entries.removeLast();
  return {.dialog = 196,
          .caption = Text::own(),
          .rows = {ctl::combo(C::Source).label("source").items(entries).bind(m_nIndex)},
          .buttons = ctl::okCancel()};
}

ImportDataHandler& importDataHandler() {
  // One function object serves the whole run and starts out empty; callers get a reference, so
  // assigning to it plugs the importer in.
  static ImportDataHandler h;
  return h;
}

void OnImportData(QWidget* parent) {
  CImportDataDlg dlg(parent);
  if (dlg.doModal() != IDOK) return;
  if (importDataHandler()) importDataHandler()(dlg.GetIndex(), parent);
}

}  // namespace kv
