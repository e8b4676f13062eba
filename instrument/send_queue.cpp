#include "instrument/send_queue.h"

#include <algorithm>

namespace inst {
namespace {
// Ticks wrap: order them by their signed difference.
bool isAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }
// The reader stamps payloads on its own thread, so the newest stamp may be a little ahead of a
// tick read just before it: that counts as age 0, not as an age of almost 50 days.
std::uint32_t ageOf(std::uint32_t stamp, std::uint32_t now) {
  return isAfter(stamp, now) ? 0 : now - stamp;
}
}  // namespace

PacedSendQueue::PacedSendQueue(const plat::Clock& clock, SendTimer& timer, Writer writer)
    : clock_(clock), timer_(timer), writer_(std::move(writer)) {}

void PacedSendQueue::absorb(std::uint32_t tick) const {
  if (!lastFrame_ || isAfter(tick, *lastFrame_)) lastFrame_ = tick;
}

void PacedSendQueue::refreshFrameTick() const {
  if (!frameSource_) return;
  if (const auto tick = frameSource_()) absorb(*tick);
}

std::optional<std::uint32_t> PacedSendQueue::lastFrameTick() const { return lastFrame_; }

bool PacedSendQueue::isStale() const {
  refreshFrameTick();
  if (!lastFrame_) return true;
  return ageOf(*lastFrame_, clock_.tickMs()) > kStaleAfterMs;
}

bool PacedSendQueue::gateOpen(std::uint32_t now) const {
  if (!enabled_ || !lastFrame_) return false;
  return ageOf(*lastFrame_, now) <= kStaleAfterMs;  // a wrap of the tick does not block
}

bool PacedSendQueue::roomFor(SendKind kind) {
  if (kind == SendKind::Control || items_.size() < kMaxWaiting) return true;
  if (!fullSaid_) {
    fullSaid_ = true;
    if (full_) full_(items_.size());
  }
  return false;
}

void PacedSendQueue::enqueue(std::span<const std::uint8_t> payload, std::uint32_t gapMs,
                             SendKind kind) {
  if (payload.empty()) return;
  const auto same = [&](const Item& i) {
    return i.kind == SendKind::Answer && std::ranges::equal(i.payload, payload);
  };
  // The instrument gets the waiting one; a second copy would only lengthen the queue.
  if (kind == SendKind::Answer && std::ranges::any_of(items_, same)) return;
  if (!roomFor(kind)) {
    ++counts_.dropped;
    return;
  }
  Item item{{payload.begin(), payload.end()}, gapMs, kind};
  if (kind == SendKind::Control) {
    // Behind the controls given before it, ahead of everything else.
    const auto at =
        std::ranges::find_if(items_, [](const Item& i) { return i.kind != SendKind::Control; });
    items_.insert(at, std::move(item));
  } else {
    items_.push_back(std::move(item));
  }
  schedule();
}

void PacedSendQueue::pause(std::uint32_t ms, SendKind kind) {
  if (ms == 0 || !roomFor(kind)) return;
  items_.push_back({{}, ms, kind});
  schedule();
}

std::size_t PacedSendQueue::withdraw(SendKind kind) {
  std::size_t n = 0;
  std::erase_if(items_, [&](const Item& i) {
    if (i.kind != kind) return false;
    if (!i.payload.empty()) ++n;
    return true;
  });
  counts_.withdrawn += n;
  if (items_.empty() && !servicing_) ranEmpty();
  return n;
}

void PacedSendQueue::schedule() {
  if (armed_ || servicing_) return;  // the coming timer call or the running loop takes it
  const std::uint32_t quiet = clock_.tickMs() - gapStart_;
  armed_ = true;
  timer_.arm(quiet < gapMs_ ? gapMs_ - quiet : 0);
}

void PacedSendQueue::onTimer() {
  armed_ = false;
  if (servicing_) return;  // a writer that enqueues again is served by the running loop
  servicing_ = true;
  while (!items_.empty()) {
    const std::uint32_t now = clock_.tickMs();
    const std::uint32_t quiet = now - gapStart_;  // unsigned: wraps safely
    if (quiet < gapMs_) {
      armed_ = true;
      timer_.arm(gapMs_ - quiet);
      break;
    }
    Item item = std::move(items_.front());
    items_.pop_front();
    if (item.payload.empty()) {
      gapStart_ = now;
      gapMs_ = item.gapMs;
      continue;
    }
    refreshFrameTick();
    if (!gateOpen(now)) {
      ++counts_.dropped;
      continue;  // nothing reached the wire, so no gap is owed
    }
    if (!writer_ || !writer_(item.payload)) {
      ++counts_.failed;
      continue;  // refused by a closed link: nothing reached the wire either
    }
    if (confirmed_)
      ++inFlight_;
    else
      ++counts_.written;
    gapStart_ = now;
    gapMs_ = item.gapMs;
  }
  servicing_ = false;
  if (items_.empty()) ranEmpty();
}

void PacedSendQueue::ranEmpty() {
  fullSaid_ = false;
  reportIfDrained();
}

void PacedSendQueue::writeFinished(std::uint64_t written, std::uint64_t failed) {
  // Never more than were accepted: bytes written to the link past the queue are not its commands.
  written = std::min(written, inFlight_);
  failed = std::min(failed, inFlight_ - written);
  inFlight_ -= written + failed;
  counts_.written += written;
  counts_.failed += failed;
  if (items_.empty() && !servicing_) reportIfDrained();
}

void PacedSendQueue::reportIfDrained() {
  if (inFlight_ > 0) return;  // the rest of the batch is still on its way
  const Counts batch{counts_.written - reported_.written, counts_.dropped - reported_.dropped,
                     counts_.failed - reported_.failed, counts_.withdrawn - reported_.withdrawn};
  if (batch.written + batch.dropped + batch.failed + batch.withdrawn == 0) return;
  reported_ = counts_;
  if (drained_) drained_(batch);
}

void PacedSendQueue::clear() {
  for (const Item& item : items_)
    if (!item.payload.empty()) ++counts_.dropped;
  items_.clear();
  gapMs_ = 0;
  ranEmpty();
}

}  // namespace inst
