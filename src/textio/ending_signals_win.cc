#include "textio/ending_signals.h"

#include <windows.h>

namespace {

// The console's control handler runs on a thread of its own; for the close
// events it takes this lock before it ends the program, so a hold is the
// lock held by the program's thread (a critical section nests).
// Initialized where it lives: a critical section must not be copied once
// it is set up.
CRITICAL_SECTION& EndingLock() {
  static CRITICAL_SECTION lock;
  static const bool ready = (InitializeCriticalSection(&lock), true);
  static_cast<void>(ready);
  return lock;
}

}  // namespace

EndingHold::EndingHold() { EnterCriticalSection(&EndingLock()); }

EndingHold::~EndingHold() { LeaveCriticalSection(&EndingLock()); }
