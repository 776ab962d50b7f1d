// Code page 437 bytes as the terminal shows them: their Unicode characters in a UTF-8 locale,
// their ASCII stand-ins in any other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

// Picks the characters, once the locale is set. In UTF-8 a character that the locale does
// not give one column falls back to its stand-in, so the 80 columns stay 80.
void ChooseGlyphs(bool utf8);

wchar_t GlyphOf(std::uint8_t ch);

// The bytes for standard output: UTF-8 or plain ASCII.
void AppendGlyph(std::string &out, std::uint8_t ch);
std::string TerminalText(std::string_view cp437);

} // namespace terminal
