/*
 * Tracks temporary files in a fixed table, so that they can be removed by slot or all at once. The
 * named flag decides who removes a file: DropTemporary and RemoveNativeTemporaryNow both exchange
 * it for 0, and only the one that finds it set deletes the path. HandOverNativeTemporary clears it
 * without deleting, which leaves the file to stay.
 */
#include "textio/native_file_internal.h"

#include <cstring>

#include "textio/ending_signals.h"

namespace native_file_internal {

TemporaryNote temporaries[kMaxNativeTemporaries];

int FreeTemporarySlot() {
  for (int slot = 0; slot < kMaxNativeTemporaries; ++slot) {
    if (!temporaries[slot].inUse) return slot;
  }
  return -1;
}

void DropTemporary(int slot) {
  if (slot < 0) return;
  // Keeps an ending signal from falling between clearing the flag and removing the file.
  EndingHold hold;
  TemporaryNote& note = temporaries[slot];
  if (note.named.exchange(0) != 0) RemoveFileNow(note.path);
  note.inUse = false;
  note.reserved = false;
}

bool MakeTemporaryName(const char* finalPath, std::uint64_t seed, const char* separators,
                       const char* symbols, char (&temporaryPath)[512]) {
  const std::size_t symbolCount = std::strlen(symbols);
  const std::size_t length = std::strlen(finalPath);
  std::size_t folderLength = length;
  while (folderLength > 0 && std::strchr(separators, finalPath[folderLength - 1]) == nullptr) {
    --folderLength;
  }
  // The 9 are two dots, six symbols and the terminator, so a path of 503 bytes just fits.
  if (length + 9 > sizeof temporaryPath) return false;
  char* at = temporaryPath;
  std::memcpy(at, finalPath, folderLength);
  at += folderLength;
  *at++ = '.';
  std::memcpy(at, finalPath + folderLength, length - folderLength);
  at += length - folderLength;
  *at++ = '.';
  // Takes the seed's digits in base symbolCount, lowest first: with 10 symbols, seed 123 picks
  // indexes 3, 2, 1, 0, 0, 0.
  for (int i = 0; i < 6; ++i) {
    *at++ = symbols[seed % symbolCount];
    seed /= symbolCount;
  }
  *at = '\0';
  return true;
}

std::uint64_t NextSeed(std::uint64_t seed) {
  return seed * 6364136223846793005ull + 1442695040888963407ull;
}

}  // namespace native_file_internal

void HandOverNativeTemporary(NativeFile& file) {
  native_file_internal::TemporaryNote& note = native_file_internal::temporaries[file.slot];
  {
    EndingHold hold;
    note.named = 0;
  }
  note.inUse = false;
  note.reserved = false;
  file = NativeFile{};
}

void RemoveNativeTemporaryNow() {
  for (native_file_internal::TemporaryNote& note : native_file_internal::temporaries) {
    if (note.named.exchange(0) != 0) native_file_internal::RemoveFileNow(note.path);
  }
}
