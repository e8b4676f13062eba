#pragma once
// Numbered program messages between windows, each with one payload type. Every message is
// sent synchronously on the user-interface thread: the receiver runs before the sender
// continues, so what a payload points to stays valid only during the handler.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <type_traits>

#include "plat/ui/command_ids.h"

namespace kv {
struct AnalysisParam;
struct InstCondRecord;
struct HandEvent;
}  // namespace kv

namespace plat::ui {

class Dc;

// The program's messages by number; each name is the message's WM_ name without "WM_".
enum class Msg : std::uint32_t {
  PSM_QUERYSIBLINGS = 0x46C,
  SHEETNOP = 0x823,
  SAVEACQFILE = 0x826,
  AUTORESULTTXT = 0x827,
  DRAWCHART = 0x856,
  TABCHANGED = 0x85A,
  ACQSTART = 0x85B,
  ACQSTOP = 0x85C,
  SHOWSHEETPAGE = 0x85E,
  SHOWFRAMEBAR = 0x85F,
  INSTFRAME = 0x861,
  ENDINPLACEEDIT = 0x862,
  ADJUSTCHANGED = 0x864,
  SENDINSTBYTES = 0x865,
  PUMPSTARTSTOP = 0x866,
  MODULESWITCH = 0x867,
  REDRAWCHART = 0x869,
  ACTIVATEINSTANCE = 0x86A,
  STOPACQ = 0x86B,
  ALARMTEXT = 0x86C,
  STATUSREFRESH = 0x86D,
  UPDATETABTEXT = 0x86E,
  WAVESCAN = 0x86F,
  RESETBLANKDATA = 0x870,
  RESETSCANDATA = 0x871,
  SETSIGNALUNIT = 0x872,
  RELOADPROJECT = 0x873,
  SPLITTERMOVED = 0x874,
  DECREASESEQ = 0x875,
  AUTOREPORT = 0x876,
  LOADMETHOD = 0x877,
  LOADINSTCOND = 0x878,
  DOCLOADED = 0x879,
  QUATSWITCH = 0x87A,
  CONCCALCCLOSED = 0x87B,
  CONCCALCRESULT = 0x87C,
  CLEARFILENAME = 0x87D,
  ACQREQUEST = 0x87E,
  EXPORTPDF = 0x87F,
  INSTRAWDATA = 0x881,
  RESETSEQ = 0x882,
  HANDEVENT = 0x883,
  ACQSTARTED = 0x884,
  LOADSAMPLEQUEUE = 0x886,
  SRCFRAMENOP = 0x88D,
  ACQCHANNEL = 0x88E,
  SAMPLERSTARTSTOP = 0x88F,
};

// What each message carries. A message is sent with sendMsg<Msg::X>(target, payload) and
// answered by a handler of the receiver's message table that takes that payload.
struct NoPayload {};
// Pages of a property sheet agree among themselves what the two values mean.
struct QuerySiblings {
  std::intptr_t w = 0;
  std::intptr_t l = 0;
};
struct TabChange {
  enum Kind { Edited = 0, StateChanged = 1 } kind = Edited;  // a row's text, or its state
  int row = 0;
};
struct PumpSwitch {
  int action = 0;  // 1 start, 0 stop, 5
  int pump = 0;    // 0..2, 3 and above the CMC pump
};
struct ModuleSwitch {
  bool on = false;
  int module = 0;  // MODULESWITCH: 0 column oven, 1 derivatisation oven, 2 micro pump;
                   // QUATSWITCH: 0 degasser, 1 mixer
};
struct AlarmText {
  int kind = 1;           // every sender passes 1
  std::string_view text;  // GBK
};
using Bytes = std::span<const std::uint8_t>;

template <Msg M>
struct MsgPayload;  // every message says its own below
template <Msg M>
using MsgPayloadT = typename MsgPayload<M>::type;

#define KV_MESSAGE_PAYLOAD(msg, ...) \
  template <>                        \
  struct MsgPayload<Msg::msg> {      \
    using type = __VA_ARGS__;        \
  };
KV_MESSAGE_PAYLOAD(PSM_QUERYSIBLINGS, QuerySiblings)
KV_MESSAGE_PAYLOAD(SHEETNOP, NoPayload)
KV_MESSAGE_PAYLOAD(SAVEACQFILE, NoPayload)
KV_MESSAGE_PAYLOAD(AUTORESULTTXT, NoPayload)
KV_MESSAGE_PAYLOAD(DRAWCHART, Dc*)  // null: the control's own surface
KV_MESSAGE_PAYLOAD(TABCHANGED, TabChange)
KV_MESSAGE_PAYLOAD(ACQSTART, int)        // from the start request
KV_MESSAGE_PAYLOAD(ACQSTOP, bool)        // true: cancelled rather than stopped
KV_MESSAGE_PAYLOAD(SHOWSHEETPAGE, bool)  // true adds the page, false removes it
KV_MESSAGE_PAYLOAD(SHOWFRAMEBAR, bool)   // true shows the tab strip
KV_MESSAGE_PAYLOAD(INSTFRAME, Bytes)     // one received packet
KV_MESSAGE_PAYLOAD(ENDINPLACEEDIT, NoPayload)
KV_MESSAGE_PAYLOAD(ADJUSTCHANGED, NoPayload)
KV_MESSAGE_PAYLOAD(SENDINSTBYTES, Bytes)
KV_MESSAGE_PAYLOAD(PUMPSTARTSTOP, PumpSwitch)
KV_MESSAGE_PAYLOAD(MODULESWITCH, ModuleSwitch)
KV_MESSAGE_PAYLOAD(REDRAWCHART, bool)       // erase the background first
KV_MESSAGE_PAYLOAD(ACTIVATEINSTANCE, bool)  // vertical half-screen layout
KV_MESSAGE_PAYLOAD(STOPACQ, NoPayload)
KV_MESSAGE_PAYLOAD(ALARMTEXT, AlarmText)
KV_MESSAGE_PAYLOAD(STATUSREFRESH, int)  // indicator index
KV_MESSAGE_PAYLOAD(UPDATETABTEXT, NoPayload)
KV_MESSAGE_PAYLOAD(WAVESCAN, NoPayload)
KV_MESSAGE_PAYLOAD(RESETBLANKDATA, NoPayload)
KV_MESSAGE_PAYLOAD(RESETSCANDATA, NoPayload)
KV_MESSAGE_PAYLOAD(SETSIGNALUNIT, std::string_view)  // GBK unit text
KV_MESSAGE_PAYLOAD(RELOADPROJECT, NoPayload)
KV_MESSAGE_PAYLOAD(SPLITTERMOVED, NoPayload)
KV_MESSAGE_PAYLOAD(DECREASESEQ, int)  // channel 0..2
KV_MESSAGE_PAYLOAD(AUTOREPORT, bool)  // print the report too
KV_MESSAGE_PAYLOAD(LOADMETHOD, const kv::AnalysisParam*)
KV_MESSAGE_PAYLOAD(LOADINSTCOND, const kv::InstCondRecord*)
KV_MESSAGE_PAYLOAD(DOCLOADED, NoPayload)
KV_MESSAGE_PAYLOAD(QUATSWITCH, ModuleSwitch)
KV_MESSAGE_PAYLOAD(CONCCALCCLOSED, NoPayload)
KV_MESSAGE_PAYLOAD(CONCCALCRESULT, double)
KV_MESSAGE_PAYLOAD(CLEARFILENAME, NoPayload)
KV_MESSAGE_PAYLOAD(ACQREQUEST, Cmd)  // AcqStart, AcqStop or AcqCancel
KV_MESSAGE_PAYLOAD(EXPORTPDF, NoPayload)
KV_MESSAGE_PAYLOAD(INSTRAWDATA, Bytes)  // raw received bytes
KV_MESSAGE_PAYLOAD(RESETSEQ, NoPayload)
KV_MESSAGE_PAYLOAD(HANDEVENT, const kv::HandEvent*)
KV_MESSAGE_PAYLOAD(ACQSTARTED, NoPayload)
KV_MESSAGE_PAYLOAD(LOADSAMPLEQUEUE, NoPayload)
KV_MESSAGE_PAYLOAD(SRCFRAMENOP, NoPayload)
KV_MESSAGE_PAYLOAD(ACQCHANNEL, int)  // channel index of the frame
KV_MESSAGE_PAYLOAD(SAMPLERSTARTSTOP, NoPayload)
#undef KV_MESSAGE_PAYLOAD

class MessageTarget;

// Calls the target's handler of the message and returns its result; 0 for a null target, a
// target without a handler, or an object (a widget) that is no MessageTarget.
template <Msg M, typename T>
std::intptr_t sendMsg(T* target, const MsgPayloadT<M>& payload = {});

// A window's message handlers, one per message; a later handler for a message replaces an
// earlier one, so a derived window overrides what its base declared. A handler takes the
// message's payload (or nothing) and returns the message's result (or nothing, which is 0).
class MessageTable {
 public:
  template <Msg M, typename F>
  MessageTable& on(F handler) {
    using P = MsgPayloadT<M>;
    handlers_[M] = [f = std::move(handler)](const void* p) mutable -> std::intptr_t {
      const P& payload = *static_cast<const P*>(p);
      if constexpr (std::is_invocable_v<F&, const P&>)
        return result(f, payload);
      else
        return result(f);
    };
    return *this;
  }
  bool handles(Msg msg) const { return handlers_.count(msg) != 0; }

