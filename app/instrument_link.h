#pragma once
// What the main frame needs of the instrument link. The program wires the real link (a serial
// device or the simulated instrument); without one the frame runs without an instrument.
#include <cstdint>
#include <functional>
#include <span>

#include "instrument/send_kind.h"

class InstrumentLink {
 public:
  // One received payload (or, in raw mode, an unframed chunk) with the tick at which the
  // reader took it. Called on the user-interface thread, one at a time, in arrival order.
  using Receiver =
      std::function<void(std::span<const std::uint8_t> bytes, std::uint32_t tick, bool raw)>;

  virtual ~InstrumentLink() = default;
  // Opens port `port` for instrument type `linkType`; the link reports its own failures.
  virtual bool open(int port, int linkType) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // Where received payloads go. Set before open().
  virtual void setReceiver(Receiver) {}
  // Called on the user-interface thread when the device hung up: the link has closed itself
  // and stays closed until it is opened again.
  virtual void setLostHandler(std::function<void()>) {}
  // Queues a payload for the wire; it leaves paced, and whether it may leave is judged then.
  // The kind places it in the queue (a person's controls first, answers never twice).
  virtual void send(std::span<const std::uint8_t>, inst::SendKind) {}
  // Queues a quiet gap (between the modules of a download) in the batch of that kind.
  virtual void pause(std::uint32_t, inst::SendKind) {}
  // A channel starts acquiring: what still waits of a condition download is not sent.
  virtual void withdrawDownloads() {}
  // Off while the communication mode is not the serial link: every command is dropped.
  virtual void setSendEnabled(bool) {}
  // A payload was taken in at `tick` (the made-up start-up packet too): it keeps sending open.
  virtual void noteFrame(std::uint32_t) {}
  // True when nothing has been received yet or the last payload is more than 5000 ms old.
  virtual bool isStale() { return true; }
  // Received payloads wait to be handed over (the interface was busy).
  virtual bool hasWaiting() const { return false; }
  // Raw mode: received chunks are handed over unframed (the serial monitor); no packet is
  // decoded meanwhile.
  virtual void setRawMode(bool) {}
};
