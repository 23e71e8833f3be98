// LoadColourTable on the input as "color.ini" in a scratch working folder,
// against a reference reading of the same bytes:
//  - a UTF-8 mark at the start is skipped; a UTF-16 mark there, or UTF-16
//    without it (ClassifyNulBytes), is the handled stop that names the
//    file; any other NUL byte before the end of the data is the stop that
//    names the file and its line;
//  - lines end at CR LF, a lone CR or a lone LF, a 0x1A or the end of the
//    bytes ends the data, a last line without its line end still counts;
//  - leadIn and pauseThreshold are the low 16 bits of the next number token
//    (at most 32 bytes, after any bytes of 0x20 or less), 0 at the end of
//    the data; the rest of the token's line is skipped; an invalid token is
//    error 106;
//  - then records of four lines (name cut at 16 bytes, colours at 6) up to a
//    name line that is exactly "End"; a record cut short by the end of the
//    data is dropped; the table holds the records last first.
// Every name of the table is then looked up; a name that is not in it gives
// the unknown-colour stop with its message.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour_table.h"
#include "fuzz_support.h"
#include "textio/block_reader.h"
#include "textio/error_numbers.h"
#include "textio/nul_bytes.h"
#include "textio/number_syntax.h"
#include "stops/handled_stop.h"

extern "C" const char* __asan_default_options() {
  // Colour entries live until the program ends, by design.
  return "detect_leaks=0";
}

namespace {

// The line (from 1) of the byte at index at: CR LF, a lone CR and a lone LF
// end a line.
std::int64_t LineOf(std::string_view data, std::size_t at) {
  std::int64_t line = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= at || data[i + 1] != '\n'))) ++line;
  }
  return line;
}

struct Record {
  std::string name, unsung, singing, sung;
};

struct Reference {
  bool invalidNumber = false;
  std::int16_t leadIn = 0;
  std::int16_t pauseThreshold = 0;
  std::vector<Record> records;  // in file order
};

class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : bytes_(bytes), at_(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0) {}

  bool AtEnd() const { return at_ == bytes_.size() || bytes_[at_] == '\x1A'; }

  std::string Line(std::size_t capacity) {
    std::size_t begin = at_;
    while (!AtEnd() && bytes_[at_] != '\r' && bytes_[at_] != '\n') ++at_;
    std::string line(bytes_.substr(begin, at_ - begin));
    if (line.size() > capacity) line.resize(capacity);
    SkipLineEnd();
    return line;
  }

  void SkipLine() {
    while (!AtEnd() && bytes_[at_] != '\r' && bytes_[at_] != '\n') ++at_;
    SkipLineEnd();
  }

  // The next number token; nullopt when invalid.
  std::optional<std::int32_t> Number() {
    while (!AtEnd() && static_cast<unsigned char>(bytes_[at_]) <= 0x20) ++at_;
    if (AtEnd()) return 0;
    std::size_t begin = at_;
    while (at_ < bytes_.size() && at_ - begin < 32 &&
           static_cast<unsigned char>(bytes_[at_]) > 0x20) {
      ++at_;
    }
    std::int32_t value = 0;
    if (!ParseInt32(bytes_.substr(begin, at_ - begin), value)) return std::nullopt;
    return value;
  }

 private:
  void SkipLineEnd() {
    if (at_ < bytes_.size() && bytes_[at_] == '\r') {
      ++at_;
      if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    } else if (at_ < bytes_.size() && bytes_[at_] == '\n') {
      ++at_;
    }
  }

  std::string_view bytes_;
  std::size_t at_;
};

Reference ReadReference(std::string_view bytes) {
  Reference reference;
  Reader reader(bytes);
  std::optional<std::int32_t> leadIn = reader.Number();
  if (!leadIn) {
    reference.invalidNumber = true;
    return reference;
  }
  reader.SkipLine();
  std::optional<std::int32_t> pause = reader.Number();
  if (!pause) {
    reference.invalidNumber = true;
    return reference;
  }
  reader.SkipLine();
  reference.leadIn = static_cast<std::int16_t>(*leadIn);
  reference.pauseThreshold = static_cast<std::int16_t>(*pause);
  while (!reader.AtEnd()) {
    Record record;
    record.name = reader.Line(16);
    if (record.name == "End") break;
    if (reader.AtEnd()) break;
    record.unsung = reader.Line(6);
    if (reader.AtEnd()) break;
    record.singing = reader.Line(6);
    if (reader.AtEnd()) break;
    record.sung = reader.Line(6);
    reference.records.push_back(record);
  }
  return reference;
}

