#ifndef VORNA_TEXTIO_CONSOLE_H_
#define VORNA_TEXTIO_CONSOLE_H_

// The console: its two streams ConsoleIn and ConsoleOut and what resets
// them (console.cc), and the device under them, one implementation per
// platform (console_posix.cc: a POSIX terminal, a pipe or a file;
// console_win.cc: a Windows console, a pipe or a file).
//
// Keyboard: when the input is a terminal it is put in non-canonical mode
// without echo, and keys are read one at a time; otherwise (a pipe or a file)
// its bytes are taken as keys through the same rules, with CR, LF or CR LF as
// Enter. A line holds at most kMaxKeyboardLine (126) bytes; Backspace (0x7F or 0x08)
// removes the last one; other control keys and whole escape sequences are
// ignored. Keys are echoed, so a transcript reads like the screen.
//
// End of input: a read that needs a new line after the end gets one empty
// line, once; the next one ends the program as the break does.
//
// Break: Ctrl-C (SIGINT; on Windows also Ctrl-Break) sets breakRequested. A
// console write that it cuts short gives way to the break's stop, and from
// the stop on the console output gets only what it takes without waiting.
//
// Ending signals (ending_signals.h: SIGTERM, SIGHUP, SIGQUIT, SIGALRM,
// SIGUSR1 and every other signal whose default is to end the process; on
// Windows the console's close, log-off and shut-down events): the console
// output still waiting goes out as far as the output takes it without
// waiting, the temporary output is removed, the terminal's settings are
// given back, then the signal ends the program as it would have without the
// handler. A signal that the program was started with ignored (nohup, a
// background job of a shell without job control) stays ignored. A broken
// pipe (SIGPIPE) and a file-size limit (SIGXFSZ) are ignored: the write
// fails, and on a disk file reports a full disk.

#include <cstddef>

#include "textio/text_file.h"

// The console streams, for every read of the keyboard and every write to
// the screen. ResetConsoleStreams makes ConsoleIn Reading and ConsoleOut
// Writing with empty buffers and clears the pending error and the break flag
// (BindConsole calls it). ShowWaitingConsoleOutput passes what ConsoleOut
// holds to the screen whatever error is pending; the ends of the program
// call it. DropWaitingConsoleInput forgets the rest of the keyboard line that
// ConsoleIn holds (the break does).
extern TextFile ConsoleIn;
extern TextFile ConsoleOut;
void ResetConsoleStreams();
void ShowWaitingConsoleOutput();
void DropWaitingConsoleInput();

// Clears the terminal; writes nothing when the console output is no terminal.
void ClearScreen();

// Opens the null device on each of the standard input, output and error
// streams that is closed, so that a closed input is an input that has ended,
// a closed output takes what is shown, and no file of the program's own takes
// their places. Called first thing, before the session.
void OpenClosedStandardStreams();

// Puts the terminal (if any) into key mode and installs the signal handlers;
// the destructor restores the terminal's settings and the handlers. One
// session for the whole run of the program. When the output is no terminal,
// the session holds the console output back until the program waits for a
// key or ends (fewer writes, the same bytes in the same order).
class ConsoleSession {
 public:
  ConsoleSession(int inFd, int outFd);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;
};

// Binds the console to the descriptors and resets the whole text layer state
// (console streams, pending error, break flag, end-of-input state). The
// session does it for the program; tests do it to give the program a
// keyboard and a screen of their own.
void BindConsole(int inFd, int outFd);

// Shows bytes on the screen, then tests the break flag.
void ShowConsoleBytes(const char* bytes, std::size_t count);

// Writes bytes to the console's output descriptor as they are, ignoring
// failures and the break flag (the ends of the program use it).
void WriteConsoleRaw(const char* bytes, std::size_t count);

// From now on the console output is passed on only as far as the output
// takes it without waiting, the rest dropped (the break calls it first, so
// that it ends the program whatever the state of the output).
void StopWaitingForConsoleOutput();

// Drops the keys typed but not yet taken by the keyboard line (the break
// discards them).
void DiscardWaitingKeys();

// Clears the screen and puts the cursor at its top left corner; writes
// nothing when the console output is no terminal.
void ClearConsoleScreen();

#endif  // VORNA_TEXTIO_CONSOLE_H_
