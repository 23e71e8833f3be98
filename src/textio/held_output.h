#ifndef VORNA_TEXTIO_HELD_OUTPUT_H_
#define VORNA_TEXTIO_HELD_OUTPUT_H_

// Console output held back, the same on every platform: output to something
// that is no terminal (a file, a pipe) is watched by nobody line by line, so
// the console device (console_posix.cc, console_win.cc) holds it here and
// passes it on in large writes: before every wait for a key, at every end
// of the program and when full. A terminal gets every statement at once.

#include <cstddef>

struct HeldOutput {
  bool hold = false;
  std::size_t fill = 0;
  char bytes[std::size_t{1} << 16];
};

// The device's write of bytes as they are, to its output.
using DeviceWrite = void (*)(const char* bytes, std::size_t count);

// Passes the held bytes on with write.
void PassHeldOutput(HeldOutput& held, DeviceWrite write);
// Holds the bytes, or writes them at once when nothing is held or they do
// not fit; the held bytes go first.
void EmitThroughHeld(HeldOutput& held, const char* bytes, std::size_t count,
                     DeviceWrite write);

#endif  // VORNA_TEXTIO_HELD_OUTPUT_H_
