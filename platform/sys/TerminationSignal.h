#pragma once
// SIGINT, SIGTERM and SIGHUP end the program without a question; SIGHUP only
// where it was not ignored when the program started (nohup). The handler
// only notes the signal; the main loop reads it and ends the program. A modal
// box shown by a helper process (SDL shows its boxes from a forked process
// and waits for it) is closed by the handler; a helper forked just after the
// signal ends itself at once. A box that no helper shows (in the program's own
// process, where the fork failed) cannot be closed: once it has been up for a
// second after the signal, the program says its last words and ends from
// there, writing nothing.
namespace sys {

// Installs the handlers and starts the thread that watches a box after a
// signal; the program calls it once, before the video system starts.
void catchTerminationSignals();
// The signal that asked the program to end, 0 while none did.
int terminationSignal();
// "SIGINT", "SIGTERM", "SIGHUP" or "signal <n>".
const char* terminationSignalName(int signal);
// Around a modal box: a process forked while it is shown is ended by the handler.
void modalBoxShown(bool shown);
// What the program says when it ends from inside a box (the lines the main
// loop would write at its end); called on another thread while the main
// thread waits in the box. Null: nothing.
void setLastWords(void (*words)(int signal, void* context), void* context);
// Tests: notes the signal as the handler does, or forgets it (0).
void setTerminationSignal(int signal);
// Tests: how long a box without a helper may stay up after a signal (1 s).
void setInProcessBoxSeconds(double seconds);

}  // namespace sys
