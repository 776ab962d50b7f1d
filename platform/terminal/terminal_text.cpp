#include "platform/terminal/terminal_text.h"

#include <array>
#include <cwchar>

#include "screen/cp437_table.h"

namespace terminal {
namespace {

bool Utf8 = false;
std::array<wchar_t, 256> Glyphs = [] {
    std::array<wchar_t, 256> ascii{};
    for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<wchar_t>(cp437::Glyphs[i].Ascii);
    return ascii;
}();

} // namespace

void ChooseGlyphs(bool utf8) {
    Utf8 = utf8;
    for (std::size_t i = 0; i < Glyphs.size(); ++i) {
        const cp437::Glyph &g = cp437::Glyphs[i];
        auto u = static_cast<wchar_t>(g.Unicode);
        Glyphs[i] = utf8 && wcwidth(u) == 1 ? u : static_cast<wchar_t>(g.Ascii);
    }
}

wchar_t GlyphOf(std::uint8_t ch) { return Glyphs[ch]; }

void AppendGlyph(std::string &out, std::uint8_t ch) {
    auto c = static_cast<std::uint32_t>(Glyphs[ch]);
    if (!Utf8 || c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Code page 437 has nothing beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string TerminalText(std::string_view cp437) {
    std::string out;
    for (char ch : cp437) AppendGlyph(out, static_cast<std::uint8_t>(ch));
    return out;
}

} // namespace terminal
