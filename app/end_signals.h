#pragma once
// SIGTERM, SIGINT and SIGHUP end the program in order at any time: the signal handler only
// writes a byte into a pipe; the ending runs on the interface thread (CZeloApp::requestEnd),
// whatever it is doing then, a start-up message box or a dialog included.
class CZeloApp;

// Installs the handlers for the life of the program; false when the pipe cannot be made (the
// signals then keep their default action).
bool installEndSignals(CZeloApp& app);
// Puts the signals' earlier handlers back (tests).
void removeEndSignals();
