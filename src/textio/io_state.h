#ifndef VORNA_TEXTIO_IO_STATE_H_
#define VORNA_TEXTIO_IO_STATE_H_

// The text layer's state shared by every file: the pending I/O error and
// what explains it, and the break flag.
//
// Errors: one pending error number for the whole program (pendingIoError).
// A failing operation stores its number there; while it is not 0 every read
// and write on any file does nothing (reads yield empty texts, zeros and
// "end of data"). CheckIo stops the program with the report when a number is
// pending; TakeIoError returns it and clears it.

#include <csignal>
#include <cstdint>
#include <source_location>

#include "textio/error_numbers.h"
#include "textio/program_stop.h"

extern unsigned pendingIoError;
// What the text layer knows of the pending error, set with it: the file of
// the failing operation (its path), the line a read of it had reached, the
// number token that was no number, and for 104 the failure of the file's
// open. Cleared with the error by TakeIoError.
extern TextStopContext pendingIoContext;
// Set by the break key (Ctrl-C, SIGINT); acted upon after every key that
// ConsoleIn takes, every time ConsoleOut shows output, whenever a disk file's
// buffer is filled or passed on, and whenever the signal interrupts a system
// call that waits.
extern volatile std::sig_atomic_t breakRequested;

unsigned TakeIoError();
// ErrorStop with the pending error; CheckIo's stop, kept out of line.
[[noreturn]] void StopOnIoError(std::source_location where);
// If an error is pending: ErrorStop with it. The location of the report
// names the caller's line.
inline void CheckIo(
    std::source_location where = std::source_location::current()) {
  if (pendingIoError != 0) StopOnIoError(where);
}

// The two stops every reader of the keyboard may meet. The console unit
// (console.cc) defines them, for they reset its streams and its device.
//
// The break: forgets the keys typed and the keyboard line held, stops with
// exit code 255 (the top shows "^C").
[[noreturn]] void BreakStop();
// The keyboard input ended while a line was still needed: exit code 255,
// shown as the break is.
[[noreturn]] void InputEndedStop();

// The break stop when the break was requested; nothing otherwise. Long work
// that reads and writes no file calls it as it goes, so the break acts at
// once in every phase.
void ActOnBreak();

#endif  // VORNA_TEXTIO_IO_STATE_H_
