#pragma once
// A serial device with a reader and a writer thread.
//
// The reader polls the device and an eventfd, reads all that is there, turns the bytes into
// payloads with a FrameParser (or passes chunks unframed in raw mode) and queues each one with
// its receive tick. The owner's thread drains the queue in arrival order; the reader never
// waits for it unless the queue is full, and then it simply stops reading the device until
// there is room again, so nothing already received is lost. Payloads of a closed port are never
// delivered: every open starts a new generation.
//
// The writer sends queued wire bytes in order, with a quiet gap after each, and counts each
// send as written only once all its bytes reached the device.
//
// A device that hangs up (or fails) while open is not read any more; the owner is notified
// as for received payloads and learns it from deviceLost(), then closes the link.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace plat {

// Line settings: 8 data bits and 1 stop bit always.
struct LineSettings {
  int baud = 115200;
  bool oddParity = true;  // parity bit sent; received parity is not checked
};

// Turns received bytes into payloads, keeping incomplete input between calls.
// Runs on the reader thread only.
class FrameParser {
 public:
  using Emit = std::function<void(std::span<const std::uint8_t>)>;
  virtual ~FrameParser() = default;
  virtual void feed(std::span<const std::uint8_t> bytes, const Emit& emit) = 0;
};

class SerialLink {
 public:
  static constexpr std::size_t kQueueCapacity = 65536;
  static constexpr std::size_t kReadBufferSize = 10240;
  static constexpr std::size_t kMaxWrite = 256;

  struct Received {
    std::uint32_t tick = 0;  // plat::tickMs() when the reader took the bytes
    bool raw = false;        // an unframed chunk (raw mode)
    std::vector<std::uint8_t> bytes;
  };

  struct Stats {
    std::uint64_t payloads = 0;  // queued payloads and raw chunks
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t writesQueued = 0;
    std::uint64_t writesDone = 0;     // sends whose bytes all reached the device
    std::uint64_t writesFailed = 0;   // wire writes that could not be completed
    std::uint64_t writesDropped = 0;  // still queued when closing ran out of time
    std::uint64_t queueFull = 0;      // times the reader paused because the owner fell behind
    bool deviceLost = false;          // the device hung up or failed while open
  };

  SerialLink();
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Called on the reader thread when the queue turns from empty to filled, when the device
  // hangs up, and on the writer thread when sends have finished; the owner posts one call to
  // its own thread that runs drain() (and looks at writeOutcomes() and deviceLost()).
  // Set it before open().
  void setNotify(std::function<void()> notify);

  // Opens a terminal device exclusively in raw mode with the given line settings, discards
  // input that arrived before, writes `greeting` (if any) and starts the threads. A link that is
  // open is closed first.
  // On failure the link stays closed and lastError() tells why.
  bool open(const std::string& path, const LineSettings& line, std::unique_ptr<FrameParser> parser,
            std::span<const std::uint8_t> greeting = {});
  // Writes what was already queued (skipping pauses, for at most half a second), stops both
  // threads and closes the device; received payloads still queued are dropped and nothing more
  // is delivered. Closing a closed link does nothing.
  void close();
  bool isOpen() const { return open_.load(); }
  const std::string& path() const { return path_; }
  const std::string& lastError() const { return error_; }
  // Incremented by every successful open.
  std::uint32_t generation() const { return generation_.load(); }

  // Queues wire bytes for the writer, followed by `gapMs` of quiet. False when the link is
  // closed or the bytes are empty or longer than kMaxWrite.
  bool send(std::span<const std::uint8_t> wire, std::uint32_t gapMs = 10);
  // Queues a quiet gap.
  bool pause(std::uint32_t ms);

  void setRawMode(bool on) { raw_.store(on); }
  bool rawMode() const { return raw_.load(); }

  // Hands queued payloads of the current generation to `handle` in arrival order, at most
  // `limit` of them; returns how many were handled. Safe to call close() from the handler.
  // The notification comes again only after a drain() that emptied the queue, so a caller that
  // stops at `limit` calls drain() again itself (pending() tells whether it must).
  std::size_t drain(const std::function<void(const Received&)>& handle,
                    std::size_t limit = std::numeric_limits<std::size_t>::max());
  std::size_t pending() const;
  // Receive tick of the newest payload queued since open, live from the reader.
  std::optional<std::uint32_t> lastReceiveTick() const;
  Stats stats() const;

  // What became of the sends handed to send(), in total since construction: written whole, or
  // failed (a write error, or still queued when closing ran out of time). The greeting of
  // open() is not counted.
  struct WriteOutcomes {
    std::uint64_t written = 0;
    std::uint64_t failed = 0;
  };
  WriteOutcomes writeOutcomes() const;
  // The device hung up or failed since the last open(); the link is still open until close().
  bool deviceLost() const;

 private:
  struct Entry {
    std::uint32_t generation;
    Received received;
  };
  struct WriteItem {
    std::vector<std::uint8_t> bytes;
    std::uint32_t gapMs;
    bool counted = true;  // a send of the owner (not the greeting)
  };

  void readerLoop(std::uint32_t generation);
  void writerLoop();
  void push(std::uint32_t generation, std::uint32_t tick, bool raw,
            std::span<const std::uint8_t> bytes, bool& notify);
  bool writeAll(std::span<const std::uint8_t> bytes);
  void noteWrite(const WriteItem& item, bool ok);
  void notifyOwner();

  int fd_ = -1;
  int wakeFd_ = -1;
  std::string path_;
  std::string error_;
  std::unique_ptr<FrameParser> parser_;
  std::function<void()> notify_;
  std::atomic<bool> open_{false};
  std::atomic<bool> raw_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> flushing_{false};                    // close() is handing over the last writes
  std::chrono::steady_clock::time_point flushDeadline_;  // guarded by writeMutex_
  std::atomic<std::uint32_t> generation_{0};

  mutable std::mutex queueMutex_;
  std::condition_variable spaceFreed_;
  std::deque<Entry> queue_;
  bool notifyPending_ = false;
  std::optional<std::uint32_t> lastTick_;

  std::mutex writeMutex_;
  std::condition_variable writeReady_;
  std::deque<WriteItem> writes_;

  mutable std::mutex statsMutex_;
  Stats stats_;
  WriteOutcomes outcomes_;                            // guarded by statsMutex_
  mutable std::atomic<bool> outcomeNotified_{false};  // a notification for outcomes is on its way

  std::thread reader_;
  std::thread writer_;
};

}  // namespace plat
