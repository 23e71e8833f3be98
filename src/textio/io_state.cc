/*
 * Keeps the shared error and break state: StopOnIoError hands number and context to ErrorStop as
 * they stand, while TakeIoError clears both.
 */
#include "textio/io_state.h"

unsigned pendingIoError = 0;
TextStopContext pendingIoContext;
volatile std::sig_atomic_t breakRequested = 0;

unsigned TakeIoError() {
  unsigned number = pendingIoError;
  pendingIoError = 0;
  if (number != 0) pendingIoContext = TextStopContext{};
  return number;
}

void StopOnIoError(std::source_location where) {
  ErrorStop(static_cast<int>(pendingIoError), pendingIoContext, where);
}

void ActOnBreak() {
  if (breakRequested) BreakStop();
}
