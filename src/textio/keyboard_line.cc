#include "textio/keyboard_line.h"

#include <string_view>

#include "textio/io_state.h"
#include "textio/limits.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

namespace {

// How long the rest of an escape sequence may take to arrive on a terminal
// before a lone Escape key is assumed.
constexpr int kEscapeWaitMs = 40;

struct KeyboardLineState {
  int pushedBack = kEndOfInput;  // one byte given back by the escape parser
  bool lastWasCr = false;        // an LF right after CR is part of that Enter
  bool emptyLineGiven = false;
  // Continuation bytes still to come of a character dropped at the cap.
  int dropping = 0;
};

KeyboardLineState state;

int NextKeyByte(int waitMs = -1) {
  if (state.pushedBack != kEndOfInput) {
    int b = state.pushedBack;
    state.pushedBack = kEndOfInput;
    return b;
  }
  return NextDeviceByte(waitMs);
}

// Consumes the rest of an escape sequence (ESC already taken): CSI
// "ESC [ params final" and SS3 "ESC O x" as a whole. Any other byte after
// ESC is given back and taken as a key of its own.
void SkipEscapeSequence() {
  int b = NextKeyByte(kEscapeWaitMs);
  if (b == '[') {
    do {
      b = NextKeyByte(kEscapeWaitMs);
    } while (b >= 0 && !(b >= 0x40 && b <= 0x7E));
  } else if (b == 'O') {
    NextKeyByte(kEscapeWaitMs);
  } else if (b >= 0) {
    state.pushedBack = b;
  }
}

// The number of bytes of the UTF-8 character that lead begins, or 1 for a
// byte that begins none (ASCII, a stray continuation, an invalid lead).
int Utf8LengthOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The bytes of the line's last character: the well-formed UTF-8 character
// that ends it, or its last byte.
std::size_t LastCharBytes(const char* line, std::size_t length, bool utf8) {
  if (!utf8) return 1;
  std::size_t begin = length - 1;
  while (begin > 0 && length - begin < 4 &&
         IsUtf8Continuation(static_cast<unsigned char>(line[begin]))) {
    --begin;
  }
  std::string_view tail(line + begin, length - begin);
  return FirstInvalidUtf8(tail) == std::string_view::npos ? tail.size() : 1;
}

// A key byte of 0x20 or above. A UTF-8 lead byte whose character would pass
// the cap is dropped with the continuation bytes that follow it.
void AppendKey(char* line, std::size_t& length, unsigned char b, bool utf8) {
  if (IsUtf8Continuation(b) && state.dropping > 0) {
    --state.dropping;
    return;
  }
  state.dropping = 0;
  const std::size_t bytes = utf8 ? static_cast<std::size_t>(Utf8LengthOf(b)) : 1;
  if (length + bytes > kMaxKeyboardLine) {
    state.dropping = static_cast<int>(bytes) - 1;
    return;
  }
  line[length++] = static_cast<char>(b);
  EchoDeviceBytes(&line[length - 1], 1);
}

}  // namespace

std::size_t EditKeyboardLine(char* line) {
  const bool utf8 = DeviceKeysAreUtf8();
  state.dropping = 0;
  std::size_t length = 0;
  for (;;) {
    int b = NextKeyByte();
    ActOnBreak();
    if (b == kInterrupted) continue;
    if (b == kEndOfInput) {
      // The input ended inside a line: that line counts as ended by Enter;
      // at the start of a line, this is the one empty line after the end.
      if (length == 0) {
        if (state.emptyLineGiven) InputEndedStop();
        state.emptyLineGiven = true;
      }
      EchoDeviceBytes("\r\n", 2);
      return length;
    }
    bool crBefore = state.lastWasCr;
    state.lastWasCr = b == '\r';
    if (b == '\n' && crBefore) continue;
    if (b == '\r' || b == '\n') {
      EchoDeviceBytes("\r\n", 2);
      return length;
    }
    if (b < 0x20 || b == 0x7F) state.dropping = 0;
    if (b == 0x7F || b == 0x08) {
      if (length > 0) {
        length -= LastCharBytes(line, length, utf8);
        EchoDeviceBytes("\b \b", 3);
      }
    } else if (b == 0x1B) {
      SkipEscapeSequence();
      ActOnBreak();
    } else if (b >= 0x20) {
      AppendKey(line, length, static_cast<unsigned char>(b), utf8);
    }
  }
}

void ResetKeyboardLine() { state = KeyboardLineState(); }

void DropPushedBackKey() { state.pushedBack = kEndOfInput; }
