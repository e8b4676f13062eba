#pragma once
// Runs an InstrumentModel on the master side of a pseudo-terminal: reads and de-frames what the
// program writes (and captures it), writes answers, status and detector data.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/instrument_model.h"

namespace sim {

struct Captured {
  std::uint32_t ms = 0;  // since the host started
  std::vector<std::uint8_t> payload;
};

// The lines of a capture file ("<ms> <hex payload>"), in order; an unreadable file gives none,
// and a line still being written gives what it holds so far.
std::vector<Captured> readCaptureFile(const std::string& path);

class SimHost {
 public:
  // `masterFd` stays owned by the caller and must outlive the host.
  SimHost(int masterFd, InstrumentModel& model);
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // Also appends "<ms> <hex payload>" lines for every received frame to this file.
  bool setCaptureFile(const std::string& path);
  // Appends "<ms> <hex payload>" lines for every payload this instrument puts on the wire
  // (answers, status, detector data, scenario frames; not raw junk) to this file. Set it
  // before run() or start().
  bool setSentCaptureFile(const std::string& path);

  // Runs on the calling thread until stop() or requestStop() is called.
  void run();
  // Runs on an own thread.
  void start();
  // Ends run() and joins the own thread, if any.
  void stop();
  // Only asks run() to end; safe from a signal handler.
  void requestStop();

  // Writes these payloads framed, back to back, as fast as the pseudo-terminal takes them.
  void sendBurst(std::vector<std::vector<std::uint8_t>> payloads);
  // Writes these bytes as they are.
  void sendRaw(std::vector<std::uint8_t> bytes);
  // True when nothing waits to be written.
  bool idle() const;

  std::vector<Captured> captured() const;
  std::size_t capturedCount() const;

 private:
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    std::size_t done = 0;
    std::uint32_t notBeforeMs = 0;
    bool periodic = false;
  };
  std::uint32_t elapsedMs() const;
  void queueOutputs(std::vector<Output> outputs, std::uint32_t nowMs);
  void takeInbox();
  bool writeSome(std::uint32_t nowMs);
  void onPayload(std::span<const std::uint8_t> payload, std::uint32_t nowMs);

  int master_;
  int wakeFd_;
  InstrumentModel& model_;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};

  std::deque<Chunk> out_;
  std::size_t outBytes_ = 0;

  mutable std::mutex inboxMutex_;
  std::deque<Chunk> inbox_;
  std::atomic<bool> busy_{false};

  mutable std::mutex captureMutex_;
  std::vector<Captured> captured_;
  int captureFd_ = -1;
  int sentFd_ = -1;  // set before run() or start()
};

}  // namespace sim
