#ifndef VORNA_TEXTIO_CAPPED_LIST_H_
#define VORNA_TEXTIO_CAPPED_LIST_H_

// The places of one kind of notice: the first kShownNoticesOfAKind of them
// kept to be named, every one counted, so that a file full of one mistake
// gives a screen of notices and a count, not a flood.

#include <cstdint>
#include <utility>
#include <vector>

#include "textio/limits.h"

template <typename T>
struct CappedList {
  std::vector<T> shown;
  std::int64_t count = 0;

  // Counts the place and keeps it while there is room; true when kept.
  bool Add(T place) {
    if (count++ >= kShownNoticesOfAKind) return false;
    shown.push_back(std::move(place));
    return true;
  }
  // The places counted and not kept.
  std::int64_t Unshown() const {
    return count - static_cast<std::int64_t>(shown.size());
  }
};

#endif  // VORNA_TEXTIO_CAPPED_LIST_H_
