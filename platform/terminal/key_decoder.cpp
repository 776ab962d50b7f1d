#include "platform/terminal/key_decoder.h"

#include <array>
#include <string_view>

namespace terminal {
namespace {

constexpr std::uint8_t Esc = 0x1B;

constexpr KeyCode Make(std::uint8_t ch, std::uint8_t scan) { return static_cast<KeyCode>(ch << 8 | scan); }

constexpr Decoded Key(KeyCode key, std::size_t length) { return {Decode::Key, length, key}; }
constexpr Decoded Nothing(std::size_t length) { return {Decode::Nothing, length, 0}; }
constexpr Decoded NeedMore{Decode::NeedMore, 0, 0};

// The US layout: the n-th character of a row lies on the key with scan code FirstScan + n,
// without Shift in Plain, with Shift in Shifted.
struct KeyRow {
    std::uint8_t FirstScan;
    std::string_view Plain;
    std::string_view Shifted;
};

constexpr std::array<KeyRow, 5> UsRows{{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};

constexpr std::array<std::uint8_t, 128> ScanOfAscii = [] {
    std::array<std::uint8_t, 128> scans{};
    for (const KeyRow &row : UsRows)
        for (std::size_t i = 0; i < row.Plain.size(); ++i) {
            auto scan = static_cast<std::uint8_t>(row.FirstScan + i);
            scans[static_cast<std::uint8_t>(row.Plain[i])] = scan;
            scans[static_cast<std::uint8_t>(row.Shifted[i])] = scan;
        }
    return scans;
}();

constexpr bool EveryPrintableHasAKey() {
    for (std::size_t c = 0x20; c < 0x7F; ++c)
        if (ScanOfAscii[c] == 0) return false;
    return true;
}
static_assert(EveryPrintableHasAKey());

constexpr KeyCode Backspace = 0x080E;
constexpr KeyCode Tab = 0x090F;
constexpr KeyCode ShiftTab = 0x000F;
constexpr KeyCode Enter = 0x0D1C;

constexpr KeyCode Home = 0x0047, Up = 0x0048, PgUp = 0x0049, Left = 0x004B, Right = 0x004D;
constexpr KeyCode End = 0x004F, Down = 0x0050, PgDn = 0x0051, Insert = 0x0052, Delete = 0x0053;

constexpr std::uint8_t F1Scan = 0x3B, ShiftF1Scan = 0x54, CtrlF1Scan = 0x5E, AltF1Scan = 0x68;

// The keypad in application mode: ESC O p .. ESC O y are the digits 0 to 9.
constexpr std::array<KeyCode, 10> KeypadDigits{0x3052, 0x314F, 0x3250, 0x3351, 0x344B,
                                               0x354C, 0x364D, 0x3747, 0x3848, 0x3949};

// The xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8) as a bit set.
struct Mods {
    bool Shift, Alt, Ctrl;
};

constexpr Mods ModsOf(int param) {
    int m = (param >= 1 && param <= 16) ? param - 1 : 0;
    return {(m & 1) != 0, (m & 10) != 0, (m & 4) != 0};
}

// F1 to F10 (index 0 to 9); the BIOS reports Alt over Ctrl over Shift.
constexpr KeyCode FunctionKey(int index, Mods mods) {
    std::uint8_t first = mods.Alt ? AltF1Scan : mods.Ctrl ? CtrlF1Scan : mods.Shift ? ShiftF1Scan : F1Scan;
    return Make(0, static_cast<std::uint8_t>(first + index));
}

constexpr KeyCode AsciiKey(std::uint8_t c) { return Make(c, ScanOfAscii[c]); }

// Bytes 0x00 to 0x7F on their own.
Decoded DecodeAscii(std::uint8_t c) {
    switch (c) {
    case 0x08:
    case 0x7F:
        return Key(Backspace, 1);
    case 0x09:
        return Key(Tab, 1);
    case 0x0A: // a line feed from the terminal is its Enter key (Ctrl-J cannot be told from it)
    case 0x0D:
        return Key(Enter, 1);
    case 0x1C:
        return Key(Make(c, ScanOfAscii['\\']), 1);
    case 0x1D:
        return Key(Make(c, ScanOfAscii[']']), 1);
    case 0x1E:
        return Key(Make(c, ScanOfAscii['6']), 1);
    case 0x1F:
        return Key(Make(c, ScanOfAscii['-']), 1);
    default:
        break;
    }
    if (c >= 0x01 && c <= 0x1A) return Key(Make(c, ScanOfAscii['a' + c - 1]), 1);
    if (c >= 0x20 && c < 0x7F) return Key(AsciiKey(c), 1);
    return Nothing(1);
}

// The Finnish letters of a Finnish keyboard, as code page 437 characters on their US keys.
Decoded FinnishLetter(char32_t cp, std::size_t length) {
    switch (cp) {
    case U'ä':
        return Key(0x8428, length);
    case U'Ä':
        return Key(0x8E28, length);
    case U'ö':
        return Key(0x9427, length);
    case U'Ö':
        return Key(0x9927, length);
    case U'å':
        return Key(0x861A, length);
    case U'Å':
        return Key(0x8F1A, length);
    default:
        return Nothing(length);
    }
}

// One UTF-8 character; invalid bytes are dropped one at a time up to the first that breaks it.
Decoded DecodeUtf8(std::span<const std::uint8_t> bytes, bool settled) {
    std::uint8_t b0 = bytes[0];
    std::size_t length;
    std::uint8_t lo = 0x80, hi = 0xBF; // the second byte's range, narrower after some leads
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) lo = 0xA0; // overlong
        if (b0 == 0xED) hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90; // overlong
        if (b0 == 0xF4) hi = 0x8F; // beyond U+10FFFF
    } else {
        return Nothing(1);
    }
    char32_t cp = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return settled ? Nothing(k) : NeedMore;
        std::uint8_t c = bytes[k];
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return Nothing(k);
        cp = cp << 6 | (c & 0x3F);
    }
    return FinnishLetter(cp, length);
}

