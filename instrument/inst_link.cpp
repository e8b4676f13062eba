/*
 * Chooses the serial device and couples the serial link to the paced send queue. Outgoing payloads
 * wait in the queue, whose callback frames them and passes them to the link; received ones come
 * out through drain. Write results travel back as differences between the link's running totals
 * and those already reported.
 */
#include "instrument/inst_link.h"

#include <cstdlib>

#include "instrument/framing.h"

namespace inst {

DeviceChoice chooseDevice(std::optional<int> storedPort, std::optional<std::string> storedDevice) {
  auto fromText = [](const std::string& text) {
    if (text == "sim") return DeviceChoice{DeviceChoice::Kind::Simulator, {}};
    return DeviceChoice{DeviceChoice::Kind::Path, text};
  };
  // An empty variable counts as unset, and so does an empty stored device on the next line.
  if (const char* env = std::getenv("KV7400_SERIAL"); env && *env) return fromText(env);
  if (storedDevice && !storedDevice->empty()) return fromText(*storedDevice);
  if (!storedPort) return {DeviceChoice::Kind::Simulator, {}};
  if (*storedPort <= 0) return {DeviceChoice::Kind::NoPort, {}};
  // Stored port 1 opens /dev/ttyS0.
  return {DeviceChoice::Kind::Path, "/dev/ttyS" + std::to_string(*storedPort - 1)};
}

InstLink::InstLink(const plat::Clock& clock, SendTimer& timer)
    : queue_(clock, timer, [this](std::span<const std::uint8_t> payload) {
        // If framing yields nothing, the callback returns false and nothing is sent.
        const auto wire = frameOwn(payload);    // framed the same way whatever the link type
        return wire && serial_.send(*wire, 0);  // the queue keeps the spacing
      }) {
  queue_.setFrameSource([this] { return serial_.lastReceiveTick(); });
  queue_.setConfirmedWrites(true);  // written means the bytes reached the device
}

void InstLink::collectOutcomes() {
  const plat::SerialLink::WriteOutcomes now = serial_.writeOutcomes();
  // With 7 writes seen and 10 now, 3 are reported. Updating seen_ before telling the queue keeps a
  // nested call from counting them twice.
  const std::uint64_t written = now.written - seen_.written, failed = now.failed - seen_.failed;
  seen_ = now;
  if (written + failed > 0) queue_.writeFinished(written, failed);
}

// Closing here, while both members still exist, lets the last outcomes reach the queue.
InstLink::~InstLink() { close(); }

bool InstLink::open(const std::string& path, int linkType) {
  close();
  linkType_ = linkType;
  const auto greeting = greetingFor(linkType);
  return serial_.open(path, lineSettingsFor(linkType), makeFrameParser(linkType), greeting);
}

void InstLink::close() {
  serial_.close();
  collectOutcomes();  // what closing dropped counts as failed now
}

std::size_t InstLink::drain(const std::function<void(const Received&)>& handle, std::size_t limit) {
  collectOutcomes();
  return serial_.drain(
      [&](const Received& r) {
        // The queue learns of the payload before the handler can queue a reply to it.
        queue_.noteFrame(r.tick);
        handle(r);
      },
      limit);
}

void InstLink::send(std::span<const std::uint8_t> payload, std::uint32_t gapMs, SendKind kind) {
  queue_.enqueue(payload, gapMs, kind);
}

void InstLink::setRawMode(bool on) { serial_.setRawMode(on && !isForeignLinkType(linkType_)); }

}  // namespace inst
