// Terminal input bytes to the KeyCodes the PC keyboard BIOS would report for the same keys on a
// US layout (the Finnish letters ä ö å as on a Finnish one). Pure: no terminal, no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/keyboard.h"

namespace terminal {

enum class Decode : std::uint8_t {
    Key,      // a key: Length bytes make it
    Nothing,  // Length bytes that are no key of ours (unknown sequence, invalid UTF-8)
    NeedMore, // the bytes so far begin a sequence that is not finished yet
};

struct Decoded {
    Decode Result;
    std::size_t Length; // 0 with NeedMore
    KeyCode Key;        // with Key only
};

// The longest sequence waited for: anything longer is dropped as unknown, so a caller's buffer
// of more than this many bytes never fills up with an unfinished sequence.
inline constexpr std::size_t MaxSequence = 32;

// Decodes the first key in `bytes` (not empty). `settled` says no more bytes follow at once
// (the escape delay has passed since the last ones came): a lone Esc is then the Esc key and
// any other unfinished sequence is dropped, so with `settled` the answer is never NeedMore.
Decoded DecodeKey(std::span<const std::uint8_t> bytes, bool settled);

} // namespace terminal
