/*
 * Shows three colour pickers, filled from the settings over built-in defaults, and writes them
 * back on OK. The pickers, their defaults and the settings' names are parallel arrays joined by
 * index, so their order must stay the same.
 */
#include "display/ui/color_set_dlg.h"

#include "display/texts.h"
#include "plat/core/settings.h"
#include "plat/ui/message_box.h"

namespace kv {

namespace ctl = plat::ui::ctl;

namespace {
// The settings' names of the three colours, in the order of the pickers.
constexpr const char* kNames[3] = {"BackColor", "LineColor", "BaseColor"};
}  // namespace

CColorSetDlg::CColorSetDlg(QWidget* parent) : Dialog(parent) {}

plat::ui::FormDescription CColorSetDlg::describe() {
  auto picker = [](Control c) {
    return ctl::widget(c, [](QWidget* parent) { return new plat::ui::ColorButton(parent); })
        .label();
  };
  return {.dialog = 141,
          .caption = plat::ui::Text::own(),
          .rows = {picker(Control::Back), picker(Control::Line), picker(Control::Base)},
          .buttons = ctl::okCancel()};
}

bool CColorSetDlg::onInitDialog() {
  const bool ok = Dialog::onInitDialog();
  for (int i = 0; i < 3; ++i) picker(kPickers[i])->setColor(kDefaults[std::size_t(i)]);
  // Opened only if it exists; without a settings key the defaults set above stay.
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return ok;
  // A missing value keeps the default.
  for (int i = 0; i < 3; ++i)
    if (auto v = key->getDword(kNames[i])) picker(kPickers[i])->setColor(*v);
  return ok;
}

void CColorSetDlg::onOK() {
  bool saved = false;
  if (auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create)) {
    saved = true;
    for (int i = 0; i < 3; ++i)
      if (!key->setDword(kNames[i], picker(kPickers[i])->color())) {
        saved = false;
        // The first failed write ends the loop; colours written before it stay in the settings.
        break;
      }
  }
  if (!saved)
    plat::ui::msgBox(txt::display::optionsNotSaved, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  // Closes with OK after a failed save too, so the caller reloads whatever was stored.
  endDialog(plat::ui::IDOK);
}

}  // namespace kv
