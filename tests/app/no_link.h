#pragma once
// An instrument link that opens without a device and sends nothing: the program starts without
// its instrument.
#include "app/instrument_link.h"

namespace kvtest {

class NoLink : public InstrumentLink {
 public:
  bool open(int, int) override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
};

}  // namespace kvtest
