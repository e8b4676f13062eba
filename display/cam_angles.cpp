/*
 * Turns delays in minutes into pump angles, and angles into text. camListText() sends every delay
 * through camAngleText(), so the list and a single value share one formula and one format.
 */
#include "display/cam_angles.h"

#include <algorithm>

#include "data/float_math.h"
#include "plat/core/format.h"
#include "plat/core/gbk.h"

namespace kv {

// At 2 revolutions per minute a delay of 0.25 minutes is half a turn: 0.25 * 360 * 2 = 180.
float camAngle(float minutes, float speed) { return minutes * 360.0f * speed; }

std::string camAngleText(float minutes, float speed, bool emptyForZero) {
  // The delay is tested, not the angle: at speed 0 a measured delay still prints "0.000".
  if (emptyForZero && FloatEqual(minutes, 0.0f)) return {};
  return plat::fmt("%.3f", double(camAngle(minutes, speed)));
}

std::string camListText(const std::string& headerUtf8, const std::vector<CamDelays>& rows,
                        float speed) {
  // Bars replaced before the conversion: in GBK a bar's byte may be half of a character.
  std::string header = headerUtf8;
  std::replace(header.begin(), header.end(), '|', '\t');
  std::string out = plat::utf8ToGbk(header) + "\r\n";
  int n = 0;
  for (const CamDelays& d : rows)
    out += plat::fmt("%d\t%s\t%s\t%s\t%s\r\n", ++n, camAngleText(d.D1, speed, false),
                     camAngleText(d.D2, speed, false), camAngleText(d.D3, speed, false),
                     camAngleText(d.D4, speed, false));
  return out;
}

}  // namespace kv
