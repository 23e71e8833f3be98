/*
 * Collects output in a fixed buffer and keeps its order when writing it out.
 */
#include "textio/held_output.h"

#include <cstring>

void PassHeldOutput(HeldOutput& held, DeviceWrite write) {
  if (held.fill > 0) write(held.bytes, held.fill);
  held.fill = 0;
}

void EmitThroughHeld(HeldOutput& held, const char* bytes, std::size_t count,
                     DeviceWrite write) {
  if (!held.hold) {
    write(bytes, count);
    return;
  }
  // With 65000 bytes held, 1000 more pass 65536: the 65000 go out first, then the 1000 are held.
  if (held.fill + count > sizeof held.bytes) PassHeldOutput(held, write);
  if (count > sizeof held.bytes) {
    write(bytes, count);
    return;
  }
  std::memcpy(held.bytes + held.fill, bytes, count);
  held.fill += count;
}
