#ifndef VORNA_TEXTIO_KEYBOARD_LINE_H_
#define VORNA_TEXTIO_KEYBOARD_LINE_H_

// The line editor of the keyboard, the same on every platform. It takes key
// bytes from the platform's console device (console_posix.cc,
// console_win.cc), which implements the two device calls below, and turns
// them into one keyboard line: printable keys are appended and echoed (at
// most kMaxKeyboardLine bytes a line, limits.h), Backspace (0x7F or 0x08)
// removes the last character with "\b \b", CR, LF or CR LF is Enter,
// whole escape sequences and every other control byte are ignored. The break
// flag is tested after every key.
//
// Characters: where the device gives its keys in UTF-8, a character is a
// well-formed UTF-8 sequence (any other byte counts as one character), so
// Backspace removes all of its bytes, and a character that would pass the
// kMaxKeyboardLine bytes is dropped whole, never kept in part. Elsewhere every byte is a
// character.
//
// End of input: a read that needs a new line after the end gets one empty
// line, once; the next one ends the program as the break does.

#include <cstddef>

constexpr int kEndOfInput = -1;
constexpr int kInterrupted = -2;  // a signal or the break ended the wait

// Device call: the next key byte. With waitMs >= 0, a device that can tell
// (a terminal) gives kEndOfInput when no byte arrives in time; with -1 it
// waits as long as it takes.
int NextDeviceByte(int waitMs);

// Device call: shows bytes on the screen as they are.
void EchoDeviceBytes(const char* bytes, std::size_t count);

// Device call: whether the device gives its keys in UTF-8.
bool DeviceKeysAreUtf8();

// Reads one keyboard line into line (at most kMaxKeyboardLine bytes, without its end) and
// returns its length.
std::size_t EditKeyboardLine(char* line);

// Forgets the editor's state: the key given back, the CR before an LF, the
// empty line given after the end of input. BindConsole calls it.
void ResetKeyboardLine();

// Forgets the key given back by the escape parser (the break discards the
// waiting keys).
void DropPushedBackKey();

#endif  // VORNA_TEXTIO_KEYBOARD_LINE_H_
