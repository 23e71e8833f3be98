#ifndef VORNA_TESTS_SUPPORT_SCOPED_CONSOLE_H_
#define VORNA_TESTS_SUPPORT_SCOPED_CONSOLE_H_

#include <string>
#include <string_view>

#include "support/work_folder.h"

// Binds the console, for one test, to a keyboard file holding the given
// bytes and to a screen file; the destructor binds it back to the standard
// descriptors. Binding resets the whole text layer state.
class ScopedConsole {
 public:
  explicit ScopedConsole(std::string_view keyboard = "\r\n");
  ~ScopedConsole();
  ScopedConsole(const ScopedConsole&) = delete;
  ScopedConsole& operator=(const ScopedConsole&) = delete;

  // Starts again with new keyboard bytes and an empty screen.
  void Rebind(std::string_view keyboard = "\r\n");
  // Everything the console has shown since the last binding.
  std::string Screen() const;

 private:
  void Bind(std::string_view keyboard);
  void Unbind();

  WorkFolder folder_;
  int keys_ = -1;
  int screen_ = -1;
};

#endif  // VORNA_TESTS_SUPPORT_SCOPED_CONSOLE_H_
