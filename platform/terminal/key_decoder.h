// Terminal input bytes to the KeyCodes the PC keyboard BIOS would report for the same keys on a
// US layout (the Finnish letters ä ö å as on a Finnish one). Pure: no terminal, no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc_types.h"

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

// The terminal's own forms where terminals disagree. All flavours read every form that means one
// thing wherever it comes from (rxvt's ^ $ @ suffixes, xterm's CSI 1;5D, the Linux console's
// CSI [ A), so a terminal inside tmux or screen still gets its keys.
enum class TermFlavour : std::uint8_t {
    Xterm,     // xterm and its followers: CSI 25~ to 34~ are F13 to F20, keys the PC has not
    Rxvt,      // rxvt and rxvt-unicode: Shift adds ten to the F-key's number (Shift-F3 CSI 25~)
    Linux,     // the Linux console: the same numbering for Shift-F3 to Shift-F10 as rxvt
    St,        // st: its keypad's arrows with Num Lock off are SS3 r t v x
    Alacritty, // alacritty: its keypad Enter sends LF
    Mlterm,    // mlterm: as xterm, but its keypad sends SS3 p .. y only with Num Lock off, as rxvt's
};

// What the TERM variable tells beyond terminfo: the flavour of the keys (anything not known to
// be otherwise is xterm-like), and whether the terminal takes xterm's key modes below.
struct TermKind {
    TermFlavour Flavour;
    bool XtermKeyModes; // xterm and mlterm
};
TermKind KindOfTerm(std::string_view term);

// Decodes the first key in `bytes` (not empty). `settled` says no more bytes follow at once
// (the escape delay has passed since the last ones came): a lone Esc is then the Esc key and
// any other unfinished sequence is dropped, so with `settled` the answer is never NeedMore.
// A key that the BIOS's service 00h discards (F11, Ctrl-Up, Alt-Home ...) comes as Nothing.
// `backspace` is the byte the Backspace key sends (BackspaceOf).
Decoded DecodeKey(std::span<const std::uint8_t> bytes, bool settled, TermFlavour flavour = TermFlavour::Xterm,
                  std::uint8_t backspace = 0x7F);

// The byte the Backspace key sends: the terminal's erase character (termios VERASE, `erase`)
// where it is BS or DEL, as the emulator, ssh or stty set it for the shell's own line editing;
// else the one terminfo's kbs names, BS for "\b" and DEL for anything else. The erase character
// comes first because an emulator may send the other byte than its TERM's entry says (qterminal
// sends BS under xterm-256color, whose kbs is DEL, and sets erase to BS).
std::uint8_t BackspaceOf(std::string_view kbs, int erase = -1);

// xterm's modes for the keys, to send when the game starts (the first of each pair) and when
// it leaves the terminal (the second, xterm's default). With Num Lock's special handling off,
// the keypad in application mode sends ESC O p to ESC O y even with Num Lock on, so its digits
// are told from the main row's; with Meta sending Esc, Alt-X comes as ESC x, not as a
// character with the eighth bit set.
inline constexpr std::string_view NumLockHandlingOff = "\x1b[?1035l";
inline constexpr std::string_view NumLockHandlingOn = "\x1b[?1035h";
inline constexpr std::string_view MetaSendsEscapeOn = "\x1b[?1036h";
inline constexpr std::string_view MetaSendsEscapeOff = "\x1b[?1036l";

} // namespace terminal