Decoded DecodeNonEscape(std::span<const std::uint8_t> bytes, bool settled) {
    return bytes[0] < 0x80 ? DecodeAscii(bytes[0]) : DecodeUtf8(bytes, settled);
}

// A control sequence after its introducer: parameter bytes, intermediate bytes, a final byte.
struct Sequence {
    std::size_t Length;       // through the final byte, or up to the byte that broke it
    std::uint8_t Final;       // 0 when unfinished or broken
    std::array<int, 2> Param; // the first two numbers, -1 where not given
    bool Plain;               // only digits and at most one ';': a key's parameters
};

enum class Scan : std::uint8_t { Done, Unfinished, Broken };

Scan ScanSequence(std::span<const std::uint8_t> bytes, std::size_t start, Sequence &seq) {
    seq = {0, 0, {-1, -1}, true};
    std::size_t field = 0;
    bool intermediates = false;
    for (std::size_t i = start; i < bytes.size(); ++i) {
        if (i >= MaxSequence) {
            seq.Length = i;
            return Scan::Broken;
        }
        std::uint8_t c = bytes[i];
        if (c >= 0x30 && c <= 0x3F && !intermediates) {
            if (c >= '0' && c <= '9' && field < seq.Param.size()) {
                int &p = seq.Param[field];
                p = p < 0 ? c - '0' : (p >= 1000 ? p : p * 10 + (c - '0'));
            } else if (c == ';') {
                if (++field >= seq.Param.size()) seq.Plain = false;
            } else if (c < '0' || c > '9') {
                seq.Plain = false; // a private marker: never a key of ours
            }
        } else if (c == '$' && !intermediates && seq.Plain) {
            seq.Final = c; // rxvt ends its Shift-modified keys with '$'
            seq.Length = i + 1;
            return Scan::Done;
        } else if (c >= 0x20 && c <= 0x2F) {
            intermediates = true;
            seq.Plain = false;
        } else if (c >= 0x40 && c <= 0x7E) {
            seq.Final = c;
            seq.Length = i + 1;
            return Scan::Done;
        } else {
            seq.Length = i;
            return Scan::Broken;
        }
    }
    seq.Length = bytes.size();
    return Scan::Unfinished;
}

// The cursor and editing keys by the final letter of ESC [ x or ESC O x (rxvt sends a b c d
// for modified arrows). The key table has no modified forms of these: Ctrl-Up is Up.
KeyCode CursorKey(std::uint8_t final) {
    switch (final) {
    case 'A':
    case 'a':
        return Up;
    case 'B':
    case 'b':
        return Down;
    case 'C':
    case 'c':
        return Right;
    case 'D':
    case 'd':
        return Left;
    case 'H':
        return Home;
    case 'F':
        return End;
    default:
        return 0;
    }
}

// ESC [ n ~ and rxvt's ESC [ n ^ (Ctrl), ESC [ n $ (Shift), ESC [ n @ (Ctrl-Shift).
KeyCode NumberedKey(int number, Mods mods) {
    switch (number) {
    case 1:
    case 7:
        return Home;
    case 2:
        return Insert;
    case 3:
        return Delete;
    case 4:
    case 8:
        return End;
    case 5:
        return PgUp;
    case 6:
        return PgDn;
    default:
        break;
    }
    if (number >= 11 && number <= 15) return FunctionKey(number - 11, mods);
    if (number >= 17 && number <= 21) return FunctionKey(number - 12, mods);
    return 0;
}

