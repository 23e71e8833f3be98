#include "textio/text_file.h"

#include <memory>

#include "textio/io_state.h"
#include "textio/text_file_internal.h"

namespace text_file_internal {

void StoreError(const TextFile& file, unsigned number) {
  const FileState& state = StateOf(file);
  pendingIoError = number;
  pendingIoContext = TextStopContext{};
  if (state.kind != TextFileKind::kDisk) return;
  pendingIoContext.file = state.path.view();
  pendingIoContext.line = CurrentLineOf(file);
  if (number == kErrorNotOpenForInput) pendingIoContext.openError = state.openError;
}

void StoreTokenError(const TextFile& file, unsigned number, std::string_view token) {
  StoreError(file, number);
  pendingIoContext.token = token.substr(0, kMaxShownTokenBytes);
  pendingIoContext.hasToken = true;
}

// Passes the waiting bytes of a Writing disk file on; 101 when the file
// system takes fewer. The bytes count as passed either way.
void PassBuffer(TextFile& file) {
  FileState& state = StateOf(file);
  ActOnBreak();
  std::size_t count = state.fill;
  state.fill = 0;
  if (WriteNativeFile(state.native, state.buffer, count) != 0) {
    StoreError(file, kErrorDiskWrite);
  }
}

void Release(TextFile& file) {
  FileState& state = StateOf(file);
  if (CloseNativeFile(state.native) != 0 && state.mode == TextFileMode::kWriting) {
    StoreError(file, kErrorDiskWrite);
  }
  state.mode = TextFileMode::kClosed;
  state.position = state.fill = 0;
  state.dataEnded = false;
}

// Closes an open file as CloseFile does; nothing for a Closed one.
void CloseIfOpen(TextFile& file) {
  FileState& state = StateOf(file);
  if (state.mode == TextFileMode::kWriting && state.fill > 0) PassBuffer(file);
  if (state.mode != TextFileMode::kClosed) Release(file);
}

// A disk file's block, made once; the buffer moves to it.
void UseDiskBlock(TextFile& file) {
  FileState& state = StateOf(file);
  if (!state.diskBlock) {
    state.diskBlock = std::make_unique_for_overwrite<char[]>(kDiskBlockSize);
  }
  state.buffer = state.diskBlock.get();
  state.capacity = kDiskBlockSize;
}

// Reading operations do nothing while an error is pending; on a file that
// is not Reading they store 104.
bool CanRead(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (StateOf(file).mode != TextFileMode::kReading) {
    StoreError(file, kErrorNotOpenForInput);
    return false;
  }
  return true;
}

bool CanWrite(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (StateOf(file).mode != TextFileMode::kWriting) {
    StoreError(file, kErrorNotOpenForOutput);
    return false;
  }
  return true;
}

}  // namespace text_file_internal

using namespace text_file_internal;

TextFile::~TextFile() {
  if (state_.kind == TextFileKind::kDisk) CloseNativeFile(state_.native);
}

void AssignPath(TextFile& file, std::string_view path) {
  FileState& state = StateOf(file);
  if (state.kind == TextFileKind::kDisk) CloseNativeFile(state.native);
  state.kind = TextFileKind::kDisk;
  state.path.Assign(path);
  state.mode = TextFileMode::kClosed;
  state.position = state.fill = 0;
  state.dataEnded = false;
}

void OpenRead(TextFile& file) {
  OpenWith(file, TextFileMode::kReading, OpenNative(NativeOpenMode::kRead));
}

// The platform's file unit calls this when a signal interrupts a waiting
// system call: the break is acted on before anything else.
void OnInterruptedCall() { ActOnBreak(); }

void OpenAppend(TextFile& file) {
  FileState& state = StateOf(file);
  if (state.kind == TextFileKind::kDisk && state.mode == TextFileMode::kWriting) {
    return;
  }
  OpenWith(file, TextFileMode::kWriting, OpenNative(NativeOpenMode::kAppend));
}

std::int64_t CurrentLineOf(const TextFile& file) {
  const FileState& state = StateOf(file);
  if (state.kind != TextFileKind::kDisk || state.mode != TextFileMode::kReading) {
    return 0;
  }
  bool afterCr = state.blockEndedWithCr;
  std::size_t upTo = state.position < state.fill ? state.position : state.fill;
  return 1 + state.lineEndsBefore + CountLineEnds(state.buffer, upTo, afterCr);
}

void CloseFile(TextFile& file) {
  if (StateOf(file).mode == TextFileMode::kClosed) {
    StoreError(file, kErrorFileNotOpen);
    return;
  }
  CloseIfOpen(file);
}

