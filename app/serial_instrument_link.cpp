#include "app/serial_instrument_link.h"

#include <sys/wait.h>

#include <algorithm>
#include <climits>

#include "audit/audit_log.h"
#include "plat/core/folders.h"
#include "plat/core/settings.h"
#include "plat/core/strings.h"
#include "plat/ui/message_box.h"
#include "plat/ui/text.h"
#include "app/texts.h"

namespace {

int clampCount(std::uint64_t n) { return int(std::min<std::uint64_t>(n, INT_MAX)); }

// A batch of one command is everyday traffic; downloads, failures and withdrawn commands are
// worth a line.
void auditBatch(const inst::PacedSendQueue::Counts& batch) {
  if (batch.withdrawn > 0) {
    kv::auditLog().LogText(0, plat::fmt(plat::utf8ToGbk(plat::text(txt::app::linkBatchWithdrawn)),
                                        clampCount(batch.written), clampCount(batch.dropped),
                                        clampCount(batch.failed), clampCount(batch.withdrawn)));
    return;
  }
  if (batch.written + batch.dropped + batch.failed < 2 && batch.failed == 0) return;
  kv::auditLog().LogText(
      0, plat::fmt(plat::utf8ToGbk(plat::text(txt::app::linkBatch)), clampCount(batch.written),
                   clampCount(batch.dropped), clampCount(batch.failed)));
}

void auditFull(std::size_t waiting) {
  kv::auditLog().LogText(
      0, plat::fmt(plat::utf8ToGbk(plat::text(txt::app::linkQueueFull)), clampCount(waiting)));
}

}  // namespace

SerialInstrumentLink::SerialInstrumentLink(int station, SimulatorSetup simulator,
                                           const plat::Clock& clock)
    : station_(station),
      simSetup_(std::move(simulator)),
      timer_([this] { link_.onTimer(); }),
      link_(clock, timer_) {
  // Runs on the reader thread: only post; the drain happens on the interface thread.
  link_.setNotify([this] {
    QMetaObject::invokeMethod(
        &context_, [this] { drainNow(); }, Qt::QueuedConnection);
  });
  link_.queue().setDrainedCallback(auditBatch);
  link_.queue().setFullCallback(auditFull);
}

SerialInstrumentLink::~SerialInstrumentLink() {
  // The reader must be gone before the objects its notification touches.
  link_.close();
  sim_.reset();
}

std::optional<std::string> SerialInstrumentLink::devicePath(int port, std::string& why) {
  std::optional<int> storedPort;
  std::optional<std::string> storedDevice;
  if (auto key = plat::reg::openKey(plat::SettingsKeys::settings(), plat::reg::Open::Existing)) {
    if (key->getDword("COMM")) storedPort = port;
    storedDevice = key->getSz("CommDevice");
  }
  const inst::DeviceChoice choice = inst::chooseDevice(storedPort, storedDevice);
  switch (choice.kind) {
    case inst::DeviceChoice::Kind::Path:
      return choice.path;
    case inst::DeviceChoice::Kind::Simulator:
      if (!ensureSimulator(why)) return std::nullopt;
      return sim_->linkPath();
    case inst::DeviceChoice::Kind::NoPort:
      break;
  }
  why = plat::text(txt::app::linkNoPort);
  return std::nullopt;
}

bool SerialInstrumentLink::ensureSimulator(std::string& why) {
  if (sim_) {
    int status = 0;
    if (::waitpid(sim_->pid(), &status, WNOHANG) == 0) return true;  // still running
    sim_->release();  // it ended (and is reaped now): start a new one
    sim_.reset();
  }
  const std::string run = simSetup_.runFolder.empty() ? plat::runFolder() : simSetup_.runFolder;
  const std::string exe =
      simSetup_.executable.empty() ? inst::simulatorBesideProgram() : simSetup_.executable;
  if (!run.empty()) sim_ = inst::startSimulator(station_, exe, run, simSetup_.extraArgs);
  if (!sim_) {
    why = plat::insertArgs(plat::text(txt::app::linkSimFailed), exe);
    return false;
  }
  return true;
}

bool SerialInstrumentLink::open(int port, int linkType) {
  link_.close();
  std::string why;
  const std::optional<std::string> path = devicePath(port, why);
  if (path && link_.open(*path, linkType)) return true;
  reportFailure(path ? link_.lastError() : why);
  return false;
}

void SerialInstrumentLink::close() { link_.close(); }

void SerialInstrumentLink::reportFailure(const std::string& why) {
  QString text = plat::ui::qtext(txt::app::openDeviceFailed);
  if (!why.empty()) text += QStringLiteral("\n") + plat::ui::fromUtf8(why);
  plat::ui::msgBox(text, plat::ui::MB_OK | plat::ui::MB_ICONWARNING,
                   plat::ui::qtext(txt::app::errorCaption));
}

void SerialInstrumentLink::postDrain() {
  if (drainPosted_) return;
  drainPosted_ = true;
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        drainPosted_ = false;
        drainNow();
      },
      Qt::QueuedConnection);
}

void SerialInstrumentLink::drainNow() {
  link_.drain(
      [this](const inst::InstLink::Received& r) {
        // A handler may open a modal dialog; the queued call lets the payloads behind this one
        // in meanwhile, still in order.
        postDrain();
        if (receiver_) receiver_(r.bytes, r.tick, r.raw);
      },
      kDrainBatch);
  if (link_.serial().pending() > 0) {
    postDrain();  // the rest after the interface had its turn
    return;
  }
  // Everything the device sent before it hung up has been handed over: close cleanly (the
  // commands still waiting count as failed) and say so at once.
  if (link_.deviceLost()) {
    link_.close();
    if (lost_) lost_();
  }
}
