#pragma once
// The pump cam test in angles: the delays the cam test measures (minutes) turned into degrees
// at the pump speed the analyst enters, as the dialogs show them and as the list is exported.
#include <string>
#include <vector>

#include "display/cam_test.h"

namespace kv {

// Degrees of a delay at a speed in revolutions per minute.
float camAngle(float minutes, float speed);
// "%.3f" of the angle; with emptyForZero an empty text for a delay of 0 (the single test shows
// no angle for a delay it did not measure).
std::string camAngleText(float minutes, float speed, bool emptyForZero);
// The export of the list: the header (tabs for the bars of `headerUtf8`) and one line per cycle
// "n\tD1\tD2\tD3\tD4" in angles, CR LF; GBK.
std::string camListText(const std::string& headerUtf8, const std::vector<CamDelays>& rows,
                        float speed);

}  // namespace kv
