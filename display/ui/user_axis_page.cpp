/*
 * Lets the user pick the axis mode and type the four range ends, which count only in mode
 * kUserRanges. Opening the page corrects the mode, sets up the controls and, in defaults mode,
 * replaces the ranges with the stored ones. Apply and OK share commit(), which reads the fields,
 * refuses inverted ranges, rounds the rest and, in defaults mode, saves them.
 */
#include "display/ui/user_axis_page.h"

#include <QLineEdit>
#include <cmath>

#include "display/texts.h"
#include "data/float_math.h"
#include "plat/core/format.h"
#include "plat/core/settings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"

namespace kv {

using plat::ui::Text;
namespace ctl = plat::ui::ctl;

namespace {
constexpr CUserAxisPage::Control kRanges[4] = {
    CUserAxisPage::Control::XMax, CUserAxisPage::Control::XMin, CUserAxisPage::Control::YMax,
    CUserAxisPage::Control::YMin};
// The settings' names of the default ranges, in the order they are written.
struct DefaultValue {
  const char* name;
  float CUserAxisPage::*field;
};
// Pairs each settings name with its member, so loading and saving cannot disagree about which
// value belongs where.
constexpr DefaultValue kDefaults[4] = {{"YMaxValue", &CUserAxisPage::m_fYMax},
                                       {"YMinValue", &CUserAxisPage::m_fYMin},
                                       {"XMaxValue", &CUserAxisPage::m_fXMax},
                                       {"XMinValue", &CUserAxisPage::m_fXMin}};
}  // namespace

CUserAxisPage::CUserAxisPage(bool lock, QWidget* parent)
    : PropertyPage(169, parent), m_bLock(lock) {}

void CUserAxisPage::SetRanges(float xMin, float xMax, float yMin, float yMax) {
  m_fXMin = RoundToDecimals(xMin, 2);
  m_fXMax = RoundToDecimals(xMax, 2);
  m_fYMin = RoundToDecimals(yMin, 3);
  m_fYMax = RoundToDecimals(yMax, 3);
}

plat::ui::FormDescription CUserAxisPage::describe() {
  return {.dialog = 169,
          .rows = {ctl::combo(Control::Mode)
                       .text(Text::own())
                       .label("mode")
                       .bind(m_nMode)
                       .onPick([this](int index) {
                         // Stored at once, because enableRanges and commit look at m_nMode without
                         // reading the controls first.
                         m_nMode = index;
                         enableRanges();
                       }),
                   ctl::edit(Control::XMax).label().bind(m_fXMax),
                   ctl::edit(Control::XMin).label().bind(m_fXMin),
                   ctl::edit(Control::YMax).label().bind(m_fYMax),
                   ctl::edit(Control::YMin).label().bind(m_fYMin)}};
}

void CUserAxisPage::enableRanges() {
  for (Control c : kRanges) enable(c, m_nMode == kUserRanges);
}

bool CUserAxisPage::onInitDialog() {
  // A mode outside 0 to 2, such as 5, becomes 2 before the page is initialised with it.
  if (m_nMode < kFullView || m_nMode > kUserRanges) m_nMode = kUserRanges;
  const bool ok = PropertyPage::onInitDialog();
  // Done after the base initialisation, so updateData(false) must run again to show the loaded
  // values.
  if (m_bDefaults) {
    loadDefaults();
    if (m_bStandAlone && isRunningAlone())
      window()->setWindowTitle(plat::ui::qtext(txt::display::userAxisDefaults));
    updateData(false);
  }
  enable(Control::Mode, !m_bLock);
  enableRanges();
  return ok;
}

// A missing key leaves all four ranges as they were, and a missing value leaves just its own.
// Infinities and NaN become 0.
void CUserAxisPage::loadDefaults() {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing);
  if (!key) return;
  for (const DefaultValue& d : kDefaults) {
    const plat::reg::SzResult r = key->getSz(d.name, 32);
    if (r.status == plat::reg::SzStatus::Missing) continue;
    // A text that is not a number reads as 0.
    const double v = plat::atofC(r.text);
    this->*d.field = std::isfinite(v) ? static_cast<float>(v) : 0.0f;
  }
}

// Stops at the first value that fails; those written before it stay written.
bool CUserAxisPage::saveDefaults() const {
  auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Create);
  if (!key) return false;
  for (const DefaultValue& d : kDefaults)
    if (!key->setSz(d.name, plat::fmt("%.3f", double(this->*d.field)))) return false;
  return true;
}

bool CUserAxisPage::commit() {
  // In the other modes the typed ranges are neither read nor checked.
  if (m_nMode != kUserRanges) return true;
  if (!updateData(true)) return false;
  // Equal ends are accepted; the chart keeps a span of its own.
  auto refuse = [this](Control focus) {
    plat::ui::msgBox(txt::display::rangeInverted, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
    if (auto* e = controlAs<QLineEdit>(focus)) {
      e->setFocus();
      e->selectAll();
    }
    return false;
  };
  // Written as a negated comparison so that a NaN is refused too. 5 and 5 pass; a maximum of 4
  // with a minimum of 5 does not.
  if (!(m_fXMax >= m_fXMin)) return refuse(Control::XMax);
  if (!(m_fYMax >= m_fYMin)) return refuse(Control::YMax);
  // Rounds what updateData has just read, before saving: an X of 12.346 becomes 12.35.
  SetRanges(m_fXMin, m_fXMax, m_fYMin, m_fYMax);
  // The ranges apply to the chart also when they cannot be kept as defaults.
  if (m_bDefaults && !saveDefaults())
    plat::ui::msgBox(txt::display::optionsNotSaved, plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
  return true;
}

bool CUserAxisPage::onApply() { return commit(); }

void CUserAxisPage::onOK() {
  // A refused range leaves the page open with the faulty field selected.
  if (commit()) endAlone(plat::ui::IDOK);
}

}  // namespace kv
