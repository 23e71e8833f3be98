#ifndef VORNA_TEXTIO_PROGRAM_STOP_H_
#define VORNA_TEXTIO_PROGRAM_STOP_H_

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "textio/bounded_string.h"
#include "textio/limits.h"

// Every early end of the program (error report, break, handled stop) throws
// one ProgramStop. It carries what explains it up to the program's top,
// which writes every stop's console lines and explanation and does the wait
// for Enter; nothing below the top writes a stop or waits, and nothing in
// the program calls exit(), so every stop can be tested in-process.
enum class StopKind {
  // The error report "Runtime error NNN at XXXX:XXXX."; exitCode is NNN.
  kErrorReport,
  // Ctrl-C, or the keyboard input that ended while a line was needed.
  kBreak,
  kInputEnded,
  // The handled stops, exit code 1 unless said otherwise.
  kFrameListMissing,    // "Fichier \".frm\" inexistant"
  kUnknownColour,       // name: the colour
  kFrameTableLimits,    // marks, entries, limit; captionLine
  kOutputIsInput,       // file: the output, other: the input
  kUtf16,               // file
  kCaptionTextMissing,  // file: the caption text looked for (a given name)
};

// Which limit of the frame table a stop broke.
enum class FrameTableLimit { kOnePerMark, kAtLeastOne, kOneAfterLastLine };

// What a stop knows of its cause; every field may be empty (0).
struct StopContext {
  // The file as it was opened (its path), and the line of that file (from
  // 1) where a number or a record was being read.
  BoundedString<kMaxPathLength> file;
  std::int64_t line = 0;
  // The token that was read, its first kMaxShownTokenBytes bytes as they
  // are (the report shows control bytes escaped), and whether one was.
  BoundedString<kMaxShownTokenBytes> token;
  bool hasToken = false;
  // Error 106: what the token should have been, in words; empty for a whole
  // number.
  std::string_view expected;
  // Error 104 on a file whose open failed and was dropped: that failure.
  unsigned openError = 0;
  // The other file (kOutputIsInput: the input) and the unknown colour's
  // name.
  BoundedString<kMaxPathLength> other;
  BoundedString<kMaxPathLength> name;
  // The caption line concerned: its line in the caption text (from 1).
  std::int64_t captionLine = 0;
  // kFrameTableLimits: the syllable marks, the entries and the limit.
  std::int64_t marks = 0;
  std::int64_t entries = 0;
  FrameTableLimit limit = FrameTableLimit::kOnePerMark;
  // Error 205 or 207 while the frame table is made: the pair (from 1) whose
  // time could not be made, 0 elsewhere.
  std::int64_t pair = 0;
};

struct ProgramStop {
  int exitCode;
  StopKind kind = StopKind::kErrorReport;
  // kErrorReport: the place whose check failed.
  std::source_location where = std::source_location::current();
  StopContext context;
};

// The exit code of a handled stop: the run did not complete, but the
// program said why itself (no error report).
constexpr int kExitHandledStop = 1;
constexpr int kExitBreak = 255;

// Error numbers raised outside the text file layer.
constexpr int kErrorDivisionByZero = 200;
constexpr int kErrorOutOfMemory = 203;
constexpr int kErrorRealOverflow = 205;
constexpr int kErrorInvalidRealOperation = 207;

// The error report's stop: exit code n, at the given place (the report's
// location names it: the first group identifies the source file, a 16-bit
// hash of its base name, the second is the line number in hex); with the
// context, what is known of the failure (StopOnIoError gives the text
// layer's).
// Makes no allocation: it also reports memory exhausted.
[[noreturn]] void ErrorStop(
    int n, std::source_location where = std::source_location::current());
[[noreturn]] void ErrorStop(int n, const StopContext& context,
                            std::source_location where);

// A handled stop of the given kind, exit code 1.
[[noreturn]] void HandledStop(StopKind kind, const StopContext& context = {});

// The report line for error n at the given place, without its line end,
// into a buffer (no allocation); returns its length.
std::size_t FormatRuntimeError(int n, std::source_location where,
                               char (&report)[64]);
std::string FormatRuntimeError(int n, std::source_location where);

#endif  // VORNA_TEXTIO_PROGRAM_STOP_H_
