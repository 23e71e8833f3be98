#ifndef VORNA_FRONTEND_CONSOLE_LINE_H_
#define VORNA_FRONTEND_CONSOLE_LINE_H_

#include <string_view>

#include "frontend/text_file.h"

// Writes one console message as a line of its own, checked.
inline void WriteConsoleLine(std::string_view text) {
  WriteText(ConsoleOut, text);
  WriteLineEnd(ConsoleOut);
  CheckIo();
}

#endif  // VORNA_FRONTEND_CONSOLE_LINE_H_
