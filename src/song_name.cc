#include "song_name.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b, NameRules rules) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (rules == NameRules::kWindows) {
      x = Lower(x);
      y = Lower(y);
    }
    if (x != y) return false;
  }
  return true;
}

bool IsSeparator(char c, NameRules rules) {
  return c == '/' || (rules == NameRules::kWindows && c == '\\');
}

// Takes folder and a separator off the front of text when they stand there.
bool TakeFolder(std::string_view& text, std::string_view folder, NameRules rules) {
  if (text.size() <= folder.size() || !IsSeparator(text[folder.size()], rules) ||
      !SameText(text.substr(0, folder.size()), folder, rules)) {
    return false;
  }
  text.remove_prefix(folder.size() + 1);
  return true;
}

// The names Windows keeps for its devices, whatever follows a dot: COM and
// LPT take a digit from 1 to 9 or a superscript 1, 2 or 3, which a name
// holds in UTF-8 or as the Windows-1252 byte.
bool IsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"}) {
    if (SameText(stem, device, NameRules::kWindows)) return true;
  }
  if (stem.size() < 4 || (!SameText(stem.substr(0, 3), "com", NameRules::kWindows) &&
                          !SameText(stem.substr(0, 3), "lpt", NameRules::kWindows))) {
    return false;
  }
  std::string_view number = stem.substr(3);
  if (number.size() == 2 && number[0] == '\xC2') number.remove_prefix(1);
  if (number.size() != 1) return false;
  const char digit = number[0];
  return (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' ||
         digit == '\xB3';
}

}  // namespace

SongName TakeSongName(std::string_view typed, NameRules rules) {
  std::string_view name = typed;
  TakeFolder(name, ".", rules);
  TakeFolder(name, "entree", rules);
  constexpr std::string_view kCaptionExtension = ".txt";
  if (name.size() > kCaptionExtension.size() &&
      SameText(name.substr(name.size() - kCaptionExtension.size()), kCaptionExtension,
               rules)) {
    name.remove_suffix(kCaptionExtension.size());
  }
  for (char c : name) {
    if (IsSeparator(c, rules)) return {NameVerdict::kHasFolder, {}};
  }
  if (name == "..") return {NameVerdict::kHasFolder, {}};
  if (rules == NameRules::kWindows && IsDeviceName(name)) return {NameVerdict::kDevice, {}};
  return {NameVerdict::kName, name};
}
