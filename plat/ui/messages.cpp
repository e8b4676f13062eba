/*
 * Delivers a message as a direct call and yields 0 when the target is null or a QObject that is no
 * MessageTarget.
 */
#include "plat/ui/messages.h"

#include <QObject>

namespace plat::ui {

std::intptr_t MessageTarget::onMessage(Msg, std::intptr_t, std::intptr_t) { return 0; }

std::intptr_t sendMsg(MessageTarget* target, Msg msg, std::intptr_t w, std::intptr_t l) {
  return target ? target->onMessage(msg, w, l) : 0;
}

std::intptr_t sendMsg(QObject* target, Msg msg, std::intptr_t w, std::intptr_t l) {
  return sendMsg(dynamic_cast<MessageTarget*>(target), msg, w, l);
}

}  // namespace plat::ui
