#pragma once
// The program's link to the instrument: the serial device with the framing of its link type,
// the paced send queue in front of it, and the choice of device.
//
// How the main window drives it (all on the user-interface thread except the notification):
//   link.setNotify([w] { post a queued call to w that runs link.drain(handler) });
//   the handler gets each payload with its receive tick, in order (the INSTFRAME handling);
//   a single-shot precise timer implements SendTimer and calls link.onTimer() when it fires;
//   inst::setPacketSender([&](auto p, auto kind) { link.send(p, gap, kind); }) routes
//   CInstPacket::SendCommand here, each command placed in the queue by its kind;
//   link.queue().setEnabled(commMode == 0); link.pause(50) between modules of a download;
//   link.queue().withdraw(SendKind::Download) when a channel starts acquiring;
//   link.queue().setDrainedCallback(...) reports how many commands of a batch reached the
//   device and how many failed, once the writer has reported on each of them.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "instrument/framing.h"
#include "instrument/send_queue.h"
#include "plat/core/serial_link.h"

namespace inst {

// Which device the settings name. KV7400_SERIAL overrides everything; a stored "CommDevice"
// (a path, or "sim") wins over the port number; port n is /dev/ttyS<n-1>; n <= 0 is no port.
// With nothing stored (a fresh installation) the simulator is used.
struct DeviceChoice {
  enum class Kind { Path, Simulator, NoPort };
  Kind kind = Kind::NoPort;
  std::string path;  // for Kind::Path
};
DeviceChoice chooseDevice(std::optional<int> storedPort, std::optional<std::string> storedDevice);

class InstLink {
 public:
  using Received = plat::SerialLink::Received;

  InstLink(const plat::Clock& clock, SendTimer& timer);
  ~InstLink();

  // Called on the reader thread when payloads are waiting; post one drain() to the UI thread.
  void setNotify(std::function<void()> notify) { serial_.setNotify(std::move(notify)); }

  // Opens the device for a link type (17 own instrument; 18, 19, 20 other makers' detectors).
  bool open(const std::string& path, int linkType);
  void close();
  bool isOpen() const { return serial_.isOpen(); }
  // The device hung up while open (see SerialLink::deviceLost); the owner closes the link.
  bool deviceLost() const { return serial_.isOpen() && serial_.deviceLost(); }
  int linkType() const { return linkType_; }
  const std::string& lastError() const { return serial_.lastError(); }

  // Received payloads (or raw chunks) in arrival order with their receive ticks; each one
  // also keeps the send gate open. Hands the outcomes of finished writes to the queue first.
  std::size_t drain(const std::function<void(const Received&)>& handle,
                    std::size_t limit = std::numeric_limits<std::size_t>::max());

  // Queues a payload for the wire, framed, with a quiet gap after it.
  void send(std::span<const std::uint8_t> payload,
            std::uint32_t gapMs = PacedSendQueue::kCommandGapMs, SendKind kind = SendKind::Command);
  void pause(std::uint32_t ms, SendKind kind = SendKind::Command) { queue_.pause(ms, kind); }
  // The owner's timer fired (see SendTimer).
  void onTimer() { queue_.onTimer(); }
  // Raw mode passes received chunks unframed (own link type only; the serial monitor).
  void setRawMode(bool on);

  PacedSendQueue& queue() { return queue_; }
  plat::SerialLink& serial() { return serial_; }
  const plat::SerialLink& serial() const { return serial_; }

 private:
  void collectOutcomes();

  plat::SerialLink serial_;
  PacedSendQueue queue_;
  plat::SerialLink::WriteOutcomes seen_;  // outcomes already handed to the queue
  int linkType_ = kOwnLinkType;
};

}  // namespace inst
