#include "textio/text_file.h"

#include <memory>

#include "textio/io_state.h"
#include "textio/text_file_internal.h"

namespace text_file_internal {

void StoreError(const TextFile& file, unsigned number) {
  pendingIoError = number;
  pendingIoContext = TextStopContext{};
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

// Passes the waiting bytes of a Writing disk file on; 101 when the file
// system takes fewer. The bytes count as passed either way.
void PassBuffer(TextFile& file) {
  ActOnBreak();
  std::size_t count = file.fill;
  file.fill = 0;
  if (WriteNativeFile(file.native, file.buffer, count) != 0) {
    StoreError(file, kErrorDiskWrite);
  }
}

void Release(TextFile& file) {
  if (CloseNativeFile(file.native) != 0 && file.mode == TextFileMode::kWriting) {
    StoreError(file, kErrorDiskWrite);
  }
  file.mode = TextFileMode::kClosed;
  file.position = file.fill = 0;
  file.dataEnded = false;
}

// Closes an open file as CloseFile does; nothing for a Closed one.
void CloseIfOpen(TextFile& file) {
  if (file.mode == TextFileMode::kWriting && file.fill > 0) PassBuffer(file);
  if (file.mode != TextFileMode::kClosed) Release(file);
}

// A disk file's block, made once; the buffer moves to it.
void UseDiskBlock(TextFile& file) {
  if (!file.diskBlock) {
    file.diskBlock = std::make_unique_for_overwrite<char[]>(kDiskBlockSize);
  }
  file.buffer = file.diskBlock.get();
  file.capacity = kDiskBlockSize;
}

// Reading operations do nothing while an error is pending; on a file that
// is not Reading they store 104.
bool CanRead(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (file.mode != TextFileMode::kReading) {
    StoreError(file, kErrorNotOpenForInput);
    return false;
  }
  return true;
}

bool CanWrite(TextFile& file) {
  if (pendingIoError != 0) return false;
  if (file.mode != TextFileMode::kWriting) {
    StoreError(file, kErrorNotOpenForOutput);
    return false;
  }
  return true;
}

}  // namespace text_file_internal

using namespace text_file_internal;

TextFile::~TextFile() {
  if (kind == TextFileKind::kDisk) CloseNativeFile(native);
}

void AssignPath(TextFile& file, std::string_view path) {
  if (file.kind == TextFileKind::kDisk) CloseNativeFile(file.native);
  file.kind = TextFileKind::kDisk;
  file.path.Assign(path);
  file.mode = TextFileMode::kClosed;
  file.position = file.fill = 0;
  file.dataEnded = false;
}

void OpenRead(TextFile& file) {
  OpenWith(file, TextFileMode::kReading, OpenNative(NativeOpenMode::kRead));
}

void OpenCreate(TextFile& file) {
  OpenWith(file, TextFileMode::kWriting, OpenNative(NativeOpenMode::kCreate));
}

// The platform's file unit calls this when a signal interrupts a waiting
// system call: the break is acted on before anything else.
void OnInterruptedCall() { ActOnBreak(); }

void OpenAppend(TextFile& file) {
  if (file.kind == TextFileKind::kDisk && file.mode == TextFileMode::kWriting) {
    return;
  }
  OpenWith(file, TextFileMode::kWriting, OpenNative(NativeOpenMode::kAppend));
}

std::int64_t CurrentLineOf(const TextFile& file) {
  if (file.kind != TextFileKind::kDisk || file.mode != TextFileMode::kReading) {
    return 0;
  }
  bool afterCr = file.blockEndedWithCr;
  std::size_t upTo = file.position < file.fill ? file.position : file.fill;
  return 1 + file.lineEndsBefore + CountLineEnds(file.buffer, upTo, afterCr);
}

void CloseFile(TextFile& file) {
  if (file.mode == TextFileMode::kClosed) {
    StoreError(file, kErrorFileNotOpen);
    return;
  }
  CloseIfOpen(file);
}

