// Code page 437 bytes as the terminal shows them: their Unicode characters in a UTF-8 locale,
// their ASCII stand-ins in any other. One table serves the screen and standard output.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace terminal {

// Whether to write UTF-8: the codeset nl_langinfo(CODESET) gives after setlocale, or else the
// name of the locale asked for (LC_ALL, then LC_CTYPE, then LANG: the first one set and not
// empty), so that LANG=fi_FI.UTF-8 still counts when that locale is not generated here. Null
// for a variable that is not set.
bool LocaleIsUtf8(std::string_view codeset, const char *lcAll, const char *lcCtype, const char *lang);

// The character shown for each code page 437 byte. In UTF-8 a character that `width` does not
// give one column falls back to its stand-in, so the 80 columns stay 80; without `width` every
// character counts as one column.
using GlyphTable = std::array<char32_t, 256>;
GlyphTable MakeGlyphTable(bool utf8, int (*width)(char32_t));

// The loaded locale's idea of a character's columns (wcwidth).
int LocaleWidth(char32_t c);

// After setlocale(LC_ALL, ""): the table for this locale and environment. The locale's widths
// count only when it is a UTF-8 locale that is loaded: a UTF-8 name whose locale is not
// generated here would make wcwidth refuse every character beyond ASCII.
GlyphTable GlyphsForLocale();

// A line of code page 437 text for standard output, in the table's characters.
std::string TerminalText(const GlyphTable &glyphs, std::string_view cp437);

} // namespace terminal