 private:
  template <Msg M, typename T>
  friend std::intptr_t sendMsg(T* target, const MsgPayloadT<M>& payload);

  template <typename F, typename... A>
  static std::intptr_t result(F& f, const A&... a) {
    static_assert(std::is_invocable_v<F&, const A&...>,
                  "a handler takes the message's payload or nothing");
    if constexpr (std::is_void_v<std::invoke_result_t<F&, const A&...>>) {
      f(a...);
      return 0;
    } else {
      return static_cast<std::intptr_t>(f(a...));
    }
  }
  // The payload is the MsgPayloadT<msg> that sendMsg was given for this very message.
  std::intptr_t deliver(Msg msg, const void* payload) const {
    auto it = handlers_.find(msg);
    return it == handlers_.end() ? 0 : it->second(payload);
  }
  std::map<Msg, std::function<std::intptr_t(const void*)>> handlers_;
};

// Anything that answers program messages: frames, views, dialogs, sheets.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  MessageTable& messages() { return messages_; }
  const MessageTable& messages() const { return messages_; }

 private:
  MessageTable messages_;
};

template <Msg M, typename T>
std::intptr_t sendMsg(T* target, const MsgPayloadT<M>& payload) {
  const MessageTarget* t = nullptr;
  if constexpr (std::is_base_of_v<MessageTarget, T>)
    t = target;
  else
    t = dynamic_cast<const MessageTarget*>(target);
  return t ? t->messages().deliver(M, &payload) : 0;
}

}  // namespace plat::ui
