#include <unistd.h>

#include "program.h"
#include "textio/console.h"

int main() {
  ConsoleSession console(STDIN_FILENO, STDOUT_FILENO);
  return RunProgram();
}
