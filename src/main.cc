#include <unistd.h>

#include "frontend/console.h"
#include "frontend/program_driver.h"

int main() {
  ConsoleSession console(STDIN_FILENO, STDOUT_FILENO);
  return RunProgram();
}
