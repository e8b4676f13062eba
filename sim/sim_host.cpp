/*
 * Connects the instrument model to the pseudo-terminal in a single poll loop. Each pass of run()
 * lets the model advance, queues what it produced, takes over what other threads left in the
 * inbox, writes what is due, then sleeps until data, a wake-up or the next due time; received
 * payloads go through onPayload to the model, and the answers are written in the next pass. out_
 * and outBytes_ belong to the thread in run() and have no lock. Other threads reach the loop
 * through inbox_, under its mutex, and wake it with the eventfd.
 */
#include "sim/sim_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "instrument/framing.h"

namespace sim {
namespace {
constexpr std::size_t kPeriodicBacklog = 4096;  // nobody reads: a real line would lose these too
// A chunk is closed once it has reached this size, so it may exceed it by part of a frame.
constexpr std::size_t kBurstChunk = 8192;
constexpr std::uint32_t kSplitGapMs = 20;
// Upper bound for one sleep, so the model is advanced regularly even when nothing is due.
constexpr int kMaxWaitMs = 100;

std::string hexLine(std::uint32_t ms, std::span<const std::uint8_t> payload) {
  static const char digits[] = "0123456789abcdef";
  std::string s = std::to_string(ms);
  for (std::uint8_t b : payload) {
    s.push_back(' ');
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 0x0F]);
  }
  s.push_back('\n');
  return s;
}
}  // namespace

// Reading a line stops at the first word that is not two hex digits and keeps the bytes before it:
// "120 20 70 8" gives ms 120 and 20 70. The digit test comes first because std::stoul throws on
// text it cannot convert.
std::vector<Captured> readCaptureFile(const std::string& path) {
  std::vector<Captured> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    Captured c;
    if (!(words >> c.ms)) continue;
    for (std::string hex; words >> hex;) {
      if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
          !std::isxdigit(static_cast<unsigned char>(hex[1])))
        break;
      c.payload.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
    }
    out.push_back(std::move(c));
  }
  return out;
}

SimHost::SimHost(int masterFd, InstrumentModel& model)
    : master_(masterFd),
      wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      model_(model),
      start_(std::chrono::steady_clock::now()) {
  // Without O_NONBLOCK a full terminal buffer would block write() and with it the whole loop,
  // reads included.
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags >= 0) ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

SimHost::~SimHost() {
  // The thread must have ended before the descriptors it uses are closed.
  stop();
  if (captureFd_ >= 0) ::close(captureFd_);
  if (sentFd_ >= 0) ::close(sentFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool SimHost::setCaptureFile(const std::string& path) {
  // Opened before the old file is given up, so a failed open leaves a running capture as it was.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::lock_guard lock(captureMutex_);
  if (captureFd_ >= 0) ::close(captureFd_);
  captureFd_ = fd;
  return true;
}

bool SimHost::setSentCaptureFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (sentFd_ >= 0) ::close(sentFd_);
  sentFd_ = fd;
  return true;
}

std::uint32_t SimHost::elapsedMs() const {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start_)
                                        .count());
}

void SimHost::start() {
  if (thread_.joinable()) return;
  // Cleared here so that the host can be started again after stop().
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
}

void SimHost::requestStop() {
  // The flag is set before the wake-up, so the loop finds it when poll() returns.
  stopping_ = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);  // async-signal-safe
}

