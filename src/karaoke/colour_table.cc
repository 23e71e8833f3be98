#include "karaoke/colour_table.h"

const ColourEntry* LookUpColour(const ColourTable& table, std::string_view name) {
  for (const ColourEntry* entry = table; entry != nullptr; entry = entry->next) {
    if (entry->name.view() == name) return entry;
  }
  return nullptr;
}

ColourIndex::ColourIndex(const ColourTable& table)
    : entries_(0, std::hash<std::string_view>(), CountedEqual{&comparisons_}) {
  // The chain holds the last defined first: the first entry of a name kept
  // is the one a lookup finds.
  for (const ColourEntry* entry = table; entry != nullptr; entry = entry->next) {
    entries_.try_emplace(entry->name.view(), entry);
  }
  comparisons_ = 0;
}

const ColourEntry* ColourIndex::Find(std::string_view name) const {
  auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : found->second;
}
