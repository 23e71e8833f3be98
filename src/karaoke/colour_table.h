#ifndef VORNA_KARAOKE_COLOUR_TABLE_H_
#define VORNA_KARAOKE_COLOUR_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The colour markers of a caption text, in its two forms: the character
// '\xA7' of the single-byte code pages, or the same character in UTF-8.
constexpr std::string_view kColourMarkerSingleByte = "\xA7";
constexpr std::string_view kColourMarkerUtf8 = "\xC2\xA7";

// In a caption line, with the colour marker at index at: the index of the
// marker that closes the switch (after an optional '+' and the name), or
// npos when none follows in the line.
inline std::size_t ClosingColourMarker(std::string_view line, std::size_t at,
                                       std::string_view marker) {
  std::size_t nameStart = at + marker.size();
  if (nameStart < line.size() && line[nameStart] == '+') ++nameStart;
  return line.find(marker, nameStart);
}

// A colour name or value as color.ini gives it: at most N bytes, cut on
// assignment; compared byte for byte. The N bytes of storage are always
// there, so a writer may copy them whole.
template <std::size_t N>
class ColourText {
  static_assert(N >= 1 && N <= 255, "capacity must lie in 1..255");

 public:
  static constexpr std::size_t kCapacity = N;

  ColourText() = default;
  ColourText(std::string_view text) { Assign(text); }  // NOLINT: implicit

  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = text[i];
  }
  ColourText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return std::string_view(bytes_.data(), length_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT: implicit

  friend bool operator==(const ColourText& a, const ColourText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const ColourText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, N> bytes_{};
  std::uint8_t length_ = 0;
};

// "RRGGBB" as a rule, but written as read: nothing checks a value.
using ColourValue = ColourText<6>;
using ColourName = ColourText<16>;

// One named colour triple.
struct ColourEntry {
  ColourName name;
  ColourValue unsung;
  ColourValue singing;
  ColourValue sung;
  ColourEntry* next = nullptr;
};

// The chain of entries, last defined first; null when empty. Whoever fills
// it owns the entries; they outlive every use of the table.
using ColourTable = ColourEntry*;

// The entry named name (exact bytes, case-sensitive), the last defined of
// that name; null when none is.
const ColourEntry* LookUpColour(const ColourTable& table, std::string_view name);

#endif  // VORNA_KARAOKE_COLOUR_TABLE_H_
