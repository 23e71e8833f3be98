#include "outputs.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/ass_writer.h"
#include "formats/byte_sink.h"
#include "formats/intro_screens.h"
#include "formats/karaoke_ass_writer.h"
#include "formats/subrip_writer.h"
#include "formats/template_style.h"
#include "formats/webvtt_writer.h"
#include "karaoke_driver.h"
#include "formats/document_frame.h"
#include "formats/sami_writer.h"
#include "studio/studio_page.h"
#include "studio/studio_song.h"
#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/file_commit.h"
#include "textio/program_stop.h"
#include "textio/text_bytes.h"

namespace {

// A title given for the run, in the text formats' UTF-8: one that is not
// UTF-8 is read as Windows-1252, as the caption text is.
std::string TitleAsUtf8(std::string_view title) {
  if (FirstInvalidUtf8(title) == std::string_view::npos) return std::string(title);
  std::string utf8;
  AppendWindows1252AsUtf8(title, utf8);
  return utf8;
}

// What every writer is made from, and where the made writers live.
struct WriterInputs {
  OutputFiles& files;
  IntroText& intro;
  TemplateText& templateText;
  TextEncoding encoding;
  MarkupNotices& notices;
};

struct Writers {
  std::array<std::optional<FileSink>, kOutputFormatCount> fileSinks;
  std::optional<IntroFileCopy> samiIntro;
  std::optional<SamiWriter> sami;
  // The text formats, in the order of kOutputFormats.
  std::vector<std::unique_ptr<TimedTextWriter>> text;
  // The \kf karaoke, which follows the caption lines across the screens.
  std::optional<KaraokeAssWriter> karaoke;

  ByteSink& SinkOf(OutputFormat format, OutputFiles& files) {
    return fileSinks[static_cast<std::size_t>(format)].emplace(files.Of(format));
  }
};

void MakeSami(OutputFormat format, const WriterInputs& in, Writers& out) {
  out.samiIntro.emplace(in.intro);
  out.sami.emplace(out.SinkOf(format, in.files), *out.samiIntro);
}
// The template's look for the ASS files, with the run's title if one was
// given.
TemplateStyle StyleFor(const WriterInputs& in) {
  TemplateStyle style = ParseTemplateStyle(TemplateBytes(in.templateText));
  if (in.files.choice.title) style.title = TitleAsUtf8(*in.files.choice.title);
  return style;
}

void MakeAss(OutputFormat format, const WriterInputs& in, Writers& out) {
  const std::pair<int, int> size = in.files.choice.resolution.value_or(std::pair{640, 480});
  out.text.push_back(std::make_unique<AssWriter>(out.SinkOf(format, in.files), StyleFor(in),
                                                 size.first, size.second));
}
void MakeSubRip(OutputFormat format, const WriterInputs& in, Writers& out) {
  out.text.push_back(std::make_unique<SubRipWriter>(out.SinkOf(format, in.files)));
}
void MakeWebVtt(OutputFormat format, const WriterInputs& in, Writers& out) {
  out.text.push_back(std::make_unique<WebVttWriter>(out.SinkOf(format, in.files)));
}
void MakeKaraokeAss(OutputFormat format, const WriterInputs& in, Writers& out) {
  const std::pair<int, int> size = in.files.choice.resolution.value_or(std::pair{640, 480});
  out.karaoke.emplace(out.SinkOf(format, in.files), in.encoding, in.notices, StyleFor(in),
                      size.first, size.second);
}

// How each format's writer is made, a row per row of kOutputFormats; null
// for a format that is not made from the screens (the label track, from the
// frame table, and the studio page, from the whole song, are written apart).
struct WriterRow {
  OutputFormat format;
  void (*make)(OutputFormat format, const WriterInputs& in, Writers& out);
};
constexpr WriterRow kWriterRows[] = {
    {OutputFormat::kSami, MakeSami},
    {OutputFormat::kAss, MakeAss},
    {OutputFormat::kSubRip, MakeSubRip},
    {OutputFormat::kWebVtt, MakeWebVtt},
    {OutputFormat::kAssKaraoke, MakeKaraokeAss},
    {OutputFormat::kLabelTrack, nullptr},
    {OutputFormat::kHtml, nullptr},
};

constexpr bool WriterRowsMatchFormats() {
  if (std::size(kWriterRows) != kOutputFormatCount) return false;
  for (std::size_t i = 0; i < kOutputFormatCount; ++i) {
    if (kWriterRows[i].format != kOutputFormats[i].format) return false;
    if ((kWriterRows[i].make != nullptr) !=
        (kOutputFormats[i].source == OutputSource::kScreens)) {
      return false;
    }
  }
  return true;
}
static_assert(WriterRowsMatchFormats(),
              "kWriterRows holds a row per format, in order, with a writer for every "
              "format made from the screens");

// Hands every screen to each chosen writer. At an intro point the SAMI
// file copies the intro file as it stands; the other formats get its
// blocks as screens.
class OutputSet : public ScreenSink {
 public:
  OutputSet(OutputFiles& files, const BoundedString<255>& baseName,
            TemplateText& templateText, TextEncoding encoding)
      : intro_(baseName, files.choice.Has(OutputFormat::kSami)
                             ? &files.Of(OutputFormat::kSami)
                             : nullptr),
        encoding_(encoding) {
    const WriterInputs inputs{files, intro_, templateText, encoding, notices_};
    for (OutputFormat format : files.choice.formats) {
      const WriterRow& row = kWriterRows[static_cast<std::size_t>(format)];
      if (row.make != nullptr) row.make(format, inputs, writers_);
    }
  }

