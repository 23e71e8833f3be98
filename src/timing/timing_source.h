#ifndef VORNA_TIMING_TIMING_SOURCE_H_
#define VORNA_TIMING_TIMING_SOURCE_H_

#include <cstddef>
#include <string_view>

// Where the syllable times come from: the frame list entree/NAME.frm, an
// Audacity label track entree/NAME.labels.txt, or the \k tags of an ASS
// file entree/NAME.ass (Aegisub's karaoke timing); kNone for a song that
// has none yet (only the studio page is written for it).
enum class TimingSource { kFrameList, kLabelTrack, kAss, kNone };

struct TimingSourceName {
  std::string_view name;       // the value of --timing
  std::string_view extension;  // of entree/NAME
  TimingSource source;
};

// Without --timing, the first of them whose file exists gives the times.
constexpr TimingSourceName kTimingSources[] = {
    {"frm", ".frm", TimingSource::kFrameList},
    {"labels", ".labels.txt", TimingSource::kLabelTrack},
    {"ass", ".ass", TimingSource::kAss},
};

// REQUIRES: source is not kNone.
constexpr const TimingSourceName& EntryOf(TimingSource source) {
  return kTimingSources[static_cast<std::size_t>(source)];
}

#endif  // VORNA_TIMING_TIMING_SOURCE_H_
