#pragma once
// Axis divisions and tick steps for chart and curve scales.

namespace kv {
int GetRoundStep(float x);
// Number of grid divisions for an axis span.
int GetAxisDivisions(float span);
// Tick step: a tenth of the next half or whole power of ten; 1.0 when none fits.
float GetAxisTickStep(float x);

}  // namespace kv
