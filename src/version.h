#ifndef VORNA_VERSION_H_
#define VORNA_VERSION_H_

#include <string_view>

// The program's name and version: the start-up banner, --version, the
// usage text and the Debian package (cmake/install.cmake reads the version
// from this line) all take them from here.
inline constexpr std::string_view kProgramName = "vornakelthimbrule";
inline constexpr std::string_view kProgramVersion = "6.1";

#endif  // VORNA_VERSION_H_
