#include "outputs.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/ass_writer.h"
#include "formats/byte_sink.h"
#include "formats/intro_screens.h"
#include "formats/subrip_writer.h"
#include "formats/template_style.h"
#include "formats/webvtt_writer.h"
#include "karaoke_driver.h"
#include "sami/document_frame.h"
#include "sami/sami_writer.h"
#include "studio/studio_page.h"
#include "studio/studio_song.h"
#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/file_commit.h"
#include "textio/program_stop.h"

namespace {

// The intro file's bytes, read whole; nothing when it does not exist. Any
// other failure to open or read it is the error report.
std::optional<std::string> ReadIntroFile(const BoundedString<255>& baseName) {
  TextFile introFile;
  AssignPath(introFile, IntroPath(baseName).view());
  OpenRead(introFile);
  if (unsigned code = TakeIoError(); code != 0) {
    if (code != kErrorFileNotFound) ErrorStop(code);
    return std::nullopt;
  }
  StopUnlessText(introFile);
  std::string bytes;
  ReadAllData(introFile, bytes);
  CheckIo();
  CloseFile(introFile);
  CheckIo();
  return bytes;
}

// Hands every screen to each chosen writer. At an intro point the SAMI
// file copies the intro file as it stands; the other formats get its
// blocks as screens.
class OutputSet : public ScreenSink {
 public:
  OutputSet(OutputFiles& files, const BoundedString<255>& baseName,
            TextEncoding encoding)
      : baseName_(baseName), encoding_(encoding) {
    const OutputChoice& choice = files.choice;
    if (choice.Has(OutputFormat::kSami)) sami_.emplace(files.Of(OutputFormat::kSami), baseName);
    for (OutputFormat format : {OutputFormat::kAss, OutputFormat::kSubRip, OutputFormat::kWebVtt}) {
      if (choice.Has(format)) fileSinks_[static_cast<std::size_t>(format)].emplace(files.Of(format));
    }
    if (choice.Has(OutputFormat::kAss)) {
      ass_.emplace(SinkOf(OutputFormat::kAss), ReadTemplateStyle(kTemplatePath));
      textWriters_.push_back(&*ass_);
    }
    if (choice.Has(OutputFormat::kSubRip)) {
      subRip_.emplace(SinkOf(OutputFormat::kSubRip));
      textWriters_.push_back(&*subRip_);
    }
    if (choice.Has(OutputFormat::kWebVtt)) {
      webVtt_.emplace(SinkOf(OutputFormat::kWebVtt));
      textWriters_.push_back(&*webVtt_);
    }
  }

  void Start(const ColourTable& table) override {
    if (sami_) sami_->Start(table);
    for (TimedTextWriter* writer : textWriters_) writer->Start(table);
  }

  void ShowScreen(const Screen& screen) override {
    if (sami_) sami_->ShowScreen(screen);
    ShowInTextFormats(screen, encoding_);
  }

  void ReachIntroPoint() override {
    if (sami_) sami_->ReachIntroPoint();
    if (textWriters_.empty()) return;
    const std::optional<std::string> bytes = ReadIntroFile(baseName_);
    if (!bytes) {
      if (!sami_) {
        WriteConsoleLine("");
        WriteConsoleLine("Fichier \".int\" inexistant");
      }
      return;
    }
    const IntroScreens intro = ParseIntroScreens(*bytes);
    introOutside_ = introOutside_ || intro.otherContent;
    for (const IntroScreen& block : intro.screens) {
      // Never the SAMI file's: it has copied the intro file as it stands.
      Screen screen;
      screen.time = block.time;
      screen.upper = block.hasUpper ? &block.upper : nullptr;
      screen.lower = block.hasLower ? &block.lower : nullptr;
      ShowInTextFormats(screen, intro.encoding);
    }
  }

  void Finish() {
    if (sami_) sami_->Finish();
    for (TimedTextWriter* writer : textWriters_) writer->Finish();
  }

  // What the formats but SAMI left out, once each.
  void ShowNotices(const OutputChoice& choice) const {
    if (notices_.firstOtherTag.empty() && !introOutside_) return;
    std::string formats;
    for (OutputFormat format : choice.formats) {
      if (EntryOf(format).keepsAllMarkup) continue;
      formats += (formats.empty() ? "\"" : ", \"") + std::string(NameOf(format)) + "\"";
    }
    if (!notices_.firstOtherTag.empty()) {
      WriteLineChecked(ConsoleOut, {" ** Attention : balise \"", std::string_view(notices_.firstOtherTag),
                                    "\" laissee hors des fichiers ", std::string_view(formats)});
    }
    if (introOutside_) {
      WriteLineChecked(ConsoleOut,
                       {" ** Attention : le fichier \".int\" a du texte hors des blocs SYNC,"
                        " laisse hors des fichiers ",
                        std::string_view(formats)});
    }
  }

