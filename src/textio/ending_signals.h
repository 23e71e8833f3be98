#ifndef VORNA_TEXTIO_ENDING_SIGNALS_H_
#define VORNA_TEXTIO_ENDING_SIGNALS_H_

// What ends the program from outside: on a POSIX system the signals whose
// default action ends a process, on Windows the console's close, log-off
// and shut-down events. The console session (console.h) handles them; this
// unit says which they are and holds them back where a step must not be
// cut in two (ending_signals_posix.cc, ending_signals_win.cc).

#ifndef _WIN32
#include <signal.h>

// Fills set with the ending signals: every signal whose default action ends
// the process, SIGINT (the break) among them, except
//  - SIGKILL and SIGSTOP, which no program can catch;
//  - SIGPIPE and SIGXFSZ, which the session ignores: the write fails and is
//    reported (a console that is gone, a full disk);
//  - the crash signals (below).
void FillEndingSignals(sigset_t& set);

// Fills set with the crash signals: the faults of the program's own code
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS) and SIGABRT. The
// session's handler only removes the temporary outputs and gives the
// terminal back, with calls that are safe on a broken state, then lets the
// signal take its course as it would have (a sanitizer's handler reports
// it).
void FillCrashSignals(sigset_t& set);
#endif

// While an EndingHold lives, the ending signals (the close events) are held
// back: one that arrives meanwhile takes effect when the last hold ends.
// Holds nest. The program's thread only; a hold does nothing that waits.
class EndingHold {
 public:
  EndingHold();
  ~EndingHold();
  EndingHold(const EndingHold&) = delete;
  EndingHold& operator=(const EndingHold&) = delete;
};

#endif  // VORNA_TEXTIO_ENDING_SIGNALS_H_
