/*
 * Holds the state of the two console streams and turns a break or the end of keyboard input into a
 * thrown ProgramStop, after dropping input from both the stream and the device.
 */
#include "textio/console.h"

#include "textio/io_state.h"
#include "textio/program_stop.h"

using text_file_internal::FileState;
using text_file_internal::StateOf;

TextFile ConsoleIn;
TextFile ConsoleOut;

void ResetConsoleStreams() {
  pendingIoError = 0;
  pendingIoContext = TextStopContext{};
  breakRequested = 0;
  FileState& in = StateOf(ConsoleIn);
  in.kind = TextFileKind::kConsole;
  in.mode = TextFileMode::kReading;
  in.position = in.fill = 0;
  in.dataEnded = false;
  FileState& out = StateOf(ConsoleOut);
  out.kind = TextFileKind::kConsole;
  out.mode = TextFileMode::kWriting;
  out.position = out.fill = 0;
}

void ShowWaitingConsoleOutput() {
  FileState& out = StateOf(ConsoleOut);
  if (out.fill > 0) {
    WriteConsoleRaw(out.buffer, out.fill);
    // Emptied once written, so a second call shows nothing twice.
    out.fill = 0;
  }
}

void DropWaitingConsoleInput() {
  FileState& in = StateOf(ConsoleIn);
  in.position = in.fill = 0;
}

void ClearScreen() { ClearConsoleScreen(); }

namespace {

// The break and the end of the keyboard input reset the console here, where
// its streams live, and end the program with exit code 255.
[[noreturn]] void ConsoleStop(TextStopKind kind) {
  // Cleared before the throw, so that console output during unwinding does not find the break
  // still pending.
  breakRequested = 0;
  DropWaitingConsoleInput();
  DiscardWaitingKeys();
  ProgramStop stop;
  stop.exitCode = kExitBreak;
  stop.kind = kind;
  throw stop;
}

}  // namespace

void BreakStop() {
  StopWaitingForConsoleOutput();
  ConsoleStop(TextStopKind::kBreak);
}

// Output still waits for a slow reader here, whereas after a break the rest may be dropped.
void InputEndedStop() { ConsoleStop(TextStopKind::kInputEnded); }
