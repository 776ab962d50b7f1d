/*
 * Picks one character to show for each of the 256 code page 437 bytes, then turns lines of such
 * bytes into UTF-8 through that table. The choice rests on the loaded locale's codeset, on the
 * locale names in the environment when the codeset is not UTF-8, and on each character's width.
 * GlyphsForLocale ties these together and reads the process's locale, so setlocale has to run
 * first.
 */
#include "platform/terminal/terminal_text.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace terminal {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// language[_territory][.codeset][@modifier]: the codeset part names UTF-8.
bool NameIsUtf8(std::string_view name) {
    // Without an '@' the whole name stays; "fi_FI.UTF-8@euro" is cut to "fi_FI.UTF-8", whose
    // codeset is then "UTF-8".
    name = name.substr(0, name.find('@'));
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view codeset = name.substr(dot + 1);
    return EqualsNoCase(codeset, "UTF-8") || EqualsNoCase(codeset, "utf8");
}

} // namespace

bool LocaleIsUtf8(std::string_view codeset, const char *lcAll, const char *lcCtype, const char *lang) {
    if (EqualsNoCase(codeset, "UTF-8")) return true;
    // The first name set decides even when it says no: LC_ALL=C with LANG=fi_FI.UTF-8 gives false.
    for (const char *name : {lcAll, lcCtype, lang})
        if (name != nullptr && *name != '\0') return NameIsUtf8(name);
    return false;
}

GlyphTable MakeGlyphTable(bool utf8, int (*width)(char32_t)) {
    GlyphTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const cp437::Glyph &g = cp437::Glyphs[i];
        bool narrow = width == nullptr || width(g.Unicode) == 1;
        table[i] = utf8 && narrow ? g.Unicode : static_cast<char32_t>(g.Ascii);
    }
    return table;
}

int LocaleWidth(char32_t c) { return wcwidth(static_cast<wchar_t>(c)); }

GlyphTable GlyphsForLocale() {
    const char *codeset = nl_langinfo(CODESET);
    bool loaded = std::string_view(codeset) == "UTF-8";
    bool utf8 = LocaleIsUtf8(codeset, std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    return MakeGlyphTable(utf8, loaded ? LocaleWidth : nullptr);
}

std::string TerminalText(const GlyphTable &glyphs, std::string_view cp437) {
    std::string out;
    // A byte from 0x80 up may be negative as a char: 0xC4 has to index entry 196, not -60.
    for (char ch : cp437) utf8::Append(out, glyphs[static_cast<unsigned char>(ch)]);
    return out;
}

} // namespace terminal
