/*
 * Runs a terminal device with two threads. Received bytes go from readerLoop() through the parser
 * and push() into queue_, which the owner empties with drain(); outgoing bytes go from send() into
 * writes_, and writerLoop() passes them to writeAll() and noteWrite(). The receive queue, the
 * write queue and the counters each have their own mutex; where two are held at once, statsMutex_
 * is taken inside queueMutex_. close() joins the writer before it stops the reader, and releases
 * the descriptors and the parser after both. setNotify() must come before open(), because both
 * threads read notify_ without a lock.
 */
#include "plat/core/serial_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "plat/core/clock.h"

namespace plat {
namespace {

// The reader waits for room for one full read; each pair of bytes can yield one payload at most.
constexpr std::size_t kReadHeadroom = SerialLink::kReadBufferSize / 2;
// Longest time writeAll() waits without the device taking a single byte. Progress restarts it, so
// a slow but moving line is not cut off.
constexpr int kWriteStallMs = 2000;
constexpr std::int64_t kWriteSliceMs = 50;
// What close() allows the writer for the bytes already handed over (a stop command sent just
// before closing must still reach the instrument); pauses are skipped then.
constexpr auto kCloseFlush = std::chrono::milliseconds(500);

// B0 marks a rate that is not in the table. open() must refuse it, because B0 set as a line speed
// means hang up.
speed_t speedOf(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return B0;
  }
}

std::string errorText(const std::string& path, const char* what, int err) {
  return path + ": " + what + ": " + std::strerror(err);
}

// Modem-line calls fail with ENOTTY or EINVAL on pseudo-terminals; that is fine.
void setModemLine(int fd, unsigned long request, int line) {
  if (::ioctl(fd, request, &line) != 0 && errno != ENOTTY && errno != EINVAL) {
    // No modem lines on this device; nothing else to do.
  }
}

}  // namespace

SerialLink::SerialLink() = default;

SerialLink::~SerialLink() { close(); }

void SerialLink::setNotify(std::function<void()> notify) { notify_ = std::move(notify); }

bool SerialLink::open(const std::string& path, const LineSettings& line,
                      std::unique_ptr<FrameParser> parser, std::span<const std::uint8_t> greeting) {
  // Joins the threads of an earlier session, so the members below can be reset without a thread
  // still using them.
  close();
  error_.clear();
  path_ = path;
  const speed_t speed = speedOf(line.baud);
  if (speed == B0) {
    error_ = path + ": unsupported baud rate " + std::to_string(line.baud);
    return false;
  }
  if (!parser) {
    error_ = path + ": no frame parser";
    return false;
  }
  // O_NONBLOCK keeps open() from waiting for a carrier and makes reads and writes return EAGAIN
  // instead of blocking. O_NOCTTY keeps the device from becoming the controlling terminal of the
  // process.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = errorText(path, "open", errno);
    return false;
  }
  // Reads errno before closing the descriptor, since ::close() may change it. Callers that do
  // cleanup of their own first must restore errno before calling this.
  auto fail = [&](const char* what) {
    error_ = errorText(path, what, errno);
    ::close(fd);
    return false;
  };
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return fail("not a terminal");
  // The exclusive mark belongs to the tty and not to this descriptor, so each later failure path
  // takes it back with TIOCNXCL.
  if (::ioctl(fd, TIOCEXCL) != 0) return fail("exclusive access");
  ::cfmakeraw(&t);
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  if (line.oddParity) t.c_cflag |= PARENB | PARODD;
  // With software flow control off, the XON and XOFF byte values arrive as ordinary data.
  t.c_iflag &= ~tcflag_t(INPCK | IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  bool applied = ::tcsetattr(fd, TCSANOW, &t) == 0;
  if (!applied && errno == EINVAL && (t.c_cflag & PARENB)) {
    // Pseudo-terminals carry no parity bit and may refuse it: take the line without.
    t.c_cflag &= ~tcflag_t(PARENB | PARODD);
    applied = ::tcsetattr(fd, TCSANOW, &t) == 0;
  }
  if (!applied) {
    const int err = errno;
    ::ioctl(fd, TIOCNXCL);
    errno = err;
    return fail("line settings");
  }
  ::tcflush(fd, TCIFLUSH);  // nothing received before opening belongs to this session
  setModemLine(fd, TIOCMBIC, TIOCM_DTR);
  setModemLine(fd, TIOCMBIS, TIOCM_RTS);
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    const int err = errno;
    ::ioctl(fd, TIOCNXCL);
    errno = err;
    return fail("eventfd");
  }

  // The members are set after the last step that returns false, so a failed open leaves fd_ at -1
  // and close() has nothing to undo.
  fd_ = fd;
  wakeFd_ = wake;
  parser_ = std::move(parser);
  stopping_ = false;
  flushing_ = false;
  const std::uint32_t generation = ++generation_;
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
    notifyPending_ = false;
    lastTick_.reset();
  }
  {
    std::lock_guard lock(statsMutex_);
    stats_.deviceLost = false;
  }
  {
    std::lock_guard lock(writeMutex_);
    writes_.clear();
    // Queued before open_ turns true, so the greeting goes out ahead of any send(). It has no gap
    // and is left out of the owner's outcomes.
    if (!greeting.empty()) writes_.push_back({{greeting.begin(), greeting.end()}, 0, false});
  }
  open_ = true;
  reader_ = std::thread([this, generation] { readerLoop(generation); });
  writer_ = std::thread([this] { writerLoop(); });
  return true;
}

