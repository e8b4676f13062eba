#pragma once
// What the main frame needs of the audit-trail client: start, stop, reconnect and log.
#include "plat/core/gbk.h"

class AuditSink {
 public:
  virtual ~AuditSink() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  // The 2-second reconnect timer.
  virtual void reconnect() = 0;
  // One audit line (GBK) with its event code.
  virtual void log(const plat::gbk& text, int eventCode) = 0;
};
