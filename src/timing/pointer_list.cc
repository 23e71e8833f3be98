#include "timing/pointer_list.h"

#include "frontend/text_file.h"

void ShowEmptyListMessage() {
  WriteText(ConsoleOut, "pas de premier element dans une list vide");
  FinishWrite(ConsoleOut);
  CheckIo();
}
