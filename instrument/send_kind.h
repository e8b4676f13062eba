#pragma once
// Why a command is on its way to the instrument; it decides the command's place in the paced
// send queue.
namespace inst {

enum class SendKind {
  // Everything else: leaves in the order it was given.
  Command,
  // What a person gives at the instrument's controls (start, stop, cancel, pump start and stop,
  // zero): goes ahead of every waiting command that is not one, and is never refused by the
  // queue's bound.
  Control,
  // A project's condition download: what still waits of it is withdrawn when a channel starts
  // acquiring (conditions never change under a running acquisition).
  Download,
  // An answer the program gives the instrument by itself (the detector's sampling speed and the
  // display language): one identical to an answer still waiting is not queued again.
  Answer,
};

}  // namespace inst
