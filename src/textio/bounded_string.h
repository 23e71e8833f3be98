#ifndef VORNA_TEXTIO_BOUNDED_STRING_H_
#define VORNA_TEXTIO_BOUNDED_STRING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A byte string with a fixed capacity of N characters (N at most 255).
// Assignment, appending and reading silently cut at N; comparisons are exact
// (same length, same bytes, case-sensitive). Bytes are never interpreted.
template <std::size_t N>
class BoundedString {
  static_assert(N >= 1 && N <= 255, "capacity must lie in 1..255");

 public:
  static constexpr std::size_t kCapacity = N;

  BoundedString() = default;
  BoundedString(std::string_view text) { Assign(text); }  // NOLINT: implicit

  // Keeps the first N bytes of text.
  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = text[i];
  }
  BoundedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  // Appends as much of text as still fits.
  void Append(std::string_view text) {
    std::size_t room = N - length_;
    std::size_t take = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < take; ++i) bytes_[length_ + i] = text[i];
    length_ = static_cast<std::uint8_t>(length_ + take);
  }
  void PushBack(char c) {
    if (length_ < N) bytes_[length_++] = c;
  }
  void Clear() { length_ = 0; }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  // 0-based access; REQUIRES: i < size().
  char operator[](std::size_t i) const { return bytes_[i]; }
  std::string_view view() const { return std::string_view(bytes_.data(), length_); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT: implicit

  friend bool operator==(const BoundedString& a, const BoundedString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const BoundedString& a, std::string_view b) {
    return a.view() == b;
  }

 private:
  std::array<char, N> bytes_{};
  std::uint8_t length_ = 0;
};

#endif  // VORNA_TEXTIO_BOUNDED_STRING_H_
