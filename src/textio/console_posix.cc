#include "textio/console.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "textio/ending_signals.h"
#include "textio/held_output.h"
#include "textio/io_state.h"
#include "textio/keyboard_line.h"
#include "textio/program_stop.h"

using text_file_internal::StateOf;

namespace {

// The keyboard and screen behind ConsoleIn and ConsoleOut.
struct ConsoleDevice {
  int inFd = 0;
  int outFd = 1;
  bool inTerminal = false;
  bool outTerminal = false;
  // Bytes read from the input but not yet taken as keys.
  unsigned char pending[256];
  std::size_t pendingPos = 0;
  std::size_t pendingFill = 0;
  bool inputEnded = false;
  // Set by the break: from then on the output gets only what it takes
  // without waiting (a pipe nobody reads never holds up the break's stop).
  bool outputWithoutWaiting = false;
  // Output to something that is no terminal, held back (held_output.h).
  HeldOutput output;
};

// Static: at 64 KiB it is no object for the stack.
ConsoleDevice device;

// A description of the console output of its own, opened without waiting
// (O_NONBLOCK), for the writes that must not wait: those of the ending
// signals' handler and of the break. -1 when the output could not be
// opened so (a socket, a pipe whose reader is gone); the handler then sets
// O_NONBLOCK on the output's own description for the time of its write.
int outputNoWaitFd = -1;

// The dispositions the session replaced, given back at its end. A signal
// the program was started with ignored is left ignored and not noted here.
struct SavedAction {
  bool replaced = false;
  struct sigaction action;
};
SavedAction savedActions[NSIG];

// The terminal's settings before the session changed them; restored by the
// session and by the handlers of the signals that end the program.
struct termios savedTerminal;
volatile sig_atomic_t terminalSaved = 0;

// The break handler also writes a byte into this pipe, which every wait for
// a key watches: a break that lands between the last test of the flag and
// the wait still ends the wait at once.
int breakPipe[2] = {-1, -1};

void OnBreak(int) {
  breakRequested = 1;
  if (breakPipe[1] >= 0) {
    int savedErrno = errno;
    ssize_t ignored = write(breakPipe[1], "", 1);
    (void)ignored;
    errno = savedErrno;
  }
}

void DrainBreakPipe() {
  char bytes[16];
  if (breakPipe[0] < 0) return;
  while (read(breakPipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Passes on as much of bytes as the console output takes without waiting
// and drops the rest. Safe in a signal handler.
void WriteWithoutWaiting(const char* bytes, std::size_t count) {
  int fd = outputNoWaitFd;
  int flags = -1;
  if (fd < 0) {
    fd = device.outFd;
    flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
      fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    } else {
      flags = -1;
    }
  }
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

// An ending signal: the console output still waiting goes out as far as
// the output takes it without waiting, the temporary output is removed,
// the terminal's settings are given back, and the signal ends the program
// as it would have without the handler. Every ending signal and SIGTTOU
// are blocked while it runs: one handler at a time, and a program in the
// background may give the terminal its settings back.
void OnEndingSignal(int signalNumber) {
  std::size_t held = device.output.fill;
  if (held > sizeof device.output.bytes) held = sizeof device.output.bytes;
  WriteWithoutWaiting(device.output.bytes, held);
  device.output.fill = 0;
  text_file_internal::FileState& out = StateOf(ConsoleOut);
  std::size_t waiting = out.fill < out.capacity ? out.fill : out.capacity;
  WriteWithoutWaiting(out.buffer, waiting);
  out.fill = 0;
  RemoveNativeTemporaryNow();
  if (terminalSaved) tcsetattr(device.inFd, TCSANOW, &savedTerminal);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signalNumber, &byDefault, nullptr);
  raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// Installs action for the signal unless the program was started with it
// ignored, noting the disposition it replaces.
void TakeSignal(int signalNumber, const struct sigaction& action) {
  SavedAction& saved = savedActions[signalNumber];
  if (sigaction(signalNumber, nullptr, &saved.action) != 0) return;
  if (saved.action.sa_handler == SIG_IGN) return;
  saved.replaced = sigaction(signalNumber, &action, nullptr) == 0;
}

void InstallSignalHandlers() {
  sigset_t ending;
  FillEndingSignals(ending);
  struct sigaction endAction = {};
  endAction.sa_handler = OnEndingSignal;
  endAction.sa_mask = ending;
  sigaddset(&endAction.sa_mask, SIGTTOU);
  struct sigaction breakAction = {};
  breakAction.sa_handler = OnBreak;
  sigemptyset(&breakAction.sa_mask);
  breakAction.sa_flags = 0;  // no SA_RESTART: a break ends a waiting read
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&ending, signalNumber) != 1) continue;
    TakeSignal(signalNumber, signalNumber == SIGINT ? breakAction : endAction);
  }
  // A console that is gone, or a file-size limit, makes the write fail (a
  // file's write reports error 101) instead of killing the program without
  // a report.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  TakeSignal(SIGPIPE, ignore);
  TakeSignal(SIGXFSZ, ignore);
}

void RestoreSignalHandlers() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    SavedAction& saved = savedActions[signalNumber];
    if (saved.replaced) sigaction(signalNumber, &saved.action, nullptr);
    saved.replaced = false;
  }
}

