#include "timing/frame_table.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "frontend/program_stop.h"
#include "timing/real48.h"

namespace {

// The first token of the caption text, if it is a non-zero rate; 0 when the
// text gives none. Unchecked: a failed reopen, an empty text and a first word
// that is no rate token all give 0 and never stop the program. When a rate is
// found the text is left after the line that holds it.
Real48 RateFromCaptionText(TextFile& captionFile) {
  OpenRead(captionFile);
  Real48 rate = ReadReal48(captionFile);
  SkipLine(captionFile);
  if (TakeIoError() == kErrorInvalidNumber) rate = Real48{};
  return rate;
}

// Asks for the rate on the keyboard, the question line already shown. The
// caption text goes back to its start first: all of it is caption text.
Real48 RateFromKeyboard(TextFile& captionFile) {
  OpenRead(captionFile);
  CheckIo();
  WriteLineEnd(ConsoleOut);
  CheckIo();
  WriteText(ConsoleOut, "   > ");
  FinishWrite(ConsoleOut);
  CheckIo();
  // A blank line gives no token: the read waits for the next line.
  Real48 rate = ReadReal48(ConsoleIn);
  SkipLine(ConsoleIn);
  CheckIo();
  return rate;
}

// Reads every pair of the frame list, newest first onto the table.
void ReadFramePairs(TextFile& frameFile, FrameTable& frameTable) {
  for (;;) {
    bool ended = SeekEndOfData(frameFile);
    CheckIo();
    if (ended) break;
    // Held here until the table owns it, so that a stop in between (a bad
    // number) does not leave an entry nothing can reach.
    std::unique_ptr<FrameEntry> entry(new (std::nothrow) FrameEntry{});
    if (entry == nullptr) IoErrorStop(kErrorOutOfMemory);
    entry->start = ReadInt32(frameFile);
    entry->finish = ReadInt32(frameFile);
    SkipLine(frameFile);
    CheckIo();
    ListPush(entry.get(), frameTable);
    entry.release();
  }
}

// One frame number to milliseconds, raised to one more than the time before
// it when it does not exceed it. A time that would have to pass
// 2147483647 stops the program as any other time outside 32 bits does.
std::int32_t ConvertTime(std::int32_t frame, Real48 msPerFrame,
                         std::int32_t& previous) {
  std::int32_t t =
      Real48Round(Real48Multiply(Real48FromInt32(frame), msPerFrame));
  if (t <= previous) {
    if (previous == std::numeric_limits<std::int32_t>::max()) {
      IoErrorStop(kErrorInvalidRealOperation);
    }
    t = previous + 1;
  }
  previous = t;
  return t;
}

}  // namespace

void BuildFrameTable(TextFile& frameFile, TextFile& captionFile,
                     FrameTable& frameTable) {
  Real48 framesPerSecond = RateFromCaptionText(captionFile);

  WriteLineEnd(ConsoleOut);
  CheckIo();
  WriteText(ConsoleOut, "--- initialisation du tableau de frame ---");
  WriteLineEnd(ConsoleOut);
  CheckIo();
  WriteLineEnd(ConsoleOut);
  CheckIo();
  WriteText(ConsoleOut, "nombre de frame par seconde de la video : ");
  FinishWrite(ConsoleOut);
  CheckIo();

  if (!Real48IsZero(framesPerSecond)) {
    WriteReal48(ConsoleOut, framesPerSecond, 17);
    WriteLineEnd(ConsoleOut);
    CheckIo();
  } else {
    framesPerSecond = RateFromKeyboard(captionFile);
  }

  ListInit(frameTable);
  ReadFramePairs(frameFile, frameTable);
  ListReverse(frameTable);

  // The whole frame list is read before a rate of 0 stops the program here.
  Real48 msPerFrame = Real48Divide(Real48FromInt32(1000), framesPerSecond);

  std::int32_t previous = 0;
  for (PointerList<FrameEntry> node = frameTable; !ListIsEmpty(node);
       node = node->next) {
    FrameEntry& entry = *node->item;
    entry.start = ConvertTime(entry.start, msPerFrame, previous);
    entry.finish = ConvertTime(entry.finish, msPerFrame, previous);
  }

  WriteText(ConsoleOut, "  ** Le tableau de frame a ete initialise avec succes");
  WriteLineEnd(ConsoleOut);
  CheckIo();
}