bool Same(const ColourEntry& entry, const Record& record) {
  return entry.name.view() == record.name && entry.unsung.view() == record.unsung &&
         entry.singing.view() == record.singing && entry.sung.view() == record.sung;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string folder = ScratchFolder();
  WriteScratchFile(folder + "/color.ini", bytes);
  Reference reference = ReadReference(bytes);
  ScopedWorkingFolder inFolder(folder);

  BindScratchConsole("\r\n\r\n");
  ColourTable table = reinterpret_cast<ColourEntry*>(1);
  std::int16_t leadIn = 7;
  std::int16_t pauseThreshold = 7;
  try {
    LoadColourTable(table, leadIn, pauseThreshold);
  } catch (const ProgramStop& stop) {
    // The input is less than a block: its first block is all of it.
    const std::string_view data =
        bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
    const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
                       ClassifyNulBytes(data) == NulBytes::kUtf16;
    const std::size_t nul = data.substr(0, data.find('\x1A')).find('\0');
    if (!utf16 && nul != std::string_view::npos) {
      if (stop.exitCode != kExitHandledStop || stop.kind != TextStopKind::kNulByte ||
          stop.context.file.view() != "color.ini" ||
          stop.context.line != LineOf(data, nul)) {
        FuzzFailure("the NUL byte stop; console: " + Escaped(ConsoleOutput()), bytes);
      }
      return 0;
    }
    if (utf16) {
      if (stop.exitCode != kExitHandledStop || stop.kind != TextStopKind::kUtf16 ||
          stop.context.file.view() != "color.ini") {
        FuzzFailure("the UTF-16 stop; console: " + Escaped(ConsoleOutput()), bytes);
      }
      return 0;
    }
    if (!reference.invalidNumber || stop.exitCode != static_cast<int>(kErrorInvalidNumber)) {
      FuzzFailure("LoadColourTable stops with " + std::to_string(stop.exitCode) +
                      "; console: " + Escaped(ConsoleOutput()),
                  bytes);
    }
    return 0;
  }
  if (reference.invalidNumber) FuzzFailure("LoadColourTable takes an invalid number", bytes);
  if (leadIn != reference.leadIn || pauseThreshold != reference.pauseThreshold) {
    FuzzFailure("leadIn " + std::to_string(leadIn) + " pauseThreshold " +
                    std::to_string(pauseThreshold) + ", expected " +
                    std::to_string(reference.leadIn) + " and " +
                    std::to_string(reference.pauseThreshold),
                bytes);
  }

  // The chain holds the records last first.
  std::size_t index = reference.records.size();
  for (const ColourEntry* entry = table; entry != nullptr; entry = entry->next) {
    if (index == 0) FuzzFailure("the table holds more entries than records", bytes);
    --index;
    if (!Same(*entry, reference.records[index])) {
      FuzzFailure("entry " + std::to_string(index) + " differs from its record", bytes);
    }
  }
  if (index != 0) FuzzFailure("the table holds fewer entries than records", bytes);

  // Every name is found with its last definition in the file.
  for (std::size_t i = 0; i < reference.records.size(); ++i) {
    const Record& record = reference.records[i];
    std::size_t last = i;
    for (std::size_t j = i + 1; j < reference.records.size(); ++j) {
      if (reference.records[j].name == record.name) last = j;
    }
    ColourEntry found;
    try {
      FindColour(table, BoundedString<255>(record.name), found);
    } catch (const ProgramStop&) {
      FuzzFailure("FindColour misses a defined name", record.name);
    }
    if (!Same(found, reference.records[last])) {
      FuzzFailure("FindColour does not give the last definition", record.name);
    }
  }

  // A name of 17 bytes is never in the table (names are cut at 16).
  std::string unknown = "no such colour!!!";
  ColourEntry found;
  try {
    FindColour(table, BoundedString<255>(unknown), found);
    FuzzFailure("FindColour finds a name that is too long to be defined");
  } catch (const ProgramStop& stop) {
    const auto* handled = dynamic_cast<const HandledProgramStop*>(&stop);
    if (stop.exitCode != kExitHandledStop || handled == nullptr ||
        handled->handledKind != StopKind::kUnknownColour || handled->detail.name.view() != unknown) {
      FuzzFailure("the unknown-colour stop", ConsoleOutput());
    }
  }
  return 0;
}
