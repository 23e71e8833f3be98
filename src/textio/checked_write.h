#ifndef VORNA_TEXTIO_CHECKED_WRITE_H_
#define VORNA_TEXTIO_CHECKED_WRITE_H_

// Checked writes: several pieces written to one TextFile as one statement,
// then the I/O error test, whose report names the caller's line.
//
//   WriteChecked(out, {"<SYNC Start=", Piece::Number(time), "MS>"});
//   WriteLineChecked(ConsoleOut, {"& = ", Piece::Number(marks, 4), " : "});
//
// WriteChecked ends the statement with FinishWrite (on the console the
// pieces show at once), WriteLineChecked with a line end.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <string_view>

#include "textio/console.h"
#include "textio/io_state.h"
#include "textio/text_file.h"
#include "textio/text_write.h"

// One piece of a statement: a text, or a number right-aligned in a width.
class Piece {
 public:
  Piece(std::string_view text) : text_(text) {}  // NOLINT: implicit
  Piece(const char* text) : text_(text) {}       // NOLINT: implicit
  static Piece Number(std::int32_t value, int width = 0) {
    Piece piece{std::string_view()};
    piece.isNumber_ = true;
    piece.number_ = value;
    piece.width_ = width;
    return piece;
  }
  // A count or a length, in all of its 64 bits (a line over 2 GiB, a
  // frame list of billions of pairs).
  static Piece Count(std::int64_t value) {
    Piece piece{std::string_view()};
    piece.isCount_ = true;
    piece.count_ = value;
    return piece;
  }

  void WriteTo(TextFile& file) const {
    if (isNumber_) {
      WriteInt32(file, number_, width_);
    } else if (isCount_) {
      char digits[20];
      std::to_chars_result end =
          std::to_chars(digits, digits + sizeof digits, count_);
      WriteText(file, std::string_view(digits, end.ptr - digits));
    } else {
      WriteText(file, text_);
    }
  }

 private:
  std::string_view text_;
  bool isNumber_ = false;
  bool isCount_ = false;
  std::int32_t number_ = 0;
  std::int64_t count_ = 0;
  int width_ = 0;
};

inline void WriteChecked(
    TextFile& file, std::initializer_list<Piece> pieces,
    std::source_location where = std::source_location::current()) {
  for (const Piece& piece : pieces) piece.WriteTo(file);
  FinishWrite(file);
  CheckIo(where);
}

inline void WriteLineChecked(
    TextFile& file, std::initializer_list<Piece> pieces,
    std::source_location where = std::source_location::current()) {
  for (const Piece& piece : pieces) piece.WriteTo(file);
  WriteLineEnd(file);
  CheckIo(where);
}

// One console message as a line of its own.
inline void WriteConsoleLine(
    std::string_view text,
    std::source_location where = std::source_location::current()) {
  WriteLineChecked(ConsoleOut, {text}, where);
}

// A line end, then the input marker "   > ", shown at once: the cursor waits
// behind it for the user's line.
inline void ShowPrompt(
    std::source_location where = std::source_location::current()) {
  WriteLineChecked(ConsoleOut, {}, where);
  WriteChecked(ConsoleOut, {"   > "}, where);
}

#endif  // VORNA_TEXTIO_CHECKED_WRITE_H_
