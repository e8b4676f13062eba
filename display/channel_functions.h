#pragma once
// The data functions of the two acquisition channels (Y = A x X + B into another unit) and the
// parameters of the moving-average filter, with their settings.
#include <array>
#include <cstdint>
#include <string>

namespace kv {

struct ChlFuncRecord {
  std::int32_t enabled = 0;
  std::int32_t type = 1;  // 1: the straight line, the only function offered
  char unit[8] = {'m', 'V', 0, 0, 0, 0, 0, 0};
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};
static_assert(sizeof(ChlFuncRecord) == 32);

using ChlFuncPair = std::array<ChlFuncRecord, 2>;

// "%.3f," of A, B, C and D: "2.000,-0.500,0.000,0.000,".
std::string FuncParaText(const ChlFuncRecord& r);
// Writes "UseFunc<n>", "FuncType<n>", "FuncPara<n>", "YUnit<n>" under the function key; false
// when the key cannot be opened or a value cannot be written.
bool SaveChlFuncs(const ChlFuncPair& funcs);
// Reads them back; missing values keep the record's.
void LoadChlFuncs(ChlFuncPair& funcs);

struct MovingAvgParams {
  std::int32_t use = 1;
  std::int32_t timeMs = 1000;
  std::int32_t whole = 1;
  float start = 0.0f, end = 0.0f;
};
// The dialog's OK: false (stay open) when start lies after end; a time below 100 ms becomes 100.
bool AcceptMovingAvg(MovingAvgParams& p);

}  // namespace kv
