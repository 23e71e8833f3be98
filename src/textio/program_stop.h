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
// the program calls exit(), so every stop can be tested in-process. The
// layers above this one throw classes derived from it, with what they know
// of their own stops.
enum class TextStopKind {
  // The error report "Runtime error NNN at XXXX:XXXX."; exitCode is NNN.
  kErrorReport,
  // Ctrl-C, or the keyboard input that ended while a line was needed.
  kBreak,
  kInputEnded,
  // A file in UTF-16 (context.file), exit code 1.
  kUtf16,
  // A NUL byte in a text input (context.file, context.line), exit code 1.
  kNulByte,
  // A handled stop of a layer above, exit code 1: the derived class says
  // which.
  kHandled,
};

// What a stop knows of the file it met; every field may be empty (0).
struct TextStopContext {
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
};

struct ProgramStop {
  virtual ~ProgramStop() = default;

  int exitCode = 0;
  TextStopKind kind = TextStopKind::kErrorReport;
  // kErrorReport: the place whose check failed.
  std::source_location where = std::source_location::current();
  TextStopContext context;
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
[[noreturn]] void ErrorStop(int n, const TextStopContext& context,
                            std::source_location where);

// The stop on a file in UTF-16, which the program does not read.
[[noreturn]] void Utf16Stop(std::string_view file);
// The stop on a NUL byte, which no text holds, at the line of the file.
[[noreturn]] void NulByteStop(std::string_view file, std::int64_t line);

// The report line for error n at the given place, without its line end,
// into a buffer (no allocation); returns its length.
std::size_t FormatRuntimeError(int n, std::source_location where,
                               char (&report)[64]);
std::string FormatRuntimeError(int n, std::source_location where);

#endif  // VORNA_TEXTIO_PROGRAM_STOP_H_
