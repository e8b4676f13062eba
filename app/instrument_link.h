#pragma once
// What the main frame needs of the serial link at creation and close. The program wires the
// real link; without one the frame runs without an instrument.
class InstrumentLink {
 public:
  virtual ~InstrumentLink() = default;
  // Opens port `port` for instrument type `linkType`; the link reports its own failures.
  virtual bool open(int port, int linkType) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
};
