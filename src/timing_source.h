#ifndef VORNA_TIMING_SOURCE_H_
#define VORNA_TIMING_SOURCE_H_

#include <cstddef>
#include <string_view>

// Where the syllable times come from: entree/NAME.frm or the label track
// entree/NAME.labels.txt; kNone for a song that has neither yet (only the
// studio page is written for it).
enum class TimingSource { kFrameList, kLabelTrack, kNone };

struct TimingSourceName {
  std::string_view name;       // the value of --timing
  std::string_view extension;  // of entree/NAME
  TimingSource source;
};

// In the order the program looks for them when --timing does not say.
constexpr TimingSourceName kTimingSources[] = {
    {"frm", ".frm", TimingSource::kFrameList},
    {"labels", ".labels.txt", TimingSource::kLabelTrack},
};

constexpr const TimingSourceName* FindTimingSource(std::string_view name) {
  for (const TimingSourceName& entry : kTimingSources) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

constexpr const TimingSourceName& EntryOf(TimingSource source) {
  for (const TimingSourceName& entry : kTimingSources) {
    if (entry.source == source) return entry;
  }
  return kTimingSources[0];
}

#endif  // VORNA_TIMING_SOURCE_H_
