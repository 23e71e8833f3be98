#include "program.h"

#include <new>

#include "colour/colour_table.h"
#include "formats/byte_sink.h"
#include "formats/label_writer.h"
#include "output_recovery.h"
#include "outputs.h"
#include "formats/document_frame.h"
#include "song_name.h"
#include "stop_report.h"
#include "textio/block_reader.h"
#include "textio/checked_write.h"
#include "textio/file_commit.h"
#include "textio/program_stop.h"
#include "stops/handled_stop.h"
#include "timing/ass_timing.h"
#include "timing/frame_table.h"
#include "timing/label_check.h"
#include "timing/label_track.h"
#include "studio/studio_song.h"
#include "version.h"
#include "working_folder.h"

namespace {

// "entree/" + name + extension; the longest name fits whole.
BoundedString<kMaxPathLength> SourcePath(std::string_view folder,
                             const BoundedString<255>& baseName,
                             std::string_view extension) {
  static_assert(kMaxPathLength >= 7 + kMaxSongNameBytes + 11);
  BoundedString<kMaxPathLength> path(folder);
  path.Append(baseName.view());
  path.Append(extension);
  return path;
}

// Binds and opens a source file, unchecked; returns the error number taken.
unsigned OpenSource(TextFile& file, const BoundedString<kMaxPathLength>& path) {
  AssignPath(file, path.view());
  OpenRead(file);
  return TakeIoError();
}

// Writing the output must destroy none of the run's inputs: an output path
// that names one of them (the same file, whatever the path) is the handled
// stop, before anything is created or written. The inputs opened later are
// looked up by their paths; the template and the intro file are checked once
// more when they are opened.
void StopIfOutputIsAnInput(const CaptionText& caption, const TextFile& frameFile,
                           const TextFile& outputFile,
                           const BoundedString<255>& baseName) {
  const std::string_view output = outputFile.path().view();
  for (const TextFile* input : {&caption.file, &frameFile}) {
    if (IsFileAtPath(*input, output)) StopOnOutputIsInput(output, input->path().view());
  }
  const BoundedString<kMaxPathLength> introPath(IntroPath(baseName).view());
  for (std::string_view input : {introPath.view(), kColourTablePath, kTemplatePath}) {
    if (PathsNameOneFile(input, output)) StopOnOutputIsInput(output, input);
  }
}

bool SourceExists(const BoundedString<kMaxPathLength>& path) {
  TextFile probe;
  const bool exists = OpenSource(probe, path) != kErrorFileNotFound;
  CloseFile(probe);
  TakeIoError();
  return exists;
}

// Opens the timing given, or else the first of kTimingSources that exists,
// into frameFile. Only "not found" passes on to the next one: any other
// failure is met again when the file is read. A song with none, when the
// page is written, gets the page alone (kNone); otherwise a timing that
// does not exist is the handled stop, named by its path.
TimingSource OpenTiming(TextFile& frameFile, const BoundedString<255>& baseName,
                        std::optional<TimingSource> givenTiming, bool pageChosen) {
  TimingSource found = TimingSource::kNone;
  for (const TimingSourceName& entry : kTimingSources) {
    if (givenTiming && entry.source != *givenTiming) continue;
    const BoundedString<kMaxPathLength> path = SourcePath("entree/", baseName, entry.extension);
    if (found == TimingSource::kNone) {
      if (OpenSource(frameFile, path) != kErrorFileNotFound) found = entry.source;
    } else if (pageChosen && !givenTiming && SourceExists(path)) {
      // Only a run that writes the page says which timing it took: the
      // page's export is a label track beside a frame list.
      WriteLineChecked(ConsoleOut, {"  ** Temps lus dans \"", frameFile.path().view(),
                                    "\" ; \"", path.view(), "\" existe aussi (--timing ",
                                    entry.name, " pour le lire)"});
    }
  }
  if (found != TimingSource::kNone) return found;
  if (pageChosen && !givenTiming) {
    WriteLineChecked(ConsoleOut, {"  ** Pas encore de temps pour \"", baseName.view(),
                                  "\" : la page \"html\" est ecrite seule, sans minutage, "
                                  "pour minuter la chanson"});
    return TimingSource::kNone;
  }
  StopContext context;
  const TimingSource missing = givenTiming.value_or(TimingSource::kFrameList);
  context.file = SourcePath("entree/", baseName, EntryOf(missing).extension).view();
  HandledStop(StopKind::kFrameListMissing, context);
}

// The program's three files, the base name and the frame table, held for
// the whole run.
struct RunState {
  CaptionText caption;
  TextFile frameFile;
  OutputFiles outputs;
  BoundedString<255> baseName;
  FrameTable frameTable = nullptr;
  TimingSource timing = TimingSource::kFrameList;
  TemplateText templateText;
};

void BuildTiming(RunState& run, std::optional<std::string_view> givenRate) {
  ListInit(run.frameTable);
  if (run.timing == TimingSource::kFrameList) {
    std::vector<TimingText> texts;
    BuildFrameTable(run.frameFile, run.caption, run.frameTable, givenRate, &texts);
    ShowTimingTextNotices(texts, TimingTextSource::kFrameList, run.caption,
                          run.frameFile.path().view());
    return;
  }
  // The track is needed only until the table holds its times.
  LabelTrack track;
  AssEventNotices eventNotices;
  if (run.timing == TimingSource::kAss) {
    ReadAssTiming(run.frameFile, track, eventNotices);
  } else {
    ReadLabelTrack(run.frameFile, track);
  }
  BuildFrameTableFromLabels(track, run.frameFile.path().view(), run.caption,
                            run.frameTable, givenRate);
  ShowTimingTextNotices(LabelTexts(track),
                        run.timing == TimingSource::kAss ? TimingTextSource::kAss
                                                         : TimingTextSource::kLabelTrack,
                        run.caption, run.frameFile.path().view());
  ShowAssEventNotices(eventNotices, run.frameFile.path().view());
}

// A song without timing: its studio page alone, to time it from scratch.
void WriteUntimedPage(RunState& run) {
  ColourTable table = nullptr;
  std::int16_t leadIn = 0;
  std::int16_t pauseThreshold = 0;
  LoadColourTable(table, leadIn, pauseThreshold);
  if (CaptionRate(run.caption) > 0) {
    BeginCaptionLinesAfterFirstToken(run.caption);
  } else {
    BeginCaptionLinesAtStart(run.caption);
  }
  KaraokeSettings settings;
  settings.leadIn = run.outputs.choice.leadIn.value_or(leadIn);
  settings.pauseThreshold = run.outputs.choice.pauseThreshold.value_or(pauseThreshold);
  settings.clearAfter = run.outputs.choice.clearAfter;
  IntroText intro(run.baseName, nullptr);
  WriteStudioPage(run.outputs.Of(OutputFormat::kHtml), run.caption, nullptr, table, settings,
                  run.baseName, intro);
  FlushFile(run.outputs.Of(OutputFormat::kHtml));
  CheckIo();
  CommitOutputs(run.outputs);
}

void RunPhases(RunState& run, const RunOptions& options) {
  ClearScreen();
  RepairInterruptedOutputs();
  ShowBanner();
  StopIfNoWorkingFolder();
  run.timing = OpenSourceFiles(run.caption, run.frameFile, run.outputs,
                               run.baseName, options.songName, options.timing);
  if (run.timing == TimingSource::kNone) {
    WriteUntimedPage(run);
    return;
  }
  if (run.outputs.choice.Has(OutputFormat::kSami)) {
    CopyTemplate(run.outputs.Of(OutputFormat::kSami), run.templateText,
                 run.outputs.choice.title);
  }
  BuildTiming(run, options.rate);
  WriteOutputs(run.caption, run.frameTable, run.baseName, run.templateText,
               run.timing != TimingSource::kFrameList ? run.frameFile.path().view()
                                                      : std::string_view(),
               run.outputs);
  CloseCaptionText(run.caption);
  CloseFile(run.frameFile);
  CheckIo();
  // The label track is written aside too, from the table and the caption
  // text still in memory.
  if (run.outputs.choice.Has(OutputFormat::kLabelTrack)) {
    FileSink sink(run.outputs.Of(OutputFormat::kLabelTrack));
    WriteLabelTrack(sink, run.caption, run.frameTable);
  }
  // Only now do the new outputs take the places of the files at their
  // paths, all in one step, and only then does the console say they are
  // made: the final wait keeps them whatever ends the program there.
  CommitOutputs(run.outputs);
}

}  // namespace

