/*
 * Commits files in passes over one list, so that flushing and releasing can fail before a file at
 * its path is replaced. CommitFiles flushes or closes, then releases each temporary, then places
 * them under an EndingHold, and writes the console line once the hold is gone. The mode in
 * FileState carries the progress: a file marked closed no longer counts as a replacement, so later
 * passes and the clean-up skip it. The remaining functions compare files by device and inode.
 */
#include "textio/file_commit.h"

#include <cstring>

#include "textio/console.h"
#include "textio/ending_signals.h"
#include "textio/io_state.h"
#include "textio/text_file_internal.h"
#include "textio/text_write.h"

using namespace text_file_internal;

void OpenReplacement(TextFile& file, TemporaryKind kind) {
  OpenWith(file, TextFileMode::kWriting, [kind](const char* path, NativeFile& native) {
    return CreateNativeTemporary(path, native, kind);
  });
}

namespace {

bool IsReplacement(const TextFile& file) {
  const FileState& state = StateOf(file);
  return state.kind == TextFileKind::kDisk && state.mode == TextFileMode::kWriting &&
         state.native.temporary;
}

void MarkClosed(TextFile& file) {
  FileState& state = StateOf(file);
  state.mode = TextFileMode::kClosed;
  state.position = state.fill = 0;
}

// Every replacement of files not yet in place is removed.
void DropReplacements(std::span<TextFile* const> files) {
  for (TextFile* file : files) {
    if (IsReplacement(*file)) Release(*file);
  }
}

// Puts completionLine and a line end in ConsoleOut's buffer, without
// showing them.
void QueueConsoleLine(std::string_view line) {
  FileState& out = StateOf(ConsoleOut);
  // Needs two free bytes for the line end, or the subtraction would wrap. With capacity 128 and
  // fill 100, a line of 40 bytes is cut to 26.
  if (line.size() + 2 > out.capacity - out.fill) {
    line = line.substr(0, out.capacity - out.fill - 2);
  }
  std::memcpy(out.buffer + out.fill, line.data(), line.size());
  out.fill += line.size();
  out.buffer[out.fill++] = kCr;
  out.buffer[out.fill++] = kLf;
}

}  // namespace

void CommitFiles(std::span<TextFile* const> files, std::string_view completionLine) {
  for (TextFile* file : files) {
    if (!IsReplacement(*file)) {
      CloseFile(*file);
    } else if (StateOf(*file).fill > 0) {
      PassBuffer(*file);
    }
  }
  // An error that was already pending before the call, or one from closing a plain file, stops the
  // commit here too.
  if (pendingIoError != 0) {
    DropReplacements(files);
    return;
  }
  for (TextFile* file : files) {
    if (!IsReplacement(*file)) continue;
    unsigned error = ReleaseNativeTemporary(StateOf(*file).native, PathText(*file).text);
    if (error != 0) {
      StoreError(*file, error);
      // Marked closed so that DropReplacements passes over this file; no replacement has been
      // placed yet.
      MarkClosed(*file);
      DropReplacements(files);
      return;
    }
  }
  // What the console holds goes out first: nothing waits while the signals
  // are held.
  FinishWrite(ConsoleOut);
  bool queued = false;
  {
    EndingHold hold;
    for (TextFile* file : files) {
      if (!IsReplacement(*file)) continue;
      unsigned error = PlaceNativeTemporary(StateOf(*file).native, PathText(*file).text);
      // Closed whether or not the placing worked: if the second of three replacements fails, the
      // first stays in place and only the third is left for DropReplacements.
      MarkClosed(*file);
      if (error != 0) {
        StoreError(*file, error);
        break;
      }
    }
    if (pendingIoError == 0 && !completionLine.empty()) {
      QueueConsoleLine(completionLine);
      queued = true;
    }
  }
  DropReplacements(files);
  // Written after the hold has ended, because this write may wait.
  if (queued) FinishWriteGeneral(ConsoleOut);
}

bool IsFileAtPath(const TextFile& file, std::string_view path) {
  const FileState& state = StateOf(file);
  if (state.kind != TextFileKind::kDisk || state.mode == TextFileMode::kClosed) {
    return false;
  }
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The lookup comes first, so the initial zeros are not compared when it fails.
  return NativeFileIdentity(PathText(path).text, device, inode) &&
         device == state.native.device && inode == state.native.inode;
}

bool PathsNameOneFile(std::string_view a, std::string_view b) {
  std::uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
  return NativeFileIdentity(PathText(a).text, deviceA, inodeA) &&
         NativeFileIdentity(PathText(b).text, deviceB, inodeB) &&
         deviceA == deviceB && inodeA == inodeB;
}

bool IsSameFile(const TextFile& a, const TextFile& b) {
  return StateOf(a).kind == TextFileKind::kDisk && StateOf(b).kind == TextFileKind::kDisk &&
         a.mode() != TextFileMode::kClosed && b.mode() != TextFileMode::kClosed &&
         a.native().device == b.native().device && a.native().inode == b.native().inode;
}

