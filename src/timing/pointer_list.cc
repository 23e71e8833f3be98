/*
 * Gives ListFirst its empty-list notice as plain, non-template code.
 */
#include "timing/pointer_list.h"

#include "textio/checked_write.h"

void ShowEmptyListMessage() {
  WriteChecked(ConsoleOut, {"pas de premier element dans une list vide"});
}
