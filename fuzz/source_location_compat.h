#ifndef VORNA_FUZZ_SOURCE_LOCATION_COMPAT_H_
#define VORNA_FUZZ_SOURCE_LOCATION_COMPAT_H_

// Included ahead of every source of the fuzz build. libstdc++ offers
// std::source_location only to compilers with __builtin_source_location,
// which clang has from version 15 on; for clang 14 this gives the same
// interface from the older builtins, which, as default arguments, name the
// caller's line just as the real one does. The fuzz build alone sees it.
#if defined(__clang__) && !__has_builtin(__builtin_source_location)
namespace std {
struct source_location {
  static constexpr source_location current(
      const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
      unsigned line = __builtin_LINE(), unsigned column = __builtin_COLUMN()) noexcept {
    source_location where;
    where.file_ = file;
    where.function_ = function;
    where.line_ = line;
    where.column_ = column;
    return where;
  }
  constexpr source_location() noexcept = default;
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};
}  // namespace std
#endif

#endif  // VORNA_FUZZ_SOURCE_LOCATION_COMPAT_H_
