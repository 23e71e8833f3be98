#ifndef VORNA_COLOUR_COLOUR_TABLE_H_
#define VORNA_COLOUR_COLOUR_TABLE_H_

#include <cstdint>
#include <string_view>

#include "textio/bounded_string.h"
#include "textio/limits.h"

// One named colour triple. The values are written verbatim between
// "<font color=#" and ">"; nothing checks them.
// A colour value as read from color.ini: "RRGGBB", six bytes at most.
using ColourValue = BoundedString<kColourValueCapacity>;

struct ColourEntry {
  BoundedString<kColourNameCapacity> name;
  ColourValue unsung;
  ColourValue singing;
  ColourValue sung;
  ColourEntry* next = nullptr;
};

// The colour file, in the working folder.
constexpr std::string_view kColourTablePath = "color.ini";

// The chain of entries, last defined first; null when empty. Entries live
// until the program ends.
using ColourTable = ColourEntry*;

// Reads "color.ini" of the working folder: leadIn, pauseThreshold (low 16
// bits of each number, signed; the rest of each number's line is skipped),
// then records of four lines (name cut at 16 bytes, three colours cut at 6,
// nothing trimmed) up to a line that is exactly "End". Each record is
// inserted at the front of table, so a name defined twice is found with its
// last definition.
// Without an "End" line the table ends with the data; a record cut short by
// the end of the data (fewer than four lines) is dropped.
// Stops: any I/O error (2 for a missing file, 106 for a bad number) is the
// error report; memory exhausted is 203. Entries are allocated one by one and
// never freed by the program.
void LoadColourTable(ColourTable& table, std::int16_t& leadIn,
                     std::int16_t& pauseThreshold);

// Copies the entry named name (exact bytes, case-sensitive), next included,
// into result. An unknown name is the unknown-colour stop (StopKind
// kUnknownColour, carrying the name), exit code 1.
void FindColour(const ColourTable& table, const BoundedString<255>& name,
                ColourEntry& result);

#endif  // VORNA_COLOUR_COLOUR_TABLE_H_
