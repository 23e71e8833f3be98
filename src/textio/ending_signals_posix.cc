/*
 * Builds the two signal sets and blocks the ending one from the first EndingHold to the last, with
 * holdDepth telling the outermost hold, which saves and restores the mask, from the nested ones.
 */
#include "textio/ending_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

// Holds in force; the signal mask from before the outermost one.
int holdDepth = 0;
sigset_t maskBeforeHold;

}  // namespace

void FillEndingSignals(sigset_t& set) {
  sigemptyset(&set);
  for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
    sigaddset(&set, signalNumber);
  }
#ifdef SIGPOLL
  sigaddset(&set, SIGPOLL);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGRTMIN
  // The real-time signals the C library leaves to programs.
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaddset(&set, signalNumber);
  }
#endif
}

void FillCrashSignals(sigset_t& set) {
  sigemptyset(&set);
  for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT}) {
    sigaddset(&set, signalNumber);
  }
}

EndingHold::EndingHold() {
  if (holdDepth++ > 0) return;
  sigset_t ending;
  FillEndingSignals(ending);
  sigprocmask(SIG_BLOCK, &ending, &maskBeforeHold);
}

EndingHold::~EndingHold() {
  if (--holdDepth > 0) return;
  // Restoring the saved mask, instead of unblocking the set, keeps blocked what was blocked before
  // the hold; an ending signal that came meanwhile is pending and can be delivered here.
  sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}
