/*
 * Searches the colour chain from its head, so a later definition hides an earlier namesake.
 */
#include "karaoke/colour_table.h"

const ColourEntry* LookUpColour(const ColourTable& table, std::string_view name) {
  for (const ColourEntry* entry = table; entry != nullptr; entry = entry->next) {
    if (entry->name.view() == name) return entry;
  }
  return nullptr;
}
