/*
 * Writes bytes to the file, then checks for an I/O error.
 */
#include "formats/byte_sink.h"

#include "textio/program_stop.h"

void FileSink::Write(std::string_view bytes) {
  WriteText(file_, bytes);
  CheckIo();
}
