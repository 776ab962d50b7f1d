// Terminal bytes to BIOS KeyCodes: one table, decoded key by key as the platform does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

#define ESC "\x1b"

struct Outcome {
    std::vector<KeyCode> Keys;
    bool Waits; // the bytes end in an unfinished sequence
};

Outcome DecodeAll(const std::string &bytes, bool settled) {
    Outcome out{{}, false};
    std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    while (!rest.empty()) {
        terminal::Decoded d = terminal::DecodeKey(rest, settled);
        if (d.Result == terminal::Decode::NeedMore) {
            out.Waits = true;
            break;
        }
        EXPECT_GE(d.Length, 1u);
        EXPECT_LE(d.Length, rest.size());
        if (d.Length == 0 || d.Length > rest.size()) break;
        if (d.Result == terminal::Decode::Key) out.Keys.push_back(d.Key);
        rest = rest.subspan(d.Length);
    }
    return out;
}

struct Case {
    const char *Name;
    std::string Bytes;
    bool Settled; // the escape delay has passed after the last byte
    std::vector<KeyCode> Keys;
    bool Waits;
};

// clang-format off
const std::vector<Case> Cases = {
    // Printable ASCII with their US scan codes.
    {"digits", "1234567890", false,
     {0x3102, 0x3203, 0x3304, 0x3405, 0x3506, 0x3607, 0x3708, 0x3809, 0x390A, 0x300B}, false},
    {"letters", "aAzZqP", false, {0x611E, 0x411E, 0x7A2C, 0x5A2C, 0x7110, 0x5019}, false},
    {"punctuation", " !~`\\|/?;'\"-=_+[]{},.<>", false,
     {0x2039, 0x2102, 0x7E29, 0x6029, 0x5C2B, 0x7C2B, 0x2F35, 0x3F35, 0x3B27, 0x2728, 0x2228, 0x2D0C,
      0x3D0D, 0x5F0C, 0x2B0D, 0x5B1A, 0x5D1B, 0x7B1A, 0x7D1B, 0x2C33, 0x2E34, 0x3C33, 0x3E34},
     false},
    // Control keys.
    {"enter as CR or LF", "\r\n", false, {0x0D1C, 0x0D1C}, false},
    {"backspace as DEL or BS", "\x7f\b", false, {0x080E, 0x080E}, false},
    {"tab and shift-tab", "\t" ESC "[Z", false, {0x090F, 0x000F}, false},
    {"ctrl letters", "\x01\x11\x13\x1a", false, {0x011E, 0x1110, 0x131F, 0x1A2C}, false},
    {"ctrl punctuation", "\x1c\x1d\x1e\x1f", false, {0x1C2B, 0x1D1B, 0x1E07, 0x1F0C}, false},
    {"NUL is no key", std::string(1, '\0') + "a", false, {0x611E}, false},
    // Esc: alone only once the delay has passed.
    {"lone esc waits", ESC, false, {}, true},
    {"lone esc after the delay", ESC, true, {0x1B01}, false},
    {"two esc presses", ESC ESC, true, {0x1B01, 0x1B01}, false},
    {"esc esc waits for a sequence", ESC ESC, false, {}, true},
    {"esc then a digit key", ESC ESC "1", false, {0x1B01}, false},
    // Alt: ESC and the key.
    {"alt letters", ESC "x" ESC "X" ESC "a", false, {0x002D, 0x002D, 0x001E}, false},
    {"alt with a non-letter is dropped", ESC "1" ESC "\r" ESC "\xc3\xa4" "b", false, {0x6230}, false},
    {"alt-O after the delay", ESC "O", true, {0x0018}, false},
    {"alt-F1 and alt-up as ESC prefix", ESC ESC "OP" ESC ESC "[A", false, {0x0068, 0x0048}, false},
    // Cursor and editing keys: CSI and SS3, with and without modifiers.
    {"csi arrows home end", ESC "[A" ESC "[B" ESC "[C" ESC "[D" ESC "[H" ESC "[F", false,
     {0x0048, 0x0050, 0x004D, 0x004B, 0x0047, 0x004F}, false},
    {"ss3 arrows home end", ESC "OA" ESC "OB" ESC "OC" ESC "OD" ESC "OH" ESC "OF", false,
     {0x0048, 0x0050, 0x004D, 0x004B, 0x0047, 0x004F}, false},
    {"modified arrows", ESC "[1;5A" ESC "[1;2D" ESC "Oa" ESC "[b", false,
     {0x0048, 0x004B, 0x0048, 0x0050}, false},
    {"tilde keys", ESC "[1~" ESC "[2~" ESC "[3~" ESC "[4~" ESC "[5~" ESC "[6~" ESC "[7~" ESC "[8~", false,
     {0x0047, 0x0052, 0x0053, 0x004F, 0x0049, 0x0051, 0x0047, 0x004F}, false},
    {"modified tilde keys", ESC "[3;5~" ESC "[5;2~" ESC "[3^" ESC "[2$", false,
     {0x0053, 0x0049, 0x0053, 0x0052}, false},
    // Function keys.
    {"F1-F4 ss3", ESC "OP" ESC "OQ" ESC "OR" ESC "OS", false, {0x003B, 0x003C, 0x003D, 0x003E}, false},
    {"F1-F10 csi",
     ESC "[11~" ESC "[12~" ESC "[13~" ESC "[14~" ESC "[15~"
     ESC "[17~" ESC "[18~" ESC "[19~" ESC "[20~" ESC "[21~",
     false, {0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044}, false},
    {"linux console F1 F5", ESC "[[A" ESC "[[E", false, {0x003B, 0x003F}, false},
    {"modified F keys",
     ESC "[1;2P" ESC "[1;5Q" ESC "[1;3R" ESC "[1;7S" ESC "O2P"
     ESC "[15;2~" ESC "[17;3~" ESC "[21;5~" ESC "[11^",
     false, {0x0054, 0x005F, 0x006A, 0x006B, 0x0054, 0x0058, 0x006D, 0x0067, 0x005E}, false},
    // The keypad in application mode.
    {"keypad digits",
     ESC "Op" ESC "Oq" ESC "Or" ESC "Os" ESC "Ot" ESC "Ou" ESC "Ov" ESC "Ow" ESC "Ox" ESC "Oy", false,
     {0x3052, 0x314F, 0x3250, 0x3351, 0x344B, 0x354C, 0x364D, 0x3747, 0x3848, 0x3949}, false},
    {"keypad enter and operators", ESC "OM" ESC "Oj" ESC "Ok" ESC "Ol" ESC "Om" ESC "On" ESC "Oo", false,
     {0x0D1C, 0x2A37, 0x2B4E, 0x2C33, 0x2D4A, 0x2E53, 0x2F35}, false},
    // UTF-8: the Finnish letters, nothing for the rest.
    {"finnish letters", "äöÄÖåÅ", false, {0x8428, 0x9427, 0x8E28, 0x9927, 0x861A, 0x8F1A}, false},
    {"other characters", "é€😀x", false, {0x782D}, false},
    {"invalid utf-8", "\xc3" "a\x80\xff\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80" "b", false,
     {0x611E, 0x6230}, false},
    {"utf-8 cut short waits", "\xe2\x82", false, {}, true},
    {"utf-8 cut short is dropped", "\xe2\x82", true, {}, false},
    // Unfinished sequences wait, and are dropped whole once the delay has passed.
    {"csi waits", ESC "[", false, {}, true},
    {"csi with parameters waits", "a" ESC "[1;5", false, {0x611E}, true},
    {"ss3 waits", ESC "O", false, {}, true},
    {"linux console waits", ESC "[[", false, {}, true},
    {"unfinished csi dropped", ESC "[1;5", true, {}, false},
    // Unknown sequences are consumed whole, however they look.
    {"unknown csi",
     ESC "[200~" ESC "[?1;2c" ESC "[<0;10;5M" ESC "[I" ESC "[5A" ESC "[1;2;3~" ESC "[2 q" ESC "[23~" "a",
     false, {0x611E}, false},
    {"unknown ss3", ESC "OX" ESC "Oz" "b", false, {0x6230}, false},
    {"broken csi gives way to the next", ESC "[1" ESC "[A", false, {0x0048}, false},
};
// clang-format on

