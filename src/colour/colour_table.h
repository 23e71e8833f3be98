#ifndef VORNA_COLOUR_COLOUR_TABLE_H_
#define VORNA_COLOUR_COLOUR_TABLE_H_

#include <cstdint>
#include <string_view>

#include "karaoke/colour_table.h"
#include "textio/bounded_string.h"

// The colour file, in the working folder.
constexpr std::string_view kColourTablePath = "color.ini";

// Reads "color.ini" of the working folder: leadIn, pauseThreshold (low 16
// bits of each number, signed; the rest of each number's line is skipped),
// then records of four lines (name cut at 16 bytes, three colours cut at 6,
// nothing trimmed) up to a line that is exactly "End". Each record is
// inserted at the front of table, so a name defined twice is found with its
// last definition. The values are written verbatim between "<font color=#"
// and ">"; nothing checks them.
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
