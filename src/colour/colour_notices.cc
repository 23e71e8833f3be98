#include "colour/colour_notices.h"

#include <utility>

#include "textio/checked_write.h"
#include "textio/limits.h"

namespace {

bool IsBlank(std::string_view line) {
  for (char c : line) {
    // Control bytes count as blank too. The cast matters where char is signed: a byte such as 0xE9
    // would be negative there and pass for a blank.
    if (static_cast<unsigned char>(c) > 0x20) return false;
  }
  return true;
}

bool EndsWithBlank(std::string_view line) {
  return !line.empty() && static_cast<unsigned char>(line.back()) <= 0x20;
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
  // The count stands directly before the phrase, so one and many must begin with a space.
  WriteLineChecked(ConsoleOut, {" ** Attention : et ", Piece::Count(others),
                                others == 1 ? one : many});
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
      notices.blankLines.Add(nameLine == 0 ? 0 : nameLine + i);
    }
  }
  // An unknown line must stay 0; adding 4 would make it a false line number.
  if (notices.nextLine != 0) notices.nextLine += 4;

  const std::string name(record.name.view());
  // A blank name is already noted as a blank line; going on could report it again as a trailing
  // blank or a double definition.
  if (IsBlank(name)) return;
  if (EndsWithBlank(name)) {
    notices.trailingBlanks.Add(ColourFileNotices::NamedLine{name, nameLine, 0});
  }
  auto [first, isNew] = notices.firstDefinitions.try_emplace(name, nameLine);
  if (!isNew) {
    notices.twiceDefined.Add(
        ColourFileNotices::NamedLine{name, nameLine, first->second});
  }
}

void ShowColourFileNotices(const ColourFileNotices& notices) {
  for (std::int64_t line : notices.blankLines.shown) {
    WriteLineStart(line);
    WriteLineChecked(ConsoleOut,
                     {" est vide : les lignes qui la suivent changent de role"});
  }
  ShowOthers(notices.blankLines.Unshown(),
             " autre ligne vide", " autres lignes vides");
  for (const ColourFileNotices::NamedLine& name : notices.trailingBlanks.shown) {
    WriteLineStart(name.line);
    WriteLineChecked(ConsoleOut, {" finit par un blanc : la couleur s'appelle \"",
                                  std::string_view(name.name), "\""});
  }
  ShowOthers(notices.trailingBlanks.Unshown(),
             " autre nom qui finit par un blanc",
             " autres noms qui finissent par un blanc");
  for (const ColourFileNotices::NamedLine& name : notices.twiceDefined.shown) {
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
  ShowOthers(notices.twiceDefined.Unshown(),
             " autre couleur definie deux fois",
             " autres couleurs definies deux fois");
}
