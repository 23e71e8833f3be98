#ifndef VORNA_TEXTIO_PROGRAM_STOP_H_
#define VORNA_TEXTIO_PROGRAM_STOP_H_

#include <source_location>
#include <string>

// Every early end of the program (error report, break, handled stop) throws
// one ProgramStop. RunProgram catches it and returns its exit code; nothing
// in the program calls exit(), so every stop can be tested in-process.
struct ProgramStop {
  int exitCode;
};

// The exit code of a handled stop: the run did not complete, but the
// program said why itself (no error report).
constexpr int kExitHandledStop = 1;

// Error numbers raised outside the text file layer.
constexpr int kErrorDivisionByZero = 200;
constexpr int kErrorOutOfMemory = 203;
constexpr int kErrorRealOverflow = 205;
constexpr int kErrorInvalidRealOperation = 207;

// Shows the waiting console output, writes the one-line error report
// (without allocating: it also reports memory exhausted)
//   "Runtime error NNN at XXXX:XXXX." CR LF
// to standard output and stops with exit code n. The location names the
// place whose check failed: the first group identifies the source file (a
// 16-bit hash of its base name), the second is the line number in hex.
[[noreturn]] void ErrorStop(
    int n, std::source_location where = std::source_location::current());

// The break: shows "^C" and a line end, stops with exit code 255.
[[noreturn]] void BreakStop();

// The break stop when the break was requested; nothing otherwise. Long work
// that reads and writes no file calls it as it goes, so the break acts at
// once in every phase.
void ActOnBreak();

// A handled stop (frame list missing, unknown colour, frame table limits,
// an output that is one of the inputs): the caller has written its message
// and waited for Enter; shows the waiting console output and stops with exit
// code 1, so that a caller tells it from a complete run.
[[noreturn]] void HandledStop();

// The report line for error n at the given place, without its line end.
// Exposed for tests.
std::string FormatRuntimeError(int n, std::source_location where);

#endif  // VORNA_TEXTIO_PROGRAM_STOP_H_