KeyCode CsiKey(const Sequence &seq) {
    int first = seq.Param[0];
    Mods mods = ModsOf(seq.Param[1]);
    bool noNumber = first < 0 || first == 1; // xterm writes ESC [ 1 ; 5 A for a modified key
    switch (seq.Final) {
    case 'Z':
        return ShiftTab;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return noNumber ? FunctionKey(seq.Final - 'P', mods) : 0;
    case '~':
        return NumberedKey(first, mods);
    case '^':
        return NumberedKey(first, {mods.Shift, mods.Alt, true});
    case '$':
        return NumberedKey(first, {true, mods.Alt, mods.Ctrl});
    case '@':
        return NumberedKey(first, {true, mods.Alt, true});
    default:
        return noNumber ? CursorKey(seq.Final) : 0;
    }
}

KeyCode Ss3Key(const Sequence &seq) {
    // ESC O 5 P (older xterms) or ESC O 1 ; 5 P: the last number is the modifier.
    Mods mods = ModsOf(seq.Param[1] >= 0 ? seq.Param[1] : seq.Param[0]);
    std::uint8_t f = seq.Final;
    if (f >= 'p' && f <= 'y') return KeypadDigits[f - 'p'];
    if (f >= 'P' && f <= 'S') return FunctionKey(f - 'P', mods);
    switch (f) {
    case 'M':
        return Enter; // keypad Enter
    case 'j':
        return 0x2A37; // keypad *
    case 'k':
        return 0x2B4E; // keypad +
    case 'l':
        return AsciiKey(','); // the VT keypad's comma: the PC keypad has none
    case 'm':
        return 0x2D4A; // keypad -
    case 'n':
        return 0x2E53; // keypad .
    case 'o':
        return 0x2F35; // keypad /, reported like the main-row one
    default:
        return CursorKey(f);
    }
}

// ESC [ ... or ESC O ...
Decoded DecodeSequence(std::span<const std::uint8_t> bytes, bool settled) {
    bool csi = bytes[1] == '[';
    if (!csi && bytes.size() == 2) return settled ? Key(Make(0, ScanOfAscii['o']), 2) : NeedMore; // Alt-O
    Sequence seq;
    switch (ScanSequence(bytes, 2, seq)) {
    case Scan::Unfinished:
        return settled ? Nothing(seq.Length) : NeedMore;
    case Scan::Broken:
        return Nothing(seq.Length);
    case Scan::Done:
        break;
    }
    if (csi && seq.Final == '[' && seq.Length == 3) {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        if (bytes.size() == 3) return settled ? Nothing(3) : NeedMore;
        std::uint8_t c = bytes[3];
        if (c >= 'A' && c <= 'E') return Key(FunctionKey(c - 'A', {}), 4);
        return Nothing(c >= 0x40 && c <= 0x7E ? 4 : 3);
    }
    KeyCode key = seq.Plain ? (csi ? CsiKey(seq) : Ss3Key(seq)) : 0;
    return key != 0 ? Key(key, seq.Length) : Nothing(seq.Length);
}

Decoded DecodeEscape(std::span<const std::uint8_t> bytes, bool settled) {
    if (bytes.size() == 1) return settled ? Key(KeyEsc, 1) : NeedMore;
    std::uint8_t b1 = bytes[1];
    if (b1 == '[' || b1 == 'O') return DecodeSequence(bytes, settled);
    if (b1 == Esc) {
        // ESC ESC [ ... is Alt with a special key (rxvt, meta-sends-escape); otherwise the
        // first ESC was an Esc key of its own.
        if (bytes.size() == 2) return settled ? Key(KeyEsc, 1) : NeedMore;
        if (bytes[2] != '[' && bytes[2] != 'O') return Key(KeyEsc, 1);
        Decoded inner = DecodeSequence(bytes.subspan(1), settled);
        // The inner sequence's own limit starts one byte later: the whole is held to it too.
        if (inner.Result == Decode::NeedMore)
            return bytes.size() <= MaxSequence ? NeedMore : Nothing(bytes.size());
        KeyCode k = inner.Key;
        if (inner.Result == Decode::Key && k >= Make(0, F1Scan) && k < Make(0, F1Scan + 10))
            return Key(static_cast<KeyCode>(k - F1Scan + AltF1Scan), inner.Length + 1);
        if (inner.Result == Decode::Key && k >= Home && k <= Delete) return Key(k, inner.Length + 1);
        return Nothing(inner.Length + 1);
    }
    // Alt with an ordinary key: ESC then the key's own bytes. The BIOS has Alt forms for the
    // letters, whatever the Shift state.
    Decoded inner = DecodeNonEscape(bytes.subspan(1), settled);
    if (inner.Result == Decode::NeedMore) return NeedMore;
    auto ch = static_cast<std::uint8_t>(inner.Key >> 8);
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (inner.Result == Decode::Key && letter) return Key(Make(0, ScanOfAscii[ch]), inner.Length + 1);
    return Nothing(inner.Length + 1);
}

} // namespace

Decoded DecodeKey(std::span<const std::uint8_t> bytes, bool settled) {
    if (bytes.empty()) return NeedMore;
    return bytes[0] == Esc ? DecodeEscape(bytes, settled) : DecodeNonEscape(bytes, settled);
}

} // namespace terminal
