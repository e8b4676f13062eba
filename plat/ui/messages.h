#pragma once
// Numbered program messages between windows. Every message is sent synchronously on the
// user-interface thread: the receiver runs before the sender continues, so pointers passed
// in `l` stay valid only during the handler.
#include <cstdint>

class QObject;

namespace plat::ui {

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

// Anything that answers program messages: frames, views, dialogs, sheets.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // The result of the message; 0 when unhandled.
  virtual std::intptr_t onMessage(Msg msg, std::intptr_t w, std::intptr_t l);
};

// Calls the target's handler and returns its result; a null target gives 0.
std::intptr_t sendMsg(MessageTarget* target, Msg msg, std::intptr_t w = 0, std::intptr_t l = 0);
// For a widget or other object that may be a MessageTarget; anything else gives 0.
std::intptr_t sendMsg(QObject* target, Msg msg, std::intptr_t w = 0, std::intptr_t l = 0);

}  // namespace plat::ui