// The console output's own description without waiting, when its output
// is no disk file (a disk file's writes do not wait).
int OpenOutputWithoutWaiting(int outFd) {
  struct stat info;
  if (fstat(outFd, &info) != 0 || S_ISREG(info.st_mode)) return -1;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", outFd);
  return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Moves a descriptor of the program's own out of 0 to 2, which belong to
// the standard streams.
int AboveStandardStreams(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

void WriteAll(int fd, const char* bytes, std::size_t count) {
  if (device.outputWithoutWaiting) {
    WriteWithoutWaiting(bytes, count);
    return;
  }
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    // A break while the console is slow to take the output (the write cut
    // short, or interrupted before it wrote anything): the rest of this
    // output gives way to the break's stop.
    if (breakRequested) return;
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // a console that cannot show its output is not an error
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

void WriteToOutput(const char* bytes, std::size_t count) {
  WriteAll(device.outFd, bytes, count);
}

void PassHeldOutput() { ::PassHeldOutput(device.output, WriteToOutput); }

void Emit(const char* bytes, std::size_t count) {
  EmitThroughHeld(device.output, bytes, count, WriteToOutput);
}

}  // namespace

// The next input byte; kEndOfInput at the end, kInterrupted when a signal
// broke the wait. With waitMs >= 0 on a terminal, kEndOfInput also when no
// byte arrives in time.
int NextDeviceByte(int waitMs) {
  if (device.pendingPos < device.pendingFill) {
    return device.pending[device.pendingPos++];
  }
  if (device.inputEnded) return kEndOfInput;
  PassHeldOutput();
  struct pollfd waits[2] = {{device.inFd, POLLIN, 0}, {breakPipe[0], POLLIN, 0}};
  int ready = poll(waits, 2, device.inTerminal ? waitMs : -1);
  if (ready < 0) return errno == EINTR ? kInterrupted : kEndOfInput;
  if (ready == 0) return kEndOfInput;
  if (waits[1].revents & POLLIN) {
    DrainBreakPipe();
    return kInterrupted;
  }
  ssize_t got = read(device.inFd, device.pending, sizeof device.pending);
  if (got < 0) {
    if (errno == EINTR) return kInterrupted;
    got = 0;
  }
  if (got == 0) {
    // In key mode Ctrl-D is an ordinary control byte, so a read of nothing
    // means the input is gone for good (a closed pipe, a hung-up terminal).
    if (waitMs < 0) device.inputEnded = true;
    return kEndOfInput;
  }
  device.pendingPos = 1;
  device.pendingFill = static_cast<std::size_t>(got);
  return device.pending[0];
}

void EchoDeviceBytes(const char* bytes, std::size_t count) {
  Emit(bytes, count);
}

// Terminals and the text given through pipes are taken as UTF-8: a byte
// that is no part of a well-formed character still counts as one.
bool DeviceKeysAreUtf8() { return true; }

ConsoleSession::ConsoleSession(int inFd, int outFd) {
  BindConsole(inFd, outFd);
  device.output.hold = !device.outTerminal;
  if (outputNoWaitFd < 0) {
    outputNoWaitFd = AboveStandardStreams(OpenOutputWithoutWaiting(outFd));
  }
  if (breakPipe[0] < 0 && pipe2(breakPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    breakPipe[0] = AboveStandardStreams(breakPipe[0]);
    breakPipe[1] = AboveStandardStreams(breakPipe[1]);
  }
  if (breakPipe[0] < 0 || breakPipe[1] < 0) {
    breakPipe[0] = breakPipe[1] = -1;  // the flag alone still works
  }
  InstallSignalHandlers();
  if (device.inTerminal && tcgetattr(inFd, &savedTerminal) == 0) {
    terminalSaved = 1;
    struct termios keys = savedTerminal;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    keys.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    // Ctrl-C stays the break key; Ctrl-Z and Ctrl-\ would suspend or kill
    // the program through the terminal, so they come in as plain control
    // bytes, which the line editor ignores.
    keys.c_cc[VSUSP] = _POSIX_VDISABLE;
    keys.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(inFd, TCSANOW, &keys);
  }
}

ConsoleSession::~ConsoleSession() {
  PassHeldOutput();
  {
    // The settings are given back and the handlers changed with no ending
    // signal in between.
    EndingHold hold;
    if (terminalSaved) {
      tcsetattr(device.inFd, TCSANOW, &savedTerminal);
      terminalSaved = 0;
    }
    RestoreSignalHandlers();
  }
  if (outputNoWaitFd >= 0) {
    close(outputNoWaitFd);
    outputNoWaitFd = -1;
  }
  if (breakPipe[0] >= 0) {
    close(breakPipe[0]);
    close(breakPipe[1]);
    breakPipe[0] = breakPipe[1] = -1;
  }
}

void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself: the ones below it are open.
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void BindConsole(int inFd, int outFd) {
  // Field by field: a whole ConsoleDevice() would be made on the stack.
  device.pendingPos = device.pendingFill = 0;
  device.inputEnded = false;
  device.output.hold = false;
  device.outputWithoutWaiting = false;
  device.output.fill = 0;
  device.inFd = inFd;
  device.outFd = outFd;
  device.inTerminal = isatty(inFd) == 1;
  device.outTerminal = isatty(outFd) == 1;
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

void StopWaitingForConsoleOutput() { device.outputWithoutWaiting = true; }

void DiscardWaitingKeys() {
  device.pendingPos = device.pendingFill = 0;
  DropPushedBackKey();
  DrainBreakPipe();
  if (device.inTerminal) tcflush(device.inFd, TCIFLUSH);
}

void ClearConsoleScreen() {
  if (device.outTerminal) WriteConsoleRaw("\x1b[H\x1b[2J", 7);
}