// Joins both threads, so it must not be called from the notify callback, which runs on one of
// them.
void SerialLink::close() {
  if (fd_ < 0) return;
  open_ = false;
  {
    std::lock_guard lock(writeMutex_);
    // The deadline is set before flushing_. writeAll() reads it without the lock once it sees
    // flushing_ true, and this order guarantees that it finds the new value.
    flushDeadline_ = std::chrono::steady_clock::now() + kCloseFlush;
    flushing_ = true;
  }
  writeReady_.notify_all();
  if (writer_.joinable()) writer_.join();
  {
    // Setting the flag under the mutex keeps the reader from missing the wakeup between testing
    // its condition and going to sleep.
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  spaceFreed_.notify_all();
  const std::uint64_t one = 1;
  // Nobody reads the eventfd, so it stays readable and the reader leaves even if it was not yet in
  // poll().
  [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
  if (reader_.joinable()) reader_.join();
  std::size_t dropped = 0, droppedSends = 0;
  {
    std::lock_guard lock(writeMutex_);
    // Pauses have no bytes and are not counted as dropped. A greeting left over counts as a
    // dropped write but not as a failed send.
    for (const WriteItem& item : writes_)
      if (!item.bytes.empty()) {
        ++dropped;
        if (item.counted) ++droppedSends;
      }
    writes_.clear();
  }
  {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
    notifyPending_ = false;
  }
  {
    std::lock_guard lock(statsMutex_);
    stats_.writesDropped += dropped;
    outcomes_.failed += droppedSends;
  }
  ::ioctl(fd_, TIOCNXCL);  // the tty outlives us when another process holds it open
  ::close(fd_);
  ::close(wakeFd_);
  fd_ = -1;
  wakeFd_ = -1;
  parser_.reset();
}

bool SerialLink::send(std::span<const std::uint8_t> wire, std::uint32_t gapMs) {
  if (!open_ || wire.empty() || wire.size() > kMaxWrite) return false;
  {
    std::lock_guard lock(writeMutex_);
    writes_.push_back({{wire.begin(), wire.end()}, gapMs});
  }
  {
    std::lock_guard lock(statsMutex_);
    ++stats_.writesQueued;
  }
  writeReady_.notify_one();
  return true;
}

bool SerialLink::pause(std::uint32_t ms) {
  if (!open_) return false;
  {
    std::lock_guard lock(writeMutex_);
    writes_.push_back({{}, ms});
  }
  writeReady_.notify_one();
  return true;
}

void SerialLink::push(std::uint32_t generation, std::uint32_t tick, bool raw,
                      std::span<const std::uint8_t> bytes, bool& notify) {
  std::lock_guard lock(queueMutex_);
  queue_.push_back({generation, {tick, raw, {bytes.begin(), bytes.end()}}});
  lastTick_ = tick;
  // Sets `notify` only when no notification is outstanding, and never clears it, so several
  // payloads from one read lead to one call. The caller makes that call after the lock is
  // released.
  if (!notifyPending_) {
    notifyPending_ = true;
    notify = true;
  }
}

void SerialLink::readerLoop(std::uint32_t generation) {
  std::vector<std::uint8_t> buffer(kReadBufferSize);
  bool deviceLive = true;
  while (true) {
    {
      std::unique_lock lock(queueMutex_);
      // With a capacity of 65536 and a headroom of 5120, the reader pauses once more than 60416
      // entries are queued. One full read can then still be queued whole.
      if (!stopping_ && queue_.size() + kReadHeadroom > kQueueCapacity) {
        {
          std::lock_guard statsLock(statsMutex_);
          ++stats_.queueFull;
        }
        spaceFreed_.wait(
            lock, [&] { return stopping_ || queue_.size() + kReadHeadroom <= kQueueCapacity; });
      }
      if (stopping_) return;
    }
    // poll() ignores a negative descriptor. After the device is lost the thread therefore sleeps
    // on the eventfd until close() instead of spinning on the hangup.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {deviceLive ? fd_ : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      // Hung up or failed: stop reading and tell the owner, who closes the link.
      deviceLive = false;
      {
        std::lock_guard statsLock(statsMutex_);
        stats_.deviceLost = true;
      }
      notifyOwner();
      continue;
    }
    const std::uint32_t tick = tickMs();
    const std::span<const std::uint8_t> chunk(buffer.data(), std::size_t(n));
    bool notify = false;
    std::uint64_t count = 0;
    // The mode is looked at once per read, so one chunk is handled entirely raw or entirely
    // framed.
    if (raw_.load()) {
      push(generation, tick, true, chunk, notify);
      count = 1;
    } else {
      parser_->feed(chunk, [&](std::span<const std::uint8_t> payload) {
        push(generation, tick, false, payload, notify);
        ++count;
      });
    }
    {
      std::lock_guard statsLock(statsMutex_);
      stats_.bytesRead += std::uint64_t(n);
      stats_.payloads += count;
    }
    if (notify && notify_) notify_();
  }
}

bool SerialLink::writeAll(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  std::optional<std::chrono::steady_clock::time_point> stalledSince;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      stalledSince.reset();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!stalledSince) stalledSince = now;
    // Example: a stall that began at 1000 ms ends at 3000 ms. If close() sets its deadline to 1800
    // ms meanwhile, the next pass gives up at 1800 ms.
    auto until = *stalledSince + std::chrono::milliseconds(kWriteStallMs);
    if (flushing_) until = std::min(until, flushDeadline_);
    if (now >= until) return false;
    // Waits in short slices: close() may begin meanwhile and shortens what is left.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    pollfd fds[1] = {{fd_, POLLOUT, 0}};
    const int r = ::poll(fds, 1, int(std::min<std::int64_t>(left, kWriteSliceMs)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

void SerialLink::writerLoop() {
  while (true) {
    WriteItem item;
    {
      std::unique_lock lock(writeMutex_);
      writeReady_.wait(lock, [&] { return flushing_ || !writes_.empty(); });
      if (writes_.empty()) return;  // closing and all handed over
      if (flushing_ && std::chrono::steady_clock::now() >= flushDeadline_)
        return;  // the rest is dropped
      item = std::move(writes_.front());
      writes_.pop_front();
    }
    // The item has left the queue and the lock is released, so send() does not wait while the
    // device is slow.
    if (!item.bytes.empty()) noteWrite(item, writeAll(item.bytes));
    if (item.gapMs > 0) {
      std::unique_lock lock(writeMutex_);
      // send() signals the same condition variable, but the predicate looks at flushing_ alone, so
      // a new send does not shorten the gap.
      writeReady_.wait_for(lock, std::chrono::milliseconds(item.gapMs),
                           [&] { return flushing_.load(); });
    }
  }
}

void SerialLink::noteWrite(const WriteItem& item, bool ok) {
  {
    std::lock_guard statsLock(statsMutex_);
    if (ok) {
      stats_.bytesWritten += item.bytes.size();
      if (item.counted) ++stats_.writesDone;
    } else {
      ++stats_.writesFailed;
    }
    if (item.counted) ++(ok ? outcomes_.written : outcomes_.failed);
  }
  // One notification until the owner has looked: a download does not flood its event queue.
  if (item.counted && !outcomeNotified_.exchange(true)) notifyOwner();
}

void SerialLink::notifyOwner() {
  if (notify_) notify_();
}

SerialLink::WriteOutcomes SerialLink::writeOutcomes() const {
  outcomeNotified_ = false;  // cleared before reading: a later outcome notifies again
  std::lock_guard lock(statsMutex_);
  return outcomes_;
}

bool SerialLink::deviceLost() const {
  std::lock_guard lock(statsMutex_);
  return stats_.deviceLost;
}

std::size_t SerialLink::drain(const std::function<void(const Received&)>& handle,
                              std::size_t limit) {
  std::size_t handled = 0;
  while (handled < limit) {
    Entry entry;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) {
        // Cleared under the same lock that saw the queue empty. A payload pushed right afterwards
        // finds the flag false and notifies again, so none is left waiting unannounced.
        notifyPending_ = false;
        break;
      }
      entry = std::move(queue_.front());
      queue_.pop_front();
      if (queue_.size() + kReadHeadroom <= kQueueCapacity) spaceFreed_.notify_one();
    }
    // The handler may have closed or reopened the link since the last pass. Entries from before
    // are skipped and do not count towards the limit.
    if (!open_ || entry.generation != generation_.load()) continue;
    // Runs without the lock, because the handler may call close(), which takes queueMutex_ itself.
    handle(entry.received);
    ++handled;
  }
  return handled;
}

std::size_t SerialLink::pending() const {
  std::lock_guard lock(queueMutex_);
  return queue_.size();
}

std::optional<std::uint32_t> SerialLink::lastReceiveTick() const {
  std::lock_guard lock(queueMutex_);
  return lastTick_;
}

SerialLink::Stats SerialLink::stats() const {
  std::lock_guard lock(statsMutex_);
  return stats_;
}

}  // namespace plat
