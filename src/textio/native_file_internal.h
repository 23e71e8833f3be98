#ifndef VORNA_TEXTIO_NATIVE_FILE_INTERNAL_H_
#define VORNA_TEXTIO_NATIVE_FILE_INTERNAL_H_

// What the platform files of native_file.h share of their temporary files
// (native_file.cc): the note the ends of the program read, and the hidden
// names. Nothing outside native_file*.cc includes it.

#include <atomic>
#include <cstdint>

#include "textio/native_file.h"

namespace native_file_internal {

// The note of the temporary files, where a signal handler (or Windows'
// console control handler) can reach it without allocating. named is set
// only while a file of that path, made by this program, waits to be renamed
// or removed; it changes, with the file, only while the ending signals are
// held, and the handlers take it by an exchange. inUse and reserved belong
// to the program's thread alone: reserved when an unnamed file's path is
// chosen before the file gets it (the commit's journal names it first).
struct TemporaryNote {
  char path[512];
  std::atomic<int> named;
  bool inUse;
  bool reserved;
};
static_assert(std::atomic<int>::is_always_lock_free, "the handlers read the note");
extern TemporaryNote temporaries[kMaxNativeTemporaries];

// A slot that is not in use, or -1.
int FreeTemporarySlot();
// Removes the slot's named file, if any, and frees the slot (no slot: -1).
void DropTemporary(int slot);

// "folder/.name.XXXXXX" for "folder/name" into temporaryPath, the X drawn
// from symbols by seed; a folder ends at any of separators. False when it
// does not fit.
bool MakeTemporaryName(const char* finalPath, std::uint64_t seed, const char* separators,
                       const char* symbols, char (&temporaryPath)[512]);
std::uint64_t NextSeed(std::uint64_t seed);

// Removes the file at path, and nothing else; safe in a signal handler.
// One per platform.
void RemoveFileNow(const char* path);

}  // namespace native_file_internal

#endif  // VORNA_TEXTIO_NATIVE_FILE_INTERNAL_H_