  void Start(const KaraokeSong& song, const ColourTable& table) override {
    if (writers_.sami) writers_.sami->Start(song, table);
    for (const auto& writer : writers_.text) writer->Start(table);
    if (writers_.karaoke) writers_.karaoke->Start(song, table);
  }

  void ShowScreen(const Screen& screen) override {
    if (writers_.sami) writers_.sami->ShowScreen(screen);
    if (writers_.karaoke) writers_.karaoke->ShowScreen(screen);
    ShowInTextFormats(screen, encoding_, false);
  }

  void ReachIntroPoint() override {
    if (writers_.sami) writers_.sami->ReachIntroPoint();
    if (writers_.text.empty() && !writers_.karaoke) return;
    if (!intro_.Exists()) {
      if (!writers_.sami) ShowIntroMissing();
      return;
    }
    if (!introScreens_) {
      introScreens_ = ParseIntroScreens(intro_.bytes());
      introOutside_ = introScreens_->otherContent;
    }
    const IntroScreens& intro = *introScreens_;
    for (const IntroScreen& block : intro.screens) {
      // Never the SAMI file's: it has copied the intro file as it stands.
      Screen screen;
      screen.time = block.time;
      screen.upper = block.hasUpper ? &block.upper : nullptr;
      screen.lower = block.hasLower ? &block.lower : nullptr;
      ShowInTextFormats(screen, intro.encoding, true);
    }
  }

  void Finish() {
    if (writers_.sami) writers_.sami->Finish();
    for (const auto& writer : writers_.text) writer->Finish();
    if (writers_.karaoke) writers_.karaoke->Finish();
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

  // The intro file, read once for every format and the studio page.
  IntroText& intro() { return intro_; }

 private:
  // The screen's rows are walked once, for every text format, and an intro
  // screen's for the \kf karaoke too (which follows the caption lines
  // itself).
  void ShowInTextFormats(const Screen& screen, TextEncoding encoding, bool intro) {
    const bool karaokeIntro = intro && writers_.karaoke;
    if (writers_.text.empty() && !karaokeIntro) return;
    if (screen.upper != nullptr) upper_.Record(*screen.upper, encoding, notices_);
    if (screen.lower != nullptr) lower_.Record(*screen.lower, encoding, notices_);
    const RecordedScreen recorded{screen.time, screen.upper != nullptr ? &upper_ : nullptr,
                                  screen.lower != nullptr ? &lower_ : nullptr};
    for (const auto& writer : writers_.text) writer->Show(recorded);
    if (karaokeIntro) {
      writers_.karaoke->ShowIntroScreen(recorded.time, recorded.upper, recorded.lower);
    }
  }

  IntroText intro_;
  // The intro file's blocks, parsed at the first intro point.
  std::optional<IntroScreens> introScreens_;
  const TextEncoding encoding_;
  RecordedRow upper_;
  RecordedRow lower_;
  MarkupNotices notices_;
  bool introOutside_ = false;
  Writers writers_;
};

}  // namespace

void WriteOutputs(CaptionText& caption, FrameTable firstEntry,
                  const BoundedString<255>& baseName, TemplateText& templateText,
                  std::string_view timingFile, OutputFiles& outputs) {
  const TextEncoding encoding = caption.colourMarker == kColourMarkerUtf8
                                    ? TextEncoding::kUtf8
                                    : TextEncoding::kWindows1252;
  OutputSet set(outputs, baseName, templateText, encoding);
  KaraokeOptions options;
  options.clearAfter = outputs.choice.clearAfter;
  options.leadIn = outputs.choice.leadIn;
  options.pauseThreshold = outputs.choice.pauseThreshold;
  options.timingFile = timingFile;
  const KaraokeRun karaoke = DriveKaraoke(caption, firstEntry, options, set);
  set.Finish();
  if (outputs.choice.Has(OutputFormat::kHtml)) {
    WriteStudioPage(outputs.Of(OutputFormat::kHtml), caption, firstEntry, karaoke.colours,
                    karaoke.settings, baseName, set.intro());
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
                     const BoundedString<255>& baseName, IntroText& intro) {
  StudioSource source;
  source.name = baseName.view();
  source.caption = &caption;
  source.colours = table;
  source.leadIn = settings.leadIn;
  source.pauseThreshold = settings.pauseThreshold;
  source.clearAfter = settings.clearAfter;
  source.rate = CaptionRate(caption);
  if (intro.Exists()) source.intro = intro.bytes();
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
  // The files' set is the song's name: the first one's, without its
  // extension.
  const std::string_view firstPath = files.front()->path().view();
  const std::string_view firstName = firstPath.substr(firstPath.find_last_of('/') + 1);
  const std::string_view song = firstName.substr(
      0, firstName.size() - EntryOf(outputs.choice.formats.front()).extension.size());
  CommitFiles(files, madeLine(names.front()), song);
  CheckIo();
  for (std::size_t i = 1; i < names.size(); ++i) WriteConsoleLine(madeLine(names[i]));
}
