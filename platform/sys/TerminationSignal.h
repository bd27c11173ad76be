#pragma once
// SIGINT and SIGTERM end the program without a question. The handler only
// notes the signal; the main loop reads it and ends the program. A modal box
// shown by a helper process (SDL shows its boxes from a forked process and
// waits for it) is closed by the handler, so a signal never waits on a box.
namespace sys {

// Installs the handlers; the program calls it once, before the video system starts.
void catchTerminationSignals();
// The signal that asked the program to end, 0 while none did.
int terminationSignal();
// "SIGINT", "SIGTERM" or "signal <n>".
const char* terminationSignalName(int signal);
// Around a modal box: a process forked while it is shown is ended by the handler.
void modalBoxShown(bool shown);
// Tests: notes the signal as the handler does, or forgets it (0).
void setTerminationSignal(int signal);

}  // namespace sys
