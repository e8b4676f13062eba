#pragma once
// What the autosampler parameter dialog and its axis move dialog work on: a copy of the
// parameters, the three valve states and the four axis checks as the autosampler reports them,
// and the commands the dialog's buttons send. A valve is switched only after the
// administrator's gate has passed. Values that do not fit are refused with their range.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "instcond/sampler_commands.h"
#include "instcond/sampler_input.h"
#include "instcond/sampler_records.h"

namespace kv {

// The controls of the parameter dialog, by their template numbers.
enum class ParaControl : int {
  Syringe = 1514,
  LoopVolume = 1388,
  WashDepth = 1387,
  WashVolume = 1510,
  TrayA = 1511,
  TrayB = 1512,
  InjectValve = 1395,  // state texts; the switch buttons are 1507..1509
  SyringeValve = 1398,
  SyringeValve2 = 1513,
  SwitchValve1 = 1507,
  MoveX = 1412,   // .. 1415
  CheckX = 1416,  // .. 1419
};
// The check result texts of axes X, Y, Z, I.
inline constexpr std::array<int, 4> kAxisResultControls{1405, 1406, 1409, 1420};

// The parameters as the dialog's controls hold them.
struct ParaForm {
  int syringe = 0, trayA = 0, trayB = 0;  // drop-list indices
  std::string loopVolume, washVolume;     // uL
  std::string washDepth;                  // mm, "%.1f"

  bool operator==(const ParaForm&) const = default;
};

// The distance of one axis move (dialog 422): 10.0 mm for X and Y, 1.0 mm for Z and I.
class SamplerMoveEditor {
 public:
  static constexpr int kDistanceControl = 2311;
  // Axis 0..3: X, Y, Z, I.
  explicit SamplerMoveEditor(int axis);

  int axis() const { return axis_; }
  // "移动%c轴" with the axis letter (UTF-8).
  std::string caption() const;
  std::string distanceText() const { return fieldText(distance_, true); }
  // The typed distance in tenths of a millimetre ("2.55" moves 25); false with the range when
  // it is negative or does not fit the command.
  bool confirm(std::string_view text, InputRefusal* refusal);
  std::int16_t distance() const { return std::int16_t(distance_); }

 private:
  int axis_;
  long long distance_;
};

class SamplerParaEditor {
 public:
  static constexpr int kAxes = 4, kValves = 3;

  // Starts from the main frame's parameters.
  SamplerParaEditor(const AsParaRecord& params, SamplerLink& link);

  ParaForm form() const;
  const AsParaRecord& params() const { return params_; }

  // The one-shot timer after opening asks for the valve states unless they came already.
  void onFirstTimer();
  // The 2-second timer asks again while the states are missing; false once the states and all
  // four axis results are in (the timer stops).
  bool onRepeatTimer();

  // The autosampler's answers (0x84 and the echo of 0x23) while the dialog is open.
  void SetValveStates(int injectValve, int syringeValve, int syringeValve2);
  // Axis 0..3 and its result; any other axis changes nothing.
  void SetAxisCheckResult(int axis, int result);
  bool valveStatesReceived() const { return valvesReceived_; }
  bool axisChecked(int axis) const;
  // "LOAD"/"INJECT" for the injection valve, "OFF"/"ON" for the others, as last reported.
  std::string valveText(int valve) const;
  // "正确", "错误" or empty (UTF-8).
  std::string axisResultText(int axis) const;

  // "检验" of axis 0..3.
  void checkAxis(int axis);
  // "移动" of axis 0..3, once the move dialog has been confirmed.
  void moveAxis(const SamplerMoveEditor& move);
  // "切换" of valve 0..2: only when `adminGate` passes is the valve's state inverted and sent;
  // false otherwise (nothing is sent). The text follows when the autosampler reports again.
  bool switchValve(int valve, const std::function<bool()>& adminGate);

  // "确认": the parameters the controls hold, written to "aspara.pty" and sent; nullopt with
  // nothing sent when a value is refused or the file cannot be written (the dialog stays). The
  // caller hands the record to the main frame.
  std::optional<AsParaRecord> confirm(const ParaForm& form, const std::string& folder,
                                      InputRefusal* refusal);

 private:
  AsParaRecord params_;
  SamplerLink& link_;
  bool valvesReceived_ = false;
  std::array<int, kValves> valves_{};    // the states the next switch inverts
  std::array<int, kValves> reported_{};  // the states the texts show
  std::array<std::optional<int>, kAxes> axisResults_{};
};

}  // namespace kv
