/*
 * Puts texts, integers and line ends into a file's buffer, which goes to the file system for a
 * disk file and to the screen for the console. The general functions serve the cases that the
 * inline writers leave, and check CanWrite first, so that a pending error or a file not open for
 * writing stops them before a byte is stored. Padding and text alike pass through PutBytes, which
 * empties the buffer as it fills.
 */
#include "textio/text_write.h"

#include <cstring>

#include "textio/console.h"
#include "textio/io_state.h"
#include "textio/text_file_internal.h"

using namespace text_file_internal;

namespace {

// "00", "01", ... "99", back to back.
struct DigitPairs {
  char text[200];
};
constexpr DigitPairs MakeDigitPairs() {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[2 * i] = static_cast<char>('0' + i / 10);
    pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr DigitPairs kDigitPairs = MakeDigitPairs();

// Shows what ConsoleOut holds: one statement's worth of output.
void ShowConsole(TextFile& file) {
  FileState& state = StateOf(file);
  std::size_t count = state.fill;
  state.fill = 0;
  ShowConsoleBytes(state.buffer, count);
}

void PutBytes(TextFile& file, const char* bytes, std::size_t count) {
  FileState& state = StateOf(file);
  while (count > 0) {
    std::size_t room = state.capacity - state.fill;
    std::size_t take = count < room ? count : room;
    std::memcpy(state.buffer + state.fill, bytes, take);
    state.fill += take;
    bytes += take;
    count -= take;
    // Testing after the copy means each pass begins with room for at least one byte, so the loop
    // advances.
    if (state.fill == state.capacity) {
      if (state.kind == TextFileKind::kConsole) {
        ShowConsole(file);
      } else {
        PassBuffer(file);
        // The bytes not yet copied are dropped; the buffer itself is already empty again.
        if (pendingIoError != 0) return;
      }
    }
  }
}

void PutSpaces(TextFile& file, int count) {
  static const char kSpaces[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                   ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // The error is tested again on each pass because PutBytes may store one halfway through wide
  // padding.
  while (count > 0 && pendingIoError == 0) {
    int take = count < 32 ? count : 32;
    PutBytes(file, kSpaces, static_cast<std::size_t>(take));
    count -= take;
  }
}

}  // namespace

void WriteTextGeneral(TextFile& file, std::string_view text, int width) {
  if (!CanWrite(file)) return;
  if (width > static_cast<int>(text.size())) {
    PutSpaces(file, width - static_cast<int>(text.size()));
  }
  if (pendingIoError == 0) PutBytes(file, text.data(), text.size());
}

void WriteInt32(TextFile& file, std::int32_t value, int width) {
  // The longest result, -2147483648, takes 11 characters. Digits are laid from the end backwards.
  char digits[12];
  std::size_t start = sizeof digits;
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  // Negating as unsigned also holds for the smallest value, whose magnitude 2147483648 does not
  // fit in an int32_t.
  if (value < 0) magnitude = 0u - magnitude;
  // Two digits a step: half the divisions of one digit a step (every SYNC
  // time of the output is formatted here).
  while (magnitude >= 100) {
    start -= 2;
    // For 12345 this lays down 45, then 23, and leaves 1 for the single digit below.
    std::memcpy(digits + start, kDigitPairs.text + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    start -= 2;
    std::memcpy(digits + start, kDigitPairs.text + 2 * magnitude, 2);
  } else {
    // Also reached by the value 0, which so gets its one digit.
    digits[--start] = static_cast<char>('0' + magnitude);
  }
  if (value < 0) digits[--start] = '-';
  WriteText(file, std::string_view(digits + start, sizeof digits - start), width);
}

void WriteLineEndGeneral(TextFile& file) {
  if (!CanWrite(file)) return;
  PutBytes(file, "\r\n", 2);
  // If the line end just filled the buffer, PutBytes has shown it already and this shows 0 bytes.
  if (StateOf(file).kind == TextFileKind::kConsole && pendingIoError == 0) ShowConsole(file);
}

void FinishWriteGeneral(TextFile& file) {
  if (!CanWrite(file)) return;
  if (StateOf(file).kind == TextFileKind::kConsole) ShowConsole(file);
}

void FlushFile(TextFile& file) {
  FileState& state = StateOf(file);
  if (!CanWrite(file)) return;
  if (state.kind == TextFileKind::kDisk && state.fill > 0) PassBuffer(file);
}