TEST(KeyDecoder, DecodesEveryKeyFamily) {
    for (const Case &c : Cases) {
        Outcome out = DecodeAll(c.Bytes, c.Settled);
        EXPECT_EQ(out.Keys, c.Keys) << c.Name;
        EXPECT_EQ(out.Waits, c.Waits) << c.Name;
    }
}

// Bytes arrive in any split: a prefix may wait or give fewer keys, never a different one.
TEST(KeyDecoder, PrefixesNeverGiveAWrongKey) {
    for (const Case &c : Cases) {
        if (c.Settled) continue;
        for (std::size_t n = 1; n < c.Bytes.size(); ++n) {
            Outcome out = DecodeAll(c.Bytes.substr(0, n), false);
            ASSERT_LE(out.Keys.size(), c.Keys.size()) << c.Name << " cut at " << n;
            EXPECT_TRUE(std::equal(out.Keys.begin(), out.Keys.end(), c.Keys.begin()))
                << c.Name << " cut at " << n;
        }
    }
}

// Once settled, nothing is left waiting, so a lone Esc can always be told apart.
TEST(KeyDecoder, SettledInputNeverWaits) {
    for (const Case &c : Cases)
        for (std::size_t n = 1; n <= c.Bytes.size(); ++n)
            EXPECT_FALSE(DecodeAll(c.Bytes.substr(0, n), true).Waits) << c.Name << " cut at " << n;
}

TEST(KeyDecoder, OverlongSequenceIsNotWaitedFor) {
    std::string bytes = ESC "[" + std::string(terminal::MaxSequence, '1');
    EXPECT_FALSE(DecodeAll(bytes, false).Waits);
}

} // namespace
