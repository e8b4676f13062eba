#pragma once
// The two panes of the calibration window, wired to the project tree (saving the lines into
// the standards' files) and the report settings (the print-out's header, footer and fonts).
#include "methods/ui/adjust_curve_view.h"
#include "methods/ui/adjust_view.h"

kv::CAdjustView* makeCalibrationTable();
kv::CAdjustCurveView* makeCalibrationCurve();