 private:
  ByteSink& SinkOf(OutputFormat format) { return *fileSinks_[static_cast<std::size_t>(format)]; }

  // The screen's rows are walked once, for every text format.
  void ShowInTextFormats(const Screen& screen, TextEncoding encoding) {
    if (textWriters_.empty()) return;
    if (screen.upper != nullptr) upper_.Record(*screen.upper, encoding, notices_);
    if (screen.lower != nullptr) lower_.Record(*screen.lower, encoding, notices_);
    const RecordedScreen recorded{screen.time, screen.upper != nullptr ? &upper_ : nullptr,
                                  screen.lower != nullptr ? &lower_ : nullptr};
    for (TimedTextWriter* writer : textWriters_) writer->Show(recorded);
  }

  const BoundedString<255>& baseName_;
  const TextEncoding encoding_;
  RecordedRow upper_;
  RecordedRow lower_;
  MarkupNotices notices_;
  bool introOutside_ = false;
  std::array<std::optional<FileSink>, kOutputFormatCount> fileSinks_;
  std::optional<SamiWriter> sami_;
  std::optional<AssWriter> ass_;
  std::optional<SubRipWriter> subRip_;
  std::optional<WebVttWriter> webVtt_;
  std::vector<TimedTextWriter*> textWriters_;
};

}  // namespace

void WriteOutputs(CaptionText& caption, FrameTable firstEntry,
                  const BoundedString<255>& baseName, std::string_view timingFile,
                  OutputFiles& outputs) {
  const TextEncoding encoding = caption.colourMarker == kColourMarkerUtf8
                                    ? TextEncoding::kUtf8
                                    : TextEncoding::kWindows1252;
  OutputSet set(outputs, baseName, encoding);
  KaraokeOptions options;
  options.clearAfter = outputs.choice.clearAfter;
  options.timingFile = timingFile;
  const KaraokeRun karaoke = DriveKaraoke(caption, firstEntry, options, set);
  set.Finish();
  if (outputs.choice.Has(OutputFormat::kHtml)) {
    WriteStudioPage(outputs.Of(OutputFormat::kHtml), caption, firstEntry, karaoke.colours,
                    karaoke.settings, baseName);
  }
  // The outputs' last bytes reach the file system before the console says
  // the files are made: a full disk met there is the error report, never a
  // success. (The label track is written later, and passed on by its
  // commit.)
  for (OutputFormat format : outputs.choice.formats) {
    if (EntryOf(format).source != OutputSource::kScreens) continue;
    FlushFile(outputs.Of(format));
    CheckIo();
  }
  // The end of the last progress line.
  WriteLineChecked(ConsoleOut, {});
  set.ShowNotices(outputs.choice);
}

void WriteStudioPage(TextFile& output, CaptionText& caption, FrameTable firstEntry,
                     const ColourTable& table, const KaraokeSettings& settings,
                     const BoundedString<255>& baseName) {
  StudioSource source;
  source.name = baseName.view();
  source.caption = &caption;
  source.colours = table;
  source.leadIn = settings.leadIn;
  source.pauseThreshold = settings.pauseThreshold;
  source.clearAfter = settings.clearAfter;
  source.rate = CaptionRate(caption);
  source.intro = ReadIntroFile(baseName);
  for (FrameTable node = firstEntry; !ListIsEmpty(node); node = node->next) {
    source.entries.emplace_back(node->item->start, node->item->finish);
  }
  const std::string page = StudioPage(MakeStudioSong(source), StudioPageTemplate(), StudioCore());
  WriteChecked(output, {std::string_view(page)});
}

void CommitOutputs(OutputFiles& outputs) {
  std::vector<TextFile*> files;
  std::vector<std::string_view> names;
  for (OutputFormat format : outputs.choice.formats) {
    files.push_back(&outputs.Of(format));
    names.push_back(NameOf(format));
  }
  auto madeLine = [](std::string_view name) {
    return "  ** Fichier \"" + std::string(name) + "\" genere";
  };
  // The first line is the one the commit holds back with the signals (it
  // fits the console's buffer whole); every file is in place when it shows,
  // so the others follow as plain lines.
  CommitFiles(files, madeLine(names.front()));
  CheckIo();
  for (std::size_t i = 1; i < names.size(); ++i) WriteConsoleLine(madeLine(names[i]));
}
