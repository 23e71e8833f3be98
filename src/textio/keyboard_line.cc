#include "textio/keyboard_line.h"

#include "textio/program_stop.h"

namespace {

constexpr std::size_t kMaxLineKeys = 126;
// How long the rest of an escape sequence may take to arrive on a terminal
// before a lone Escape key is assumed.
constexpr int kEscapeWaitMs = 40;

struct KeyboardLineState {
  int pushedBack = kEndOfInput;  // one byte given back by the escape parser
  bool lastWasCr = false;        // an LF right after CR is part of that Enter
  bool emptyLineGiven = false;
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

}  // namespace

std::size_t EditKeyboardLine(char* line) {
  std::size_t length = 0;
  for (;;) {
    int b = NextKeyByte();
    ActOnBreak();
    if (b == kInterrupted) continue;
    if (b == kEndOfInput) {
      // The input ended inside a line: that line counts as ended by Enter;
      // at the start of a line, this is the one empty line after the end.
      if (length == 0) {
        if (state.emptyLineGiven) BreakStop();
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
    if (b == 0x7F || b == 0x08) {
      if (length > 0) {
        --length;
        EchoDeviceBytes("\b \b", 3);
      }
    } else if (b == 0x1B) {
      SkipEscapeSequence();
      ActOnBreak();
    } else if (b >= 0x20 && length < kMaxLineKeys) {
      line[length++] = static_cast<char>(b);
      char key = static_cast<char>(b);
      EchoDeviceBytes(&key, 1);
    }
  }
}

void ResetKeyboardLine() { state = KeyboardLineState(); }

void DropPushedBackKey() { state.pushedBack = kEndOfInput; }
