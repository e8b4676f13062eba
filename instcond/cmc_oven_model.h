#pragma once
// The CMC column-oven page (dialog 403) as a model: the oven temperature, whether the oven starts
// with the instrument, and the on/off button that shows the oven's state and switches it.
#include <cstdint>

#include "data/records.h"
#include "instcond/condition_send.h"

namespace kv {

struct CmcOvenModel {
  float ovenTemp = 30.0f;  // deg C
  bool autoStart = false;  // check box 1058 "开机自启动"
  bool ovenOn = false;     // what button 2303 shows

  void loadInstCond(const InstCondRecord& r);
  void saveInstCond(InstCondRecord& r) const;

  // A click on the oven button: the button shows the other state and the oven is switched to
  // what it shows. While a channel acquires nothing is sent and the button keeps its state.
  SendPlan toggleOven(std::uint8_t address, bool acquiring);
  // OK in stand-alone use: the temperature and the start switch.
  SendPlan standaloneOk(std::uint8_t address, bool acquiring) const;
};

}  // namespace kv
