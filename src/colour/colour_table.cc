#include "colour/colour_table.h"

#include <new>

#include "colour/colour_notices.h"
#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/io_state.h"
#include "textio/number_tokens.h"
#include "stops/handled_stop.h"
#include "textio/text_file.h"

namespace {

// A setting is the next number token anywhere ahead; whatever follows it on
// its line is skipped. Only the low 16 bits are kept.
std::int16_t ReadSetting(TextFile& file) {
  std::int32_t value = ReadInt32(file);
  SkipLine(file);
  CheckIo();
  return static_cast<std::int16_t>(value);
}

// Reads the next line of a record, cut at N bytes. At the end of the data
// there is no further line: returns false and leaves line as it was. A file's
// last line end therefore ends its last line and opens no empty one.
template <std::size_t N>
bool ReadRecordLine(TextFile& file, ColourText<N>& line) {
  bool ended = EndOfData(file);
  CheckIo();
  if (ended) return false;
  BoundedString<N> read;
  ReadLine(file, read);
  CheckIo();
  line.Assign(read.view());
  return true;
}

// Reads the three colour lines after a name; false when the data ends first.
bool ReadColourValues(TextFile& file, ColourEntry& record) {
  return ReadRecordLine(file, record.unsung) &&
         ReadRecordLine(file, record.singing) &&
         ReadRecordLine(file, record.sung);
}

}  // namespace

void LoadColourTable(ColourTable& table, std::int16_t& leadIn,
                     std::int16_t& pauseThreshold) {
  TextFile file;
  AssignPath(file, kColourTablePath);
  OpenRead(file);
  CheckIo();
  StopUnlessText(file);
  leadIn = ReadSetting(file);
  pauseThreshold = ReadSetting(file);
  ColourFileNotices notices;
  BeginColourRecords(notices, CurrentLineOf(file));

  table = nullptr;
  ColourEntry record;
  // An incomplete last record is no colour definition: dropping it makes a
  // caption that uses it end in the unknown-colour stop, which names it,
  // instead of writing empty colour values.
  while (ReadRecordLine(file, record.name) && !(record.name == "End") &&
         ReadColourValues(file, record)) {
    ColourEntry* entry = new (std::nothrow) ColourEntry(record);
    if (entry == nullptr) ErrorStop(kErrorOutOfMemory);
    entry->next = table;
    table = entry;
    NoteColourRecord(notices, record);
  }
  CloseFile(file);
  CheckIo();
  ShowColourFileNotices(notices);
}

void FindColour(const ColourTable& table, const BoundedString<255>& name,
                ColourEntry& result) {
  if (const ColourEntry* entry = LookUpColour(table, name.view())) {
    result = *entry;
    return;
  }
  StopContext context;
  context.name = name.view();
  HandledStop(StopKind::kUnknownColour, context);
}
