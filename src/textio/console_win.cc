#include "textio/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "textio/ending_signals.h"
#include "textio/held_output.h"
#include "textio/io_state.h"
#include "textio/keyboard_line.h"
#include "textio/program_stop.h"

// The console on Windows. A console's keyboard is read as key events with
// the console's own line editing and echo off; a pipe or a file on the
// standard input gives bytes, taken as keys by the same rules as on a POSIX
// system. Ctrl-C and Ctrl-Break reach a console control handler, which runs
// on a thread of its own.

using text_file_internal::StateOf;

namespace {

// The keyboard and screen behind ConsoleIn and ConsoleOut.
struct ConsoleDevice {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  bool inConsole = false;   // key events from a console's input buffer
  bool outConsole = false;  // a console's screen buffer
  // Bytes read from a pipe or a file, or the bytes of the keys taken from
  // the console's events, not yet taken as keys.
  unsigned char pending[256];
  std::size_t pendingPos = 0;
  std::size_t pendingFill = 0;
  bool inputEnded = false;
  // The first half of a character beyond U+FFFF, waiting for its second.
  wchar_t highSurrogate = 0;
  // Output to something that is no console, held back (held_output.h).
  HeldOutput output;
};

ConsoleDevice device;

// The C runtime's standard streams in binary mode from the start, as on
// POSIX: what goes through them (--help, --version and the refusals, before
// any console session) keeps its bytes, "\n" without a CR added. The
// console itself is written through its handle.
const bool standardStreamsBinary = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

// What the session changed, for the session's end and for the control
// handler when the console window is closed under the program.
struct SavedConsole {
  HANDLE in = INVALID_HANDLE_VALUE;
  DWORD inMode = 0;
  bool inModeSaved = false;
  UINT outputCodePage = 0;  // 0: not changed
};
SavedConsole saved;

// Set by the control handler with the flag: it ends a wait for console
// input at once, whenever the break lands.
HANDLE breakEvent = nullptr;
// The program's thread, whose blocking read of a pipe the break cancels.
HANDLE mainThread = nullptr;

void RestoreConsole() {
  if (saved.inModeSaved) {
    SetConsoleMode(saved.in, saved.inMode);
    saved.inModeSaved = false;
  }
  if (saved.outputCodePage != 0) {
    SetConsoleOutputCP(saved.outputCodePage);
    saved.outputCodePage = 0;
  }
}

// Defined below; the control handler passes the held output on too.
void PassHeldOutput();
void WriteAll(HANDLE handle, const char* bytes, std::size_t count);

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    breakRequested = 1;
    if (breakEvent != nullptr) SetEvent(breakEvent);
    if (mainThread != nullptr) CancelSynchronousIo(mainThread);
    return TRUE;
  }
  // The window is closed, the user logs off or the system shuts down: the
  // process ends after this, without unwinding. The console output still
  // waiting goes out and the temporary output is removed first; a commit in
  // progress on the program's thread is let finish (the hold).
  EndingHold hold;
  PassHeldOutput();
  text_file_internal::FileState& out = StateOf(ConsoleOut);
  std::size_t waiting = out.fill < out.capacity ? out.fill : out.capacity;
  WriteAll(device.out, out.buffer, waiting);
  out.fill = 0;
  RemoveNativeTemporaryNow();
  RestoreConsole();
  return FALSE;
}

HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void WriteAll(HANDLE handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD chunk = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
    DWORD written = 0;
    // A console that cannot show its output is not an error.
    if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) return;
    bytes += written;
    count -= written;
  }
}

void WriteToOutput(const char* bytes, std::size_t count) {
  WriteAll(device.out, bytes, count);
}

void PassHeldOutput() { ::PassHeldOutput(device.output, WriteToOutput); }

void Emit(const char* bytes, std::size_t count) {
  EmitThroughHeld(device.output, bytes, count, WriteToOutput);
}

// The bytes a key event stands for, in out (at most 4), and their number:
// 0 for a key that gives none (a release, Shift, an arrow, a function key)
// or that the line editor ignores anyway (Escape and the other control keys
// but Enter, Ctrl-Enter and the two Backspaces). A character is taken in
// the Windows code page, the one file names are given in: one byte in a
// single-byte code page, up to four in UTF-8, where a character beyond
// U+FFFF comes as two events (its two surrogates). A character that code
// page has no bytes for is ignored.
int KeyBytes(const KEY_EVENT_RECORD& key, char* out) {
  wchar_t c = key.uChar.UnicodeChar;
  // Alt with digits on the number pad gives its character as Alt goes up.
  bool altUp = !key.bKeyDown && key.wVirtualKeyCode == VK_MENU;
  if (c == 0 || (!key.bKeyDown && !altUp)) return 0;
  if (c == L'\r' || c == L'\n' || c == 0x08 || c == 0x7F) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x20) return 0;
  wchar_t units[2] = {c, 0};
  int unitCount = 1;
  if (c >= 0xD800 && c <= 0xDBFF) {
    device.highSurrogate = c;
    return 0;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    if (device.highSurrogate == 0) return 0;
    units[0] = device.highSurrogate;
    units[1] = c;
    unitCount = 2;
  }
  device.highSurrogate = 0;
  const bool utf8 = GetACP() == CP_UTF8;
  char bytes[8];
  BOOL lossy = FALSE;
  int count = WideCharToMultiByte(CP_ACP, 0, units, unitCount, bytes, sizeof bytes,
                                  nullptr, utf8 ? nullptr : &lossy);
  if (count < 1 || count > 4 || lossy || (!utf8 && count != 1)) return 0;
  std::memcpy(out, bytes, static_cast<std::size_t>(count));
  return count;
}

