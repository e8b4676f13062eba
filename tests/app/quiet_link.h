#pragma once
// An instrument link that is always open and sends nothing: the program's windows without the
// serial line.
#include "app/instrument_link.h"

namespace kvtest {

class QuietLink : public InstrumentLink {
 public:
  bool open(int, int) override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
};

}  // namespace kvtest