void SimHost::stop() {
  requestStop();
  // A thread cannot join itself, so a call from the host's own thread only requests the end.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// Payloads that frameOwn cannot frame are left out. The chunks are built before the lock is taken,
// which keeps the loop from waiting on the framing.
void SimHost::sendBurst(std::vector<std::vector<std::uint8_t>> payloads) {
  std::deque<Chunk> chunks;
  Chunk current;
  for (const auto& p : payloads) {
    const auto wire = inst::frameOwn(p);
    if (!wire) continue;
    current.bytes.insert(current.bytes.end(), wire->begin(), wire->end());
    if (current.bytes.size() >= kBurstChunk) chunks.push_back(std::exchange(current, Chunk{}));
  }
  if (!current.bytes.empty()) chunks.push_back(std::move(current));
  {
    std::lock_guard lock(inboxMutex_);
    for (Chunk& c : chunks) inbox_.push_back(std::move(c));
    // Set under the same lock as the push, so writeSome cannot clear it between the two.
    busy_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
}

void SimHost::sendRaw(std::vector<std::uint8_t> bytes) {
  {
    std::lock_guard lock(inboxMutex_);
    Chunk c;
    c.bytes = std::move(bytes);
    inbox_.push_back(std::move(c));
    busy_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
}

bool SimHost::idle() const { return !busy_.load(); }

std::vector<Captured> SimHost::captured() const {
  std::lock_guard lock(captureMutex_);
  return captured_;
}

std::size_t SimHost::capturedCount() const {
  std::lock_guard lock(captureMutex_);
  return captured_.size();
}

void SimHost::takeInbox() {
  std::lock_guard lock(inboxMutex_);
  while (!inbox_.empty()) {
    // Counted before the move empties the chunk. A large burst therefore also holds back periodic
    // output in queueOutputs.
    outBytes_ += inbox_.front().bytes.size();
    out_.push_back(std::move(inbox_.front()));
    inbox_.pop_front();
  }
}

void SimHost::queueOutputs(std::vector<Output> outputs, std::uint32_t nowMs) {
  for (Output& o : outputs) {
    // Tested before the sent capture is written, so a dropped status does not appear there. Output
    // that is not periodic is queued whatever the backlog.
    if (o.periodic && outBytes_ > kPeriodicBacklog) continue;
    if (sentFd_ >= 0 && o.wire != Output::Wire::Raw) {
      const std::string line = hexLine(nowMs, o.bytes);
      [[maybe_unused]] const ssize_t w = ::write(sentFd_, line.data(), line.size());
    }
    if (o.wire == Output::Wire::Raw) {
      outBytes_ += o.bytes.size();
      out_.push_back({std::move(o.bytes), 0, nowMs, o.periodic});
      continue;
    }
    auto wire = inst::frameOwn(o.bytes);
    if (!wire) continue;
    if (o.wire == Output::Wire::Split && o.splitSize > 0) {
      std::uint32_t at = nowMs;
      // A 10-byte frame with splitSize 4 queued at 1000 becomes pieces of 4, 4 and 2 bytes, due at
      // 1000, 1020 and 1040. Chunks queued later wait behind them, since only the front is
      // written.
      for (std::size_t i = 0; i < wire->size(); i += std::size_t(o.splitSize)) {
        const std::size_t n = std::min(wire->size() - i, std::size_t(o.splitSize));
        out_.push_back({{wire->begin() + std::ptrdiff_t(i), wire->begin() + std::ptrdiff_t(i + n)},
                        0,
                        at,
                        false});
        outBytes_ += n;
        at += kSplitGapMs;
      }
      continue;
    }
    outBytes_ += wire->size();
    out_.push_back({std::move(*wire), 0, nowMs, o.periodic});
  }
}

// Returns true when the line would not take more and the caller must wait for POLLOUT, false when
// the queue is empty or its front has to wait for its time.
bool SimHost::writeSome(std::uint32_t nowMs) {
  while (!out_.empty()) {
    Chunk& c = out_.front();
    // The signed difference stays right when the millisecond counter wraps: now 5 against
    // 0xFFFFFFF0 gives 21, so the chunk is due.
    if (std::int32_t(nowMs - c.notBeforeMs) < 0) return false;
    const ssize_t n = ::write(master_, c.bytes.data() + c.done, c.bytes.size() - c.done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return true;  // full (EAGAIN) or no reader: wait for POLLOUT
    }
    c.done += std::size_t(n);
    outBytes_ -= std::size_t(n);
    if (c.done < c.bytes.size()) return true;
    // Pieces of a split frame each get a write of their own.
    const bool piece = out_.size() > 1 && out_[1].notBeforeMs != c.notBeforeMs;
    out_.pop_front();
    // False makes run() sleep until the next chunk's time instead of waiting for POLLOUT.
    if (piece) return false;
  }
  std::lock_guard lock(inboxMutex_);
  // A burst may have arrived since takeInbox ran; then the host stays busy.
  if (inbox_.empty()) busy_ = false;
  return false;
}

void SimHost::onPayload(std::span<const std::uint8_t> payload, std::uint32_t nowMs) {
  {
    std::lock_guard lock(captureMutex_);
    captured_.push_back({nowMs, {payload.begin(), payload.end()}});
    if (captureFd_ >= 0) {
      const std::string line = hexLine(nowMs, payload);
      [[maybe_unused]] const ssize_t w = ::write(captureFd_, line.data(), line.size());
    }
  }
  // Called after the capture lock is released, and after the payload is recorded, so a request is
  // in captured() before its answer can be sent.
  queueOutputs(model_.receive(payload, nowMs), nowMs);
}

void SimHost::run() {
  // Lives outside the loop so that its state carries over from one read to the next.
  inst::OwnFrameParser parser;
  std::vector<std::uint8_t> buffer(4096);
  while (!stopping_) {
    std::uint32_t now = elapsedMs();
    queueOutputs(model_.advance(now), now);
    takeInbox();
    const bool wantWrite = writeSome(now);

    int timeout = kMaxWaitMs;
    const std::uint32_t due = model_.nextDueMs();
    // A due time already past gives a negative difference and a timeout of 0; due 130 at now 100
    // gives 30 ms.
    if (std::int32_t(due - now) < timeout) timeout = std::max(0, std::int32_t(due - now));
    if (!out_.empty() && !wantWrite)
      timeout = std::min(timeout, std::max(0, std::int32_t(out_.front().notBeforeMs - now)));
    // POLLOUT is asked for only while output is stuck; a writable terminal would otherwise end
    // each poll at once and spin the loop.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master_, short(POLLIN | (wantWrite ? POLLOUT : 0)), 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      std::uint64_t v = 0;
      // Reading resets the eventfd counter; left unread, it would keep poll() from sleeping.
      [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &v, sizeof v);
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t n = ::read(master_, buffer.data(), buffer.size());
      if (n > 0) {
        // Taken again because poll() may have slept; payloads from one read share this time.
        now = elapsedMs();
        parser.feed({buffer.data(), std::size_t(n)},
                    [&](std::span<const std::uint8_t> payload) { onPayload(payload, now); });
      }
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      // No program on the other side right now: do not spin.
      ::poll(nullptr, 0, 10);
    }
  }
}

}  // namespace sim