// Waits for console input or the break, then turns the waiting input
// events into key bytes in the pending buffer (possibly none).
int ReadConsoleKeys() {
  HANDLE waits[2] = {device.in, breakEvent};
  DWORD count = breakEvent != nullptr ? 2 : 1;
  DWORD woken = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
  if (woken == WAIT_OBJECT_0 + 1) {
    ResetEvent(breakEvent);
    return kInterrupted;
  }
  INPUT_RECORD events[32];
  DWORD got = 0;
  if (woken != WAIT_OBJECT_0 || !ReadConsoleInputW(device.in, events, 32, &got)) {
    device.inputEnded = true;
    return kEndOfInput;
  }
  device.pendingPos = device.pendingFill = 0;
  for (DWORD i = 0; i < got; ++i) {
    if (events[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
    char bytes[4];
    const int count = KeyBytes(key, bytes);
    // A repeated key goes in whole characters, as far as the buffer holds.
    for (WORD n = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
         count > 0 && n > 0 &&
         device.pendingFill + static_cast<std::size_t>(count) <= sizeof device.pending;
         --n) {
      std::memcpy(device.pending + device.pendingFill, bytes,
                  static_cast<std::size_t>(count));
      device.pendingFill += static_cast<std::size_t>(count);
    }
  }
  return 0;
}

// Reads the next block of a pipe or a file into the pending buffer.
int ReadInputBytes() {
  // A break between the last test of the flag and the read: a read of a
  // pipe would not notice it.
  if (breakRequested) return kInterrupted;
  DWORD got = 0;
  if (!ReadFile(device.in, device.pending, sizeof device.pending, &got, nullptr)) {
    if (GetLastError() == ERROR_OPERATION_ABORTED) return kInterrupted;
    got = 0;  // a broken pipe, or no input at all
  }
  if (got == 0) {
    device.inputEnded = true;
    return kEndOfInput;
  }
  device.pendingPos = 0;
  device.pendingFill = got;
  return 0;
}

}  // namespace

// The next key byte; kEndOfInput at the end, kInterrupted when the break
// ended the wait. A console or a pipe here always waits for its byte.
int NextDeviceByte(int) {
  while (device.pendingPos >= device.pendingFill) {
    if (device.inputEnded) return kEndOfInput;
    PassHeldOutput();
    int result = device.inConsole ? ReadConsoleKeys() : ReadInputBytes();
    if (result != 0) return result;
  }
  return device.pending[device.pendingPos++];
}

void EchoDeviceBytes(const char* bytes, std::size_t count) {
  Emit(bytes, count);
}

// Keys are taken in the Windows code page (KeyBytes); so are the bytes of a
// pipe or a file.
bool DeviceKeysAreUtf8() { return GetACP() == CP_UTF8; }

ConsoleSession::ConsoleSession(int inFd, int outFd) {
  BindConsole(inFd, outFd);
  device.output.hold = !device.outConsole;
  breakEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                       &mainThread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    mainThread = nullptr;  // the flag alone still works
  }
  saved.in = device.in;
  if (device.inConsole && GetConsoleMode(device.in, &saved.inMode)) {
    saved.inModeSaved = true;
    // Ctrl-C stays with the system (ENABLE_PROCESSED_INPUT), which gives it
    // to the control handler; keys come one at a time, without echo, as key
    // events rather than escape sequences.
    DWORD keys = (saved.inMode | ENABLE_PROCESSED_INPUT) &
                 ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                     ENABLE_VIRTUAL_TERMINAL_INPUT |
                                     ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
    SetConsoleMode(device.in, keys);
  }
  if (device.outConsole) {
    // The screen shows bytes in the code page that typed keys are taken in.
    UINT codePage = GetConsoleOutputCP();
    if (codePage != GetACP() && SetConsoleOutputCP(GetACP())) {
      saved.outputCodePage = codePage;
    }
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ConsoleSession::~ConsoleSession() {
  PassHeldOutput();
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  RestoreConsole();
  if (mainThread != nullptr) {
    CloseHandle(mainThread);
    mainThread = nullptr;
  }
  if (breakEvent != nullptr) {
    CloseHandle(breakEvent);
    breakEvent = nullptr;
  }
}

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    int opened = _open("NUL", _O_RDWR | _O_BINARY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
}

void BindConsole(int inFd, int outFd) {
  device = ConsoleDevice();
  device.in = HandleOf(inFd);
  device.out = HandleOf(outFd);
  device.inConsole = IsConsole(device.in);
  device.outConsole = IsConsole(device.out);
  ResetKeyboardLine();
  ResetConsoleStreams();
}

void ShowConsoleBytes(const char* bytes, std::size_t count) {
  Emit(bytes, count);
  ActOnBreak();
}

void WriteConsoleRaw(const char* bytes, std::size_t count) {
  Emit(bytes, count);
  PassHeldOutput();
}

// A write that waits on a pipe is cancelled by the break itself
// (CancelSynchronousIo in the control handler); nothing more to stop here.
void StopWaitingForConsoleOutput() {}

void DiscardWaitingKeys() {
  device.pendingPos = device.pendingFill = 0;
  DropPushedBackKey();
  if (breakEvent != nullptr) ResetEvent(breakEvent);
  if (device.inConsole) FlushConsoleInputBuffer(device.in);
}


void ClearConsoleScreen() {
  if (!device.outConsole) return;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!GetConsoleScreenBufferInfo(device.out, &screen)) return;
  DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  COORD home = {0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterA(device.out, ' ', cells, home, &done);
  FillConsoleOutputAttribute(device.out, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(device.out, home);
}
