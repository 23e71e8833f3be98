#include "textio/io_state.h"

#include "textio/block_reader.h"
#include "textio/console.h"
#include "textio/text_file_internal.h"

unsigned pendingIoError = 0;
StopContext pendingIoContext;
TextFile ConsoleIn;
TextFile ConsoleOut;
volatile std::sig_atomic_t breakRequested = 0;

namespace text_file_internal {

// The failure of an operation on file, with what explains it.
void StoreError(const TextFile& file, unsigned number) {
  pendingIoError = number;
  pendingIoContext = StopContext{};
  if (file.kind != TextFileKind::kDisk) return;
  pendingIoContext.file = file.path.view();
  pendingIoContext.line = CurrentLineOf(file);
  if (number == kErrorNotOpenForInput) pendingIoContext.openError = file.openError;
}

void StoreTokenError(const TextFile& file, unsigned number, std::string_view token) {
  StoreError(file, number);
  pendingIoContext.token = token.substr(0, kMaxShownTokenBytes);
  pendingIoContext.hasToken = true;
}

}  // namespace text_file_internal

unsigned TakeIoError() {
  unsigned number = pendingIoError;
  pendingIoError = 0;
  if (number != 0) pendingIoContext = StopContext{};
  return number;
}

void StopOnIoError(std::source_location where) {
  ErrorStop(static_cast<int>(pendingIoError), pendingIoContext, where);
}

void ResetConsoleStreams() {
  pendingIoError = 0;
  pendingIoContext = StopContext{};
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
  throw ProgramStop{kExitBreak, StopKind::kBreak, std::source_location::current(), {}};
}

void InputEndedStop() {
  breakRequested = 0;
  DropWaitingConsoleInput();
  DiscardWaitingKeys();
  throw ProgramStop{kExitBreak, StopKind::kInputEnded, std::source_location::current(), {}};
}

void ActOnBreak() {
  if (breakRequested) BreakStop();
}
