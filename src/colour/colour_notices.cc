#include "colour/colour_notices.h"

#include <utility>

#include "textio/checked_write.h"
#include "textio/limits.h"

namespace {

bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) > 0x20) return false;
  }
  return true;
}

bool EndsWithBlank(std::string_view line) {
  return !line.empty() && static_cast<unsigned char>(line.back()) <= 0x20;
}

// Adds a place to a kind's list while the list has room; counts it always.
template <typename T>
void Keep(std::vector<T>& shown, std::int64_t& count, T place) {
  if (count++ < kShownNoticesOfAKind) shown.push_back(std::move(place));
}

// " ** Attention : la ligne N du fichier "color.ini"" or, with no line
// known, " ** Attention : une ligne du fichier "color.ini"".
void WriteLineStart(std::int64_t line) {
  if (line == 0) {
    WriteChecked(ConsoleOut, {" ** Attention : une ligne du fichier \"color.ini\""});
  } else {
    WriteChecked(ConsoleOut, {" ** Attention : la ligne ", Piece::Count(line),
                              " du fichier \"color.ini\""});
  }
}

void ShowOthers(std::int64_t others, std::string_view one, std::string_view many) {
  if (others <= 0) return;
  WriteLineChecked(ConsoleOut, {" ** Attention : et ", Piece::Count(others),
                                others == 1 ? one : many});
}

template <typename T>
std::int64_t Unshown(std::int64_t count, const std::vector<T>& shown) {
  return count - static_cast<std::int64_t>(shown.size());
}

}  // namespace

void BeginColourRecords(ColourFileNotices& notices, std::int64_t firstLine) {
  notices.nextLine = firstLine;
}

void NoteColourRecord(ColourFileNotices& notices, const ColourEntry& record) {
  const std::int64_t nameLine = notices.nextLine;
  const std::string_view lines[] = {record.name.view(), record.unsung.view(),
                                    record.singing.view(), record.sung.view()};
  for (std::int64_t i = 0; i < 4; ++i) {
    if (IsBlank(lines[i])) {
      Keep(notices.blankLines, notices.blankCount, nameLine == 0 ? 0 : nameLine + i);
    }
  }
  if (notices.nextLine != 0) notices.nextLine += 4;

  const std::string name(record.name.view());
  if (IsBlank(name)) return;
  if (EndsWithBlank(name)) {
    Keep(notices.trailingBlanks, notices.trailingCount,
         ColourFileNotices::NamedLine{name, nameLine, 0});
  }
  auto [first, isNew] = notices.firstDefinitions.try_emplace(name, nameLine);
  if (!isNew) {
    Keep(notices.twiceDefined, notices.twiceCount,
         ColourFileNotices::NamedLine{name, nameLine, first->second});
  }
}

void ShowColourFileNotices(const ColourFileNotices& notices) {
  for (std::int64_t line : notices.blankLines) {
    WriteLineStart(line);
    WriteLineChecked(ConsoleOut,
                     {" est vide : les lignes qui la suivent changent de role"});
  }
  ShowOthers(Unshown(notices.blankCount, notices.blankLines),
             " autre ligne vide", " autres lignes vides");
  for (const ColourFileNotices::NamedLine& name : notices.trailingBlanks) {
    WriteLineStart(name.line);
    WriteLineChecked(ConsoleOut, {" finit par un blanc : la couleur s'appelle \"",
                                  std::string_view(name.name), "\""});
  }
  ShowOthers(Unshown(notices.trailingCount, notices.trailingBlanks),
             " autre nom qui finit par un blanc",
             " autres noms qui finissent par un blanc");
  for (const ColourFileNotices::NamedLine& name : notices.twiceDefined) {
    WriteChecked(ConsoleOut,
                 {" ** Attention : la couleur \"", std::string_view(name.name), "\" est definie deux fois"});
    if (name.line != 0) {
      WriteChecked(ConsoleOut, {" dans \"color.ini\" (lignes ", Piece::Count(name.firstLine),
                                " et ", Piece::Count(name.line), ")"});
    } else {
      WriteChecked(ConsoleOut, {" dans \"color.ini\""});
    }
    WriteLineChecked(ConsoleOut, {" : seule la derniere compte"});
  }
  ShowOthers(Unshown(notices.twiceCount, notices.twiceDefined),
             " autre couleur definie deux fois",
             " autres couleurs definies deux fois");
}
