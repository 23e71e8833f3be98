#ifndef VORNA_TEXTIO_LIMITS_H_
#define VORNA_TEXTIO_LIMITS_H_

// The program's limits, each with the reason for it. Every place that cuts,
// sizes or refuses by one of these numbers takes it from here.

#include <cstddef>
#include <cstdint>

// The console moves a keyboard line through a buffer of this many bytes.
constexpr std::size_t kTextBufferSize = 128;

// A keyboard line holds what the console buffer holds with the CR LF that
// ends it.
constexpr std::size_t kMaxKeyboardLine = kTextBufferSize - 2;

// A song's name could never be longer than a keyboard line: a name given on
// the command line answers the same question.
constexpr std::size_t kMaxSongNameLength = kMaxKeyboardLine;
// It is counted in characters, but its bytes must fit its files' names: the
// longest, the hidden temporary "sortie/.NAME.labels.txt.XXXXXX", within a
// path (kMaxPathLength) and a file name of 255 bytes.
constexpr std::size_t kMaxSongNameBytes = 255 - 26;

// A path: a folder, the longest name and an extension, with room to spare;
// also the most a BoundedString holds.
constexpr std::size_t kMaxPathLength = 255;

// A physical line of the caption text is read up to this many bytes (or
// characters, in a UTF-8 text): a caption line is a row on the screen, and
// its character count is a signed 16-bit number in the output's reckoning.
constexpr std::size_t kSourceLineCapacity = 250;

// A line of "standard.smi" is copied up to this many bytes: the head's lines
// are short mark-up (a style sheet rule, a tag).
constexpr std::size_t kTemplateLineCapacity = 150;

// A line of the intro file is copied up to this many bytes, the most a
// BoundedString holds.
constexpr std::size_t kIntroLineCapacity = 255;

// A whole number token is read up to this many bytes (a longer one is no
// 32-bit number, even with leading zeros, in any useful file); a rate token
// up to this many (a rate may be written with many decimals).
constexpr std::size_t kNumberTokenBytes = 32;
constexpr std::size_t kRateTokenBytes = 64;

// An explanation shows at most this many bytes of the token that was read,
// so that it stays one line whatever the input holds.
constexpr std::size_t kMaxShownTokenBytes = 40;

// A notice names at most this many places of one kind, a line each, and
// counts the others on one line more: a file full of one mistake gives a
// screen of notices, not a flood.
constexpr std::int64_t kShownNoticesOfAKind = 10;

#endif  // VORNA_TEXTIO_LIMITS_H_
