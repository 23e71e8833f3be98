#include "textio/console.h"

#include "textio/io_state.h"
#include "textio/program_stop.h"

TextFile ConsoleIn;
TextFile ConsoleOut;

void ResetConsoleStreams() {
  pendingIoError = 0;
  pendingIoContext = TextStopContext{};
  breakRequested = 0;
  ConsoleIn.kind = TextFileKind::kConsole;
  ConsoleIn.mode = TextFileMode::kReading;
  ConsoleIn.position = ConsoleIn.fill = 0;
  ConsoleIn.dataEnded = false;
  ConsoleOut.kind = TextFileKind::kConsole;
  ConsoleOut.mode = TextFileMode::kWriting;
  ConsoleOut.position = ConsoleOut.fill = 0;
}

void ShowWaitingConsoleOutput() {
  if (ConsoleOut.fill > 0) {
    WriteConsoleRaw(ConsoleOut.buffer, ConsoleOut.fill);
    ConsoleOut.fill = 0;
  }
}

void DropWaitingConsoleInput() { ConsoleIn.position = ConsoleIn.fill = 0; }

void ClearScreen() { ClearConsoleScreen(); }

// The break and the end of the keyboard input reset the console here, where
// its streams live.
void BreakStop() {
  StopWaitingForConsoleOutput();
  breakRequested = 0;
  DropWaitingConsoleInput();
  DiscardWaitingKeys();
  ProgramStop stop;
  stop.exitCode = kExitBreak;
  stop.kind = TextStopKind::kBreak;
  throw stop;
}

void InputEndedStop() {
  breakRequested = 0;
  DropWaitingConsoleInput();
  DiscardWaitingKeys();
  ProgramStop stop;
  stop.exitCode = kExitBreak;
  stop.kind = TextStopKind::kInputEnded;
  throw stop;
}
