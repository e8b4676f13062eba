#pragma once
// The latest maintenance (GLP) counters and correction values the modules reported, as the
// status panel keeps them for its GLP dialogs: times as "hh:mm:ss" texts, counts as ints. They
// start at the values a panel shows before any answer.
#include <array>
#include <string>

#include "instrument/panel_dialogs.h"

namespace inst {

struct MaintenanceCopies {
  // Column oven and manual injection valve.
  std::string ovenTime = "00:00:00";
  std::string ovenPowerOnTime = "00:00:00";
  std::string microPumpTime = "00:00:00";
  std::string derivTime = "00:00:00";
  int valveTotal = 0;
  int valveSincePowerOn = 0;
  // Pump positions A, B, C (extraction pump) and D or the CMC unit's pump.
  std::array<PumpCounters, 4> pumps{};
  std::array<float, 4> pressureConstant{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, 4> pressureZero{};
  std::array<float, 4> flowCorrection{1.0f, 1.0f, 1.0f, 1.0f};
  // Autosampler.
  int syringeVolume = 0;
  int injectionValveCount = 0;
  int syringeValveCount = 0;
  int secondSyringeValveCount = 0;
  std::string samplerNumber = "AS001";  // GBK, the autosampler's instrument number
  // Low-pressure quaternary gradient unit.
  std::string quatValveTime = "00:00:00";
  std::string quatDegasserTime = "00:00:00";
  std::string quatMixerTime = "00:00:00";
};

}  // namespace inst
