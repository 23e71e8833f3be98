#ifndef VORNA_COLOUR_COLOUR_NOTICES_H_
#define VORNA_COLOUR_COLOUR_NOTICES_H_

// Mistakes in "color.ini" that the program gets past without a stop, told on
// the console while the colours load: a blank line among the records (it
// shifts every line after it into another role, and ends as an unknown
// colour on a colour that is there), a name line that ends with blanks
// (the blanks are part of the name), and a name defined twice (only its
// last definition counts). None of them changes the output.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "colour/colour_table.h"
#include "textio/capped_list.h"

struct ColourFileNotices {
  // The line in the file of the next record line; 0 while not known.
  std::int64_t nextLine = 0;
  // The places of each kind of notice.
  CappedList<std::int64_t> blankLines;
  struct NamedLine {
    std::string name;
    std::int64_t line;
    std::int64_t firstLine;  // a name defined twice: its first definition
  };
  CappedList<NamedLine> trailingBlanks;
  CappedList<NamedLine> twiceDefined;
  // The line of every name's first definition.
  std::unordered_map<std::string, std::int64_t> firstDefinitions;
};

// Starts the count of lines at the first record line, line firstLine of the
// file (0 when it is not known: the notices then name no line).
void BeginColourRecords(ColourFileNotices& notices, std::int64_t firstLine);

// Looks at one whole record (its four lines) as read.
void NoteColourRecord(ColourFileNotices& notices, const ColourEntry& record);

// One console line per notice, checked; nothing when there is none.
void ShowColourFileNotices(const ColourFileNotices& notices);

#endif  // VORNA_COLOUR_COLOUR_NOTICES_H_
