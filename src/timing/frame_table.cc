#include "timing/frame_table.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/io_state.h"
#include "textio/number_syntax.h"
#include "textio/number_tokens.h"
#include "textio/text_bytes.h"
#include "stops/handled_stop.h"
#include "timing/frame_notices.h"
#include "timing/rate_text.h"
#include "timing/real48.h"

namespace {

// A syllable written after its pair is short; what is longer is cut.
constexpr std::size_t kMaxPairTextBytes = 250;

// The first token of the caption text, if it is a rate; 0 when the text
// gives none. A failed open, an empty text and a first word that is no rate
// (no number, 0 or a negative number) all give 0 and never stop the program.
Real48 RateFromCaptionText(CaptionText& caption) {
  BoundedString<kRateTokenBytes> token = ReadFirstCaptionToken(caption);
  Real48 rate;
  if (!IsFrameRate(token.view(), rate)) return Real48{};
  return rate;
}

// Asks for the rate, the question line already shown, until the answer is
// one. The rate given on the command line is the first answer, shown as the
// keyboard's echo shows a typed one. All of the caption text is then
// caption text; one that still does not open stops the program here, after
// the question.
Real48 RateFromKeyboard(CaptionText& caption,
                        std::optional<std::string_view> givenRate) {
  BeginCaptionLinesAtStart(caption);
  bool answerGiven = givenRate.has_value();
  const std::string_view given = givenRate.value_or(std::string_view());
  for (;;) {
    ShowPrompt();
    BoundedString<kRateTokenBytes> token;
    if (answerGiven) {
      token = given;
      WriteConsoleLine(given);
      answerGiven = false;
    } else {
      // A blank line gives no token: the read waits for the next line.
      ReadNumberToken(ConsoleIn, kRateTokenBytes, token);
      SkipLine(ConsoleIn);
      CheckIo();
    }
    Real48 rate;
    if (IsFrameRate(token.view(), rate)) return rate;
    WriteConsoleLine(kRateHint);
  }
}

// The text after a pair's two numbers, kept with its line when there is
// one: once one line has a text, every pair gets its entry (empty for a line
// without), so that texts and pairs stay in step. A number there is a
// column of the maker's, not a syllable: no text.
void KeepPairText(TextFile& frameFile, std::int64_t pair, std::vector<TimingText>& texts) {
  char bytes[kMaxPairTextBytes];
  const std::size_t length = ReadTextBytes(frameFile, bytes, sizeof bytes);
  std::string_view text(bytes, length);
  while (!text.empty() && IsBlankByte(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlankByte(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  const bool blank = text.empty() || HasInt32Form(text);
  if (blank && texts.empty()) return;
  texts.resize(static_cast<std::size_t>(pair));
  texts.push_back(blank ? TimingText{} : TimingText{CurrentLineOf(frameFile), std::string(text)});
}

// Reads every pair of the frame list, newest first onto the table.
void ReadFramePairs(TextFile& frameFile, FrameTable& frameTable, FramePairWatch& watch,
                    std::vector<TimingText>* texts) {
  for (std::int64_t pair = 0;; ++pair) {
    bool ended = SeekEndOfData(frameFile);
    CheckIo();
    if (ended) break;
    // Held here until the table owns it, so that a stop in between (a bad
    // number) does not leave an entry nothing can reach.
    std::unique_ptr<FrameEntry> entry(new (std::nothrow) FrameEntry{});
    if (entry == nullptr) ErrorStop(kErrorOutOfMemory);
    entry->start = ReadInt32(frameFile);
    entry->finish = ReadInt32(frameFile);
    CheckIo();
    // A pair a notice names gets its line: the one its last frame is on.
    if (WatchPair(watch, entry->start, entry->finish)) {
      NameWatchedPair(watch, CurrentLineOf(frameFile));
    }
    if (texts != nullptr) {
      KeepPairText(frameFile, pair, *texts);
      CheckIo();
    }
    SkipLine(frameFile);
    CheckIo();
    ListPush(entry.get(), frameTable);
    entry.release();
  }
}

// One frame number to milliseconds, raised to one more than the time before
// it when it does not exceed it. A time that would have to pass
// 2147483647 stops the program as any other time outside 32 bits does.
std::int32_t RaiseTime(std::int32_t t, std::int32_t& previous) {
  if (t <= previous) {
    if (previous == std::numeric_limits<std::int32_t>::max()) {
      ErrorStop(kErrorInvalidRealOperation);
    }
    t = previous + 1;
  }
  previous = t;
  return t;
}

std::int32_t ConvertTime(std::int32_t frame, Real48 msPerFrame,
                         std::int32_t& previous) {
  return RaiseTime(
      Real48Round(Real48Multiply(Real48FromInt32(frame), msPerFrame)), previous);
}

// Raises the label track's times; a time that cannot be raised names its
// label (file and line).
void RaiseLabelTimes(FrameTable frameTable, const LabelTrack& track,
                     std::string_view labelPath) {
  std::int32_t previous = 0;
  std::size_t label = 0;
  try {
    for (FrameTable node = frameTable; !ListIsEmpty(node); node = node->next, ++label) {
      ActOnBreak();
      FrameEntry& entry = *node->item;
      entry.start = RaiseTime(entry.start, previous);
      entry.finish = RaiseTime(entry.finish, previous);
    }
  } catch (ProgramStop& stop) {
    if (stop.kind == TextStopKind::kErrorReport && label < track.labels.size()) {
      stop.context.file = labelPath;
      stop.context.line = track.labels[label].line;
    }
    throw;
  }
}

void ShowTableHeading() {
  WriteConsoleLine("");
  WriteConsoleLine("--- initialisation du tableau de frame ---");
  WriteConsoleLine("");
}

void ShowTableBuilt() {
  WriteConsoleLine("  ** Le tableau de frame a ete initialise avec succes");
}

}  // namespace

void BuildFrameTable(TextFile& frameFile, CaptionText& caption,
                     FrameTable& frameTable,
                     std::optional<std::string_view> givenRate,
                     std::vector<TimingText>* texts) {
  Real48 framesPerSecond = RateFromCaptionText(caption);
  StopUnlessText(frameFile);

  ShowTableHeading();
  WriteChecked(ConsoleOut, {"nombre de frame par seconde de la video : "});

  if (!Real48IsZero(framesPerSecond)) {
    BeginCaptionLinesAfterFirstToken(caption);
    WriteReal48(ConsoleOut, framesPerSecond, 17);
    WriteLineEnd(ConsoleOut);
    CheckIo();
    // The caption text's own rate wins; a rate given for it is said unused.
    if (givenRate) {
      WriteLineChecked(ConsoleOut, {" ** Attention : --rate ", *givenRate,
                                    " n'est pas utilise : le fichier \".txt\" "
                                    "donne la vitesse sur sa premiere ligne"});
    }
  } else {
    framesPerSecond = RateFromKeyboard(caption, givenRate);
  }

  ListInit(frameTable);
  FramePairWatch watch = StartPairWatch(caption);
  ReadFramePairs(frameFile, frameTable, watch, texts);
  ListReverse(frameTable);
  const FrameListNotices notices = FinishPairWatch(watch, framesPerSecond);

  Real48 msPerFrame = Real48Divide(Real48FromInt32(1000), framesPerSecond);

  std::int32_t previous = 0;
  std::int64_t pair = 0;
  try {
    for (PointerList<FrameEntry> node = frameTable; !ListIsEmpty(node);
         node = node->next) {
      ++pair;
      ActOnBreak();
      FrameEntry& entry = *node->item;
      entry.start = ConvertTime(entry.start, msPerFrame, previous);
      entry.finish = ConvertTime(entry.finish, msPerFrame, previous);
    }
  } catch (const ProgramStop& stop) {
    // A time that could not be made names its pair.
    if (stop.kind != TextStopKind::kErrorReport) throw;
    StopContext context = ContextOf(stop);
    context.file = frameFile.path().view();
    context.pair = pair;
    ErrorStop(stop.exitCode, context, stop.where);
  }

  ShowFrameListNotices(notices);
  ShowTableBuilt();
}

void BuildFrameTableFromLabels(const LabelTrack& track, std::string_view labelPath,
                               CaptionText& caption, FrameTable& frameTable,
                               std::optional<std::string_view> givenRate) {
  // The rate line, when the caption text begins with one, is no caption
  // text, whatever the timing.
  if (Real48IsZero(RateFromCaptionText(caption))) {
    BeginCaptionLinesAtStart(caption);
  } else {
    BeginCaptionLinesAfterFirstToken(caption);
  }
  ShowTableHeading();
  WriteLineChecked(ConsoleOut, {"pas de fichier \".frm\" : les temps sont lus dans \"",
                                labelPath, "\""});
  if (givenRate) {
    WriteLineChecked(ConsoleOut, {" ** Attention : --rate ", *givenRate,
                                  " n'est pas utilise : les temps des labels sont en secondes"});
  }
  ListInit(frameTable);
  FramePairWatch watch = StartPairWatch(caption);
  for (const Label& label : track.labels) {
    ActOnBreak();
    if (WatchPair(watch, label.start, label.finish)) NameWatchedPair(watch, label.line);
  }
  // The labels are in memory: pushed last first, the table is in their
  // order without being turned round.
  for (auto label = track.labels.rbegin(); label != track.labels.rend(); ++label) {
    ActOnBreak();
    std::unique_ptr<FrameEntry> entry(new (std::nothrow)
                                          FrameEntry{label->start, label->finish});
    if (entry == nullptr) ErrorStop(kErrorOutOfMemory);
    ListPush(entry.get(), frameTable);
    entry.release();
  }
  const FrameListNotices notices = FinishPairWatch(watch, std::nullopt, labelPath);
  RaiseLabelTimes(frameTable, track, labelPath);
  ShowFrameListNotices(notices);
  ShowTableBuilt();
}
