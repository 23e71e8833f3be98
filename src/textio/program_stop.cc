/*
 * Raises the program's stops and words the error report. Each stop function fills a ProgramStop
 * and throws it, so control leaves for whichever handler catches it; FormatRuntimeError stands
 * apart and only turns a number and a place into text.
 */
#include "textio/program_stop.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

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

}  // namespace

std::size_t FormatRuntimeError(int n, std::source_location where,
                               char (&report)[64]) {
  int length = std::snprintf(
      report, sizeof report, "Runtime error %03d at %04X:%04X.", n,
      static_cast<unsigned>(SourceFileId(where.file_name())),
      static_cast<unsigned>(where.line() & 0xFFFFu));
  // snprintf returns the length the whole line would have had, so a longer one is counted as the
  // 63 bytes that fit.
  if (length < 0) return 0;
  return static_cast<std::size_t>(length) < sizeof report
             ? static_cast<std::size_t>(length)
             : sizeof report - 1;
}

std::string FormatRuntimeError(int n, std::source_location where) {
  char report[64];
  return std::string(report, FormatRuntimeError(n, where, report));
}

void ErrorStop(int n, std::source_location where) {
  ErrorStop(n, TextStopContext{}, where);
}

// kind keeps its default, kErrorReport, which is what marks this stop as an error report.
void ErrorStop(int n, const TextStopContext& context, std::source_location where) {
  ProgramStop stop;
  stop.exitCode = n;
  stop.where = where;
  stop.context = context;
  throw stop;
}

void Utf16Stop(std::string_view file) {
  ProgramStop stop;
  stop.exitCode = kExitHandledStop;
  stop.kind = TextStopKind::kUtf16;
  stop.context.file = file;
  throw stop;
}

void NulByteStop(std::string_view file, std::int64_t line) {
  ProgramStop stop;
  stop.exitCode = kExitHandledStop;
  stop.kind = TextStopKind::kNulByte;
  stop.context.file = file;
  stop.context.line = line;
  throw stop;
}
