/*
 * Puts files of a private work folder in place of the console's keyboard and screen, so that a
 * test can script the input and read back what was shown.
 */
#include "support/scoped_console.h"

#include <fcntl.h>
#include <unistd.h>

#include "textio/console.h"

ScopedConsole::ScopedConsole(std::string_view keyboard) { Bind(keyboard); }

ScopedConsole::~ScopedConsole() { Unbind(); }

void ScopedConsole::Rebind(std::string_view keyboard) {
  Unbind();
  Bind(keyboard);
}

std::string ScopedConsole::Screen() const { return folder_.Read("screen"); }

void ScopedConsole::Bind(std::string_view keyboard) {
  folder_.Write("keys", keyboard);
  keys_ = open(folder_.At("keys").c_str(), O_RDONLY);
  // O_TRUNC empties the screen file, so after Rebind Screen() starts from nothing.
  screen_ = open(folder_.At("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  BindConsole(keys_, screen_);
}

void ScopedConsole::Unbind() {
  // The console leaves the two descriptors before they are closed, so it is never bound to a
  // closed one.
  BindConsole(0, 1);
  close(keys_);
  close(screen_);
}
