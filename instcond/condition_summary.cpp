/*
 * Turns one stored condition record into the texts shown for it, without keeping state between
 * calls. The two mode names are looked up by index, the numbers go through fixed formats, and the
 * wavelength line is built by detector mode from string-table formats.
 */
#include "instcond/condition_summary.h"

#include <span>

#include "data/float_math.h"
#include "data/texts.h"
#include "instcond/texts.h"
#include "instrument/texts.h"
#include "plat/core/format.h"
#include "plat/core/strings.h"

namespace kv {
namespace {

// The position is the pump mode, so the order here must follow the values 0, 1 and 2.
constexpr plat::TextId kSeparationModes[] = {txt::instcond::isocratic, txt::instcond::gradient,
                                             txt::instrument::quatMixer};

std::string textOf(int index, std::span<const plat::TextId> ids) {
  // A mode outside the table gives an empty text. The sign is tested before the cast, which would
  // turn -1 into a huge index.
  if (index < 0 || std::size_t(index) >= ids.size()) return {};
  return plat::text(ids[std::size_t(index)]);
}

// The wavelength format of a detector mode: its string after the first colon.
std::string wavelengthFormat(plat::TextId id) {
  const std::string text = plat::text(id);
  const std::size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

std::string wavelengthText(const InstCondRecord& c) {
  std::string s;
  switch (c.DetMode) {
    case 0:
      s = plat::fmt(wavelengthFormat(txt::instcond::summarySingle), toIntSat(c.Wavelength));
      break;
    case 1: {
      int first = 0, last = 0;
      // A program without steps shows 0 and 0. Otherwise the first and last steps count, not the
      // lowest and highest wavelength.
      if (!c.WaveSteps.empty()) {
        first = toIntSat(c.WaveSteps.front().StepWavelength);
        last = toIntSat(c.WaveSteps.back().StepWavelength);
      }
      s = plat::fmt(wavelengthFormat(txt::instrument::summaryProgram), first, last);
      break;
    }
    case 2:
      s = plat::fmt(wavelengthFormat(txt::instrument::summaryScan), toIntSat(c.ScanStart),
                    toIntSat(c.ScanEnd), double(c.ScanStep));
      break;
    default:
      break;
  }
  // Blanks left after the colon are cut; an unknown mode leaves s empty and ends here too.
  const std::size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

}  // namespace

ConditionSummary summarizeCondition(const InstCondRecord& c, bool pumpBAlive) {
  ConditionSummary out;
  out.separationMode = textOf(c.PumpMode, kSeparationModes);
  out.detectorMode = textOf(c.DetMode, txt::data::detectorModeNames);
  out.ovenTemp = plat::fmt("%.2f", double(c.OvenTemp));
  if (c.PumpMode != 1)
    out.flow = pumpBAlive ? plat::fmt("%.2f,%.2f", double(c.FlowA), double(c.FlowB))
                          : plat::fmt("%.2f", double(c.FlowA));
  out.responseTime = plat::fmt("%.1f", double(c.ResponseTime));
  out.wavelength = wavelengthText(c);
  out.columnModel = plat::getField(c.ColumnModel);
  out.columnSpec = plat::getField(c.ColumnSpec);
  return out;
}

}  // namespace kv
