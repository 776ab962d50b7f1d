#include "platform/terminal/key_decoder.h"

#include <array>

#include "platform/common/pc_keyboard.h"
#include "platform/utf8.h"

namespace terminal {
namespace {

constexpr std::uint8_t Esc = 0x1B;

constexpr Decoded Nothing(std::size_t length) { return {Decode::Nothing, length, 0}; }
constexpr Decoded NeedMore{Decode::NeedMore, 0, 0};

// A key as the PC keyboard would have it pressed: which key, with what held.
struct Press {
    std::uint8_t Scan; // 0: no key of the PC keyboard
    pc::Modifiers Mods;
    bool Grey;
};

constexpr Press NoPress{0, {}, false};

constexpr pc::Modifiers Ctrl{.Ctrl = true};

// The BIOS's word for the press, or nothing for a press that service 00h discards.
Decoded Give(Press p, std::size_t length) {
    KeyCode key = pc::BiosKey(p.Scan, p.Mods, p.Grey);
    return key != 0 ? Decoded{Decode::Key, length, key} : Nothing(length);
}

Press WithAlt(Press p) {
    p.Mods.Alt = true;
    return p;
}

std::uint8_t UsScan(char c) { return pc::UsKeyOfChar(static_cast<unsigned char>(c)).Scan; }

// What DecodeKey was told of the terminal.
struct Forms {
    TermFlavour Flavour;
    std::uint8_t Backspace;
};

// Bytes 0x00 to 0x7F on their own. The game runs with ICRNL off, so the Enter key's CR and
// Ctrl-J's LF are apart. Backspace sends DEL or BS, as terminfo's kbs says: the other byte is
// Ctrl-H (BS) or what the terminal sends for Ctrl-Backspace (DEL).
Press PressOfByte(std::uint8_t c, const Forms &forms) {
    switch (c) {
    case 0x00:
        return {pc::scan::Digit2, Ctrl, false}; // Ctrl-2, and Ctrl-Space and Ctrl-@ in most terminals
    case 0x08:
        return c == forms.Backspace ? Press{pc::scan::Backspace, {}, false} : Press{UsScan('h'), Ctrl, false};
    case 0x7F:
        return {pc::scan::Backspace, c == forms.Backspace ? pc::Modifiers{} : Ctrl, false};
    case 0x0A: // alacritty's keypad Enter
        if (forms.Flavour == TermFlavour::Alacritty) return {pc::scan::Enter, {}, true};
        break;
    case 0x09:
        return {pc::scan::Tab, {}, false};
    case 0x0D:
        return {pc::scan::Enter, {}, false};
    case 0x1C:
        return {UsScan('\\'), Ctrl, false};
    case 0x1D:
        return {UsScan(']'), Ctrl, false};
    case 0x1E:
        return {UsScan('6'), Ctrl, false};
    case 0x1F:
        return {UsScan('-'), Ctrl, false};
    default:
        break;
    }
    if (c >= 0x01 && c <= 0x1A) return {UsScan(static_cast<char>('a' + c - 1)), Ctrl, false};
    if (c >= 0x20 && c < 0x7F) {
        pc::UsKey k = pc::UsKeyOfChar(c);
        return {k.Scan, {.Shift = k.Shift}, false};
    }
    return NoPress;
}

// A key that is no Esc sequence: one byte, or one UTF-8 character (of which the game takes
// the Finnish letters). `alt` when an Esc came before it.
Decoded DecodePlain(std::span<const std::uint8_t> bytes, bool settled, const Forms &forms, bool alt,
                    std::size_t before) {
    if (bytes[0] < 0x80) {
        Press p = PressOfByte(bytes[0], forms);
        return Give(alt ? WithAlt(p) : p, before + 1);
    }
    utf8::Decoded u = utf8::DecodeFirst({reinterpret_cast<const char *>(bytes.data()), bytes.size()});
    // A character cut short waits for the rest; once nothing more comes it goes whole.
    if (u.Length == 0) return settled ? Nothing(before + bytes.size()) : NeedMore;
    KeyCode key = u.Code != utf8::Invalid && !alt ? pc::FinnishLetter(u.Code) : 0; // Alt-ä is service 10h's
    return key != 0 ? Decoded{Decode::Key, before + u.Length, key} : Nothing(before + u.Length);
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

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8; Meta is the PC's Alt.
constexpr pc::ModifierBits XtermModifiers{.Shift = 1, .Ctrl = 4, .Alt = 2 | 8};

pc::Modifiers ModsOf(int param) {
    return pc::ModifiersOf(param >= 1 && param <= 16 ? static_cast<unsigned>(param - 1) : 0, XtermModifiers);
}

Press FunctionKey(int index, pc::Modifiers mods) {
    if (index < 0 || index > 11) return NoPress;
    auto scan = static_cast<std::uint8_t>(index < 10 ? pc::scan::F1 + index : pc::scan::F11 + index - 10);
    return {scan, mods, false};
}

Press Grey(std::uint8_t scan, pc::Modifiers mods) { return {scan, mods, true}; }

// The cursor keys by the final letter of CSI x or SS3 x; E (and the console's G) is the
// keypad's 5 with Num Lock off.
Press CursorKey(std::uint8_t final, pc::Modifiers mods) {
    switch (final) {
    case 'A':
        return Grey(pc::scan::Up, mods);
    case 'B':
        return Grey(pc::scan::Down, mods);
    case 'C':
        return Grey(pc::scan::Right, mods);
    case 'D':
        return Grey(pc::scan::Left, mods);
    case 'H':
        return Grey(pc::scan::Home, mods);
    case 'F':
        return Grey(pc::scan::End, mods);
    case 'E':
    case 'G':
        return {pc::scan::Keypad5, mods, false};
    default:
        return NoPress;
    }
}

// rxvt's modified arrows: CSI a .. d with Shift, SS3 a .. d with Ctrl.
Press RxvtArrow(std::uint8_t final, pc::Modifiers mods) {
    return CursorKey(static_cast<std::uint8_t>(final - 'a' + 'A'), mods);
}

// CSI n ~ and rxvt's CSI n ^ (Ctrl), CSI n $ (Shift), CSI n @ (Ctrl-Shift).
Press NumberedKey(int number, pc::Modifiers mods, TermFlavour flavour) {
    switch (number) {
    case 1:
    case 7:
        return Grey(pc::scan::Home, mods);
    case 2:
        return Grey(pc::scan::Insert, mods);
    case 3:
        return Grey(pc::scan::Delete, mods);
    case 4:
    case 8:
        return Grey(pc::scan::End, mods);
    case 5:
        return Grey(pc::scan::PgUp, mods);
    case 6:
        return Grey(pc::scan::PgDn, mods);
    default:
        break;
    }
    if (number >= 11 && number <= 15) return FunctionKey(number - 11, mods);
    if (number >= 17 && number <= 21) return FunctionKey(number - 12, mods);
    if (number == 23 || number == 24) return FunctionKey(number - 13, mods); // also rxvt's Shift-F1, F2
    if (flavour == TermFlavour::Xterm || flavour == TermFlavour::Mlterm) return NoPress;
    // Shift-F3 to Shift-F10, numbered as F13 to F20 are: 25 26, 28 29, 31 to 34.
    mods.Shift = true;
    if (number == 25 || number == 26) return FunctionKey(number - 23, mods);
    if (number == 28 || number == 29) return FunctionKey(number - 24, mods);
    if (number >= 31 && number <= 34) return FunctionKey(number - 25, mods);
    return NoPress;
}

Press CsiKey(const Sequence &seq, TermFlavour flavour) {
    int first = seq.Param[0];
    pc::Modifiers mods = ModsOf(seq.Param[1]);
    bool noNumber = first < 0 || first == 1; // xterm writes CSI 1 ; 5 A for a modified key
    switch (seq.Final) {
    case 'Z':
        return first < 0 ? Press{pc::scan::Tab, {.Shift = true}, false} : NoPress;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return noNumber ? FunctionKey(seq.Final - 'P', mods) : NoPress;
    case '~':
        return NumberedKey(first, mods, flavour);
    case '^':
        mods.Ctrl = true;
        return NumberedKey(first, mods, flavour);
    case '$':
        mods.Shift = true;
        return NumberedKey(first, mods, flavour);
    case '@':
        mods.Ctrl = mods.Shift = true;
        return NumberedKey(first, mods, flavour);
    default:
        break;
    }
    if (seq.Final >= 'a' && seq.Final <= 'd')
        return first < 0 ? RxvtArrow(seq.Final, {.Shift = true}) : NoPress;
    return noNumber ? CursorKey(seq.Final, mods) : NoPress;
}

// The keypad in application mode: SS3 p .. SS3 y are the keys 0 to 9. In xterm and the console
// they are the digits (Num Lock on); rxvt and mlterm send them only with Num Lock off (the main
// row's digits with it on), and st its arrows r t v x.
Press Ss3Key(const Sequence &seq, TermFlavour flavour) {
    // SS3 5 P (older xterms) or SS3 1 ; 5 P: the last number is the modifier.
    pc::Modifiers mods = ModsOf(seq.Param[1] >= 0 ? seq.Param[1] : seq.Param[0]);
    std::uint8_t f = seq.Final;
    bool rxvtKeypad = flavour == TermFlavour::Rxvt || flavour == TermFlavour::Mlterm;
    if (f >= 'p' && f <= 'y') {
        bool numLockOff =
            rxvtKeypad || (flavour == TermFlavour::St && (f == 'r' || f == 't' || f == 'v' || f == 'x'));
        mods.NumLock = !numLockOff;
        return {pc::scan::KeypadDigits[f - 'p'], mods, false};
    }
    if (rxvtKeypad && f == 'n') return {pc::scan::Delete, mods, false};
    if (flavour == TermFlavour::Linux) { // the console's keypad - * / +, where others have F4 F3 F2 ','
        switch (f) {
        case 'S':
            return {pc::scan::KeypadMinus, mods, false};
        case 'R':
            return {pc::scan::KeypadStar, mods, false};
        case 'Q':
            return Grey(pc::scan::Slash, mods);
        case 'l':
            return {pc::scan::KeypadPlus, mods, false};
        default:
            break;
        }
    }
    if (f >= 'P' && f <= 'S') return FunctionKey(f - 'P', mods);
    switch (f) {
    case 'M':
        return Grey(pc::scan::Enter, mods);
    case 'j':
        return {pc::scan::KeypadStar, mods, false};
    case 'k':
        return {pc::scan::KeypadPlus, mods, false};
    case 'l':
        return {UsScan(','), mods, false}; // the VT keypad's comma: the PC keypad has none
    case 'm':
        return {pc::scan::KeypadMinus, mods, false};
    case 'n':
        mods.NumLock = true;
        return {pc::scan::Delete, mods, false}; // the keypad's point
    case 'o':
        return Grey(pc::scan::Slash, mods);
    default:
        break;
    }
    if (f >= 'a' && f <= 'd') {
        mods.Ctrl = true;
        return RxvtArrow(f, mods);
    }
    return CursorKey(f, mods);
}

// CSI ... or SS3 ..., at `bytes[0]` the Esc; `alt` when another Esc came before.
Decoded DecodeSequence(std::span<const std::uint8_t> bytes, bool settled, TermFlavour flavour, bool alt,
                       std::size_t before) {
    bool csi = bytes[1] == '[';
    if (!csi && bytes.size() == 2) { // Alt-O, or SS3 to come
        if (!settled) return NeedMore;
        return alt ? Nothing(before + 2) : Give({UsScan('o'), {.Alt = true}, false}, 2);
    }
    Sequence seq;
    switch (ScanSequence(bytes, 2, seq)) {
    case Scan::Unfinished:
        return settled ? Nothing(before + seq.Length) : NeedMore;
    case Scan::Broken:
        return Nothing(before + seq.Length);
    case Scan::Done:
        break;
    }
    Press p = NoPress;
    std::size_t length = seq.Length;
    if (csi && (seq.Final == '[' || seq.Final == 'O') && seq.Length == 3) {
        // The Linux console's F1 to F5: CSI [ A to CSI [ E; qterminal's keypad 5, CSI O E. The
        // letter after is the sequence's own, never a key.
        if (bytes.size() == 3) return settled ? Nothing(before + 3) : NeedMore;
        std::uint8_t c = bytes[3];
        if (seq.Final == '[' && c >= 'A' && c <= 'E') p = FunctionKey(c - 'A', {});
        if (seq.Final == 'O') p = CursorKey(c, {});
        length = c >= 0x40 && c <= 0x7E ? 4 : 3;
    } else if (seq.Plain) {
        p = csi ? CsiKey(seq, flavour) : Ss3Key(seq, flavour);
    }
    return Give(alt ? WithAlt(p) : p, before + length);
}

Decoded DecodeEscape(std::span<const std::uint8_t> bytes, bool settled, const Forms &forms) {
    TermFlavour flavour = forms.Flavour;
    if (bytes.size() == 1)
        return settled ? Decoded{Decode::Key, 1, pc::BiosKey(pc::scan::Esc, {}, false)} : NeedMore;
    std::uint8_t b1 = bytes[1];
    if (b1 == '[' || b1 == 'O') return DecodeSequence(bytes, settled, flavour, false, 0);
    if (b1 == Esc) {
        // ESC ESC [ ... is Alt with a special key (rxvt, meta-sends-escape); otherwise it is
        // Alt-Esc, for which the BIOS gives nothing.
        if (bytes.size() == 2) return settled ? Nothing(2) : NeedMore;
        if (bytes[2] != '[' && bytes[2] != 'O') return Nothing(2);
        Decoded inner = DecodeSequence(bytes.subspan(1), settled, flavour, true, 1);
        // The inner sequence's own limit starts one byte later: the whole is held to it too.
        if (inner.Result == Decode::NeedMore && bytes.size() > MaxSequence) return Nothing(bytes.size());
        return inner;
    }
    // Alt with an ordinary key: ESC then the key's own bytes.
    return DecodePlain(bytes.subspan(1), settled, forms, true, 1);
}

} // namespace

TermKind KindOfTerm(std::string_view term) {
    if (term.starts_with("rxvt")) return {TermFlavour::Rxvt, false};
    if (term.starts_with("linux")) return {TermFlavour::Linux, false};
    if (term.starts_with("st-") || term == "st") return {TermFlavour::St, false};
    if (term.starts_with("alacritty")) return {TermFlavour::Alacritty, false};
    if (term.starts_with("mlterm")) return {TermFlavour::Mlterm, true};
    return {TermFlavour::Xterm, term.starts_with("xterm")};
}

std::uint8_t BackspaceOf(std::string_view kbs, int erase) {
    if (erase == 0x08 || erase == 0x7F) return static_cast<std::uint8_t>(erase);
    return kbs == "\b" ? 0x08 : 0x7F;
}

Decoded DecodeKey(std::span<const std::uint8_t> bytes, bool settled, TermFlavour flavour,
                  std::uint8_t backspace) {
    if (bytes.empty()) return NeedMore;
    Forms forms{flavour, backspace};
    return bytes[0] == Esc ? DecodeEscape(bytes, settled, forms)
                           : DecodePlain(bytes, settled, forms, false, 0);
}

} // namespace terminal