void ShowBanner() {
  static_assert(kProgramVersion.size() == 3,
                "the banner's box is drawn around a version of three characters");
  static constexpr std::string_view kAboveVersion[] = {
      "",
      "    ####################### ",
      "    #                     # ",
      "    #  Vornakelthimbrule  # ",
      "    #                     # ",
  };
  static constexpr std::string_view kBelowVersion[] = {
      "    #                     # ",
      "    ####################### ",
      "",
      "",
      "",
      "   ** Presented By Quorel ^_^ ",
      "   ======================     ",
      "",
  };
  for (std::string_view line : kAboveVersion) WriteConsoleLine(line);
  WriteLineChecked(ConsoleOut, {"    #     -  V. ", kProgramVersion, " -     # "});
  for (std::string_view line : kBelowVersion) WriteConsoleLine(line);
}

TimingSource OpenSourceFiles(CaptionText& caption, TextFile& frameFile,
                             OutputFiles& outputs, BoundedString<255>& baseName,
                             std::optional<std::string_view> givenName,
                             std::optional<TimingSource> givenTiming) {
  WriteConsoleLine("");
  WriteConsoleLine("");
  WriteConsoleLine("Les fichiers sources doivent etre dans le dossier \"entree\"");
  WriteConsoleLine("les fichiers frm et txt doivent avoir le meme nom.");
  for (;;) {
    WriteConsoleLine("");
    WriteConsoleLine("saisir le nom du fichier source (sans extantion) : ");
    ShowPrompt();
    const bool fromCommandLine = givenName.has_value();
    // A given name may hold more bytes than a keyboard line.
    BoundedString<kMaxSongNameBytes> typed;
    if (givenName) {
      // The echo of a typed line: its characters, then a line end.
      typed = *givenName;
      WriteConsoleLine(typed.view());
      givenName.reset();
    } else {
      ReadLine(ConsoleIn, typed);
      CheckIo();
    }
    const SongName song = TakeSongName(typed.view());
    if (song.verdict != NameVerdict::kName) {
      // The command line refuses such a name before the dialogue starts.
      WriteConsoleLine(song.verdict == NameVerdict::kDevice
                           ? " ** Erreur : ce nom est celui d'un peripherique de Windows"
                           : " ** Erreur : donnez le nom du morceau sans dossier "
                             "(entree/NOM.txt s'ecrit NOM)");
      continue;
    }
    baseName = song.name;
    // Only "not found" asks again; any other failure is passed over here
    // and met again by the phase that first reads the file.
    const BoundedString<kMaxPathLength> captionPath = SourcePath("entree/", baseName, ".txt");
    if (OpenCaptionText(caption, captionPath.view()) != kErrorFileNotFound) break;
    // A name from the command line is not asked again: a script would wait.
    if (fromCommandLine) {
      StopContext context;
      context.file = captionPath.view();
      HandledStop(StopKind::kCaptionTextMissing, context);
    }
    WriteConsoleLine("Fichier inexistant");
    ExplainMissingCaptionText(captionPath.view());
  }
  const TimingSource timing =
      OpenTiming(frameFile, baseName, givenTiming, outputs.choice.Has(OutputFormat::kHtml));
  if (timing == TimingSource::kNone) outputs.choice.formats = {OutputFormat::kHtml};
  for (OutputFormat format : outputs.choice.formats) {
    TextFile& output = outputs.Of(format);
    AssignPath(output, SourcePath("sortie/", baseName, EntryOf(format).extension).view());
    StopIfOutputIsAnInput(caption, frameFile, output, baseName);
  }
  // The outputs are written aside and replace the files at their paths only
  // when the run completes: a run that stops leaves those files as they were.
  for (OutputFormat format : outputs.choice.formats) {
    OpenReplacement(outputs.Of(format));
    CheckIo();
  }
  return timing;
}

int RunProgram(const RunOptions& options) {
  // A name on the command line means a shell or a script: nobody is there
  // to press Enter.
  const EndWait wait = options.songName ? EndWait::kNoWait : EndWait::kWaitForEnter;
  RunState run;
  run.outputs.choice = options.outputs;
  // After a stop the output's temporary file is removed when run goes out
  // of scope; the file at the output's path is left as it was.
  try {
    try {
      RunPhases(run, options);
    } catch (const std::bad_alloc&) {
      ErrorStop(kErrorOutOfMemory);
    }
  } catch (const ProgramStop& stop) {
    return EndWithStop(stop, wait);
  }
  return EndCompleteRun(wait);
}
