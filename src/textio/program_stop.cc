#include "textio/program_stop.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "textio/console.h"
#include "textio/text_file.h"

namespace {

// FNV-1a of the source file's base name, folded to 16 bits: stable across
// builds and machines, unlike an address.
std::uint16_t SourceFileId(std::string_view file) {
  std::size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

// The report line into a fixed buffer: the report is also the answer to
// memory exhausted, so making it allocates nothing. Returns its length.
// With lineEnd, CR LF follows the line.
std::size_t FormatReport(int n, std::source_location where, bool lineEnd,
                         char (&report)[64]) {
  int length = std::snprintf(
      report, sizeof report, "Runtime error %03d at %04X:%04X.%s", n,
      static_cast<unsigned>(SourceFileId(where.file_name())),
      static_cast<unsigned>(where.line() & 0xFFFFu), lineEnd ? "\r\n" : "");
  if (length < 0) return 0;
  return static_cast<std::size_t>(length) < sizeof report
             ? static_cast<std::size_t>(length)
             : sizeof report - 1;
}

}  // namespace

std::string FormatRuntimeError(int n, std::source_location where) {
  char report[64];
  return std::string(report, FormatReport(n, where, false, report));
}

void ErrorStop(int n, std::source_location where) {
  ShowWaitingConsoleOutput();
  char report[64];
  WriteConsoleRaw(report, FormatReport(n, where, true, report));
  throw ProgramStop{n};
}

void BreakStop() {
  breakRequested = 0;
  DropWaitingConsoleInput();
  DiscardWaitingKeys();
  ShowWaitingConsoleOutput();
  WriteConsoleRaw("^C\r\n", 4);
  throw ProgramStop{255};
}

void ActOnBreak() {
  if (breakRequested) BreakStop();
}

void HandledStop() {
  ShowWaitingConsoleOutput();
  throw ProgramStop{kExitHandledStop};
}
