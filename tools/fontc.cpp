// fontc: builds the VGA text font, 256 glyphs of 8 x 16 dots in code page 437 order, from packaged
// PSF console fonts, so no font bytes live in the repository.
//
//   fontc -o OUT.cpp [--alias FROM=TO]... FONT.psf...
//
// The fonts are uncompressed PSF1 or PSF2 files of 8 x 16 glyphs with a Unicode table. Each byte
// takes the glyph of its code point (platform/cp437.h) from the first font that has one; a
// code point no font has may name a look-alike with --alias (hex code points, e.g. 25BA=25B6).
// Bytes 0x00, 0x20 and 0xFF are blank, as on the VGA. A byte left without a glyph is an error
// naming it, and then nothing is written.
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/converter.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int GlyphRows = 16;
using Glyph = std::array<std::uint8_t, GlyphRows>;

struct Font {
    std::string File;
    std::map<char32_t, Glyph> Glyphs; // the first glyph the Unicode table gives a code point
};

int ErrorCount = 0;

void Fail(const std::string &what) {
    std::cerr << "fontc: error: " << what << '\n';
    ++ErrorCount;
}

std::uint32_t ReadLe32(const std::vector<std::uint8_t> &d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16) |
           static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The Unicode table gives each glyph in turn a list of code points, then (after a marker) the
// sequences of combining characters it also stands for, and ends the glyph's entry with a
// terminator. Only single code points matter here; a table cut short is an error.
struct TableEntry {
    std::size_t Glyph;
    char32_t CodePoint;
};

bool ReadPsf1Table(const std::vector<std::uint8_t> &d, std::size_t at, std::size_t glyphs,
                   std::vector<TableEntry> &out) {
    std::size_t glyph = 0;
    bool inSequences = false;
    for (; at + 1 < d.size() && glyph < glyphs; at += 2) {
        const unsigned v = static_cast<unsigned>(d[at] | d[at + 1] << 8);
        if (v == 0xFFFF) {
            ++glyph;
            inSequences = false;
        } else if (v == 0xFFFE) {
            inSequences = true;
        } else if (!inSequences) {
            out.push_back({glyph, v});
        }
    }
    return glyph == glyphs;
}

// Decodes one UTF-8 sequence at d[at]; 0 (and at unchanged) when it is malformed or cut.
char32_t DecodeUtf8(const std::vector<std::uint8_t> &d, std::size_t &at) {
    const std::string_view rest(reinterpret_cast<const char *>(d.data()) + at, d.size() - at);
    const utf8::Decoded c = utf8::DecodeFirst(rest);
    if (c.Length == 0 || c.Code == utf8::Invalid) return 0;
    at += c.Length;
    return c.Code;
}

bool ReadPsf2Table(const std::vector<std::uint8_t> &d, std::size_t at, std::size_t glyphs,
                   std::vector<TableEntry> &out) {
    std::size_t glyph = 0;
    bool inSequences = false;
    while (at < d.size() && glyph < glyphs) {
        if (d[at] == 0xFF) {
            ++glyph;
            inSequences = false;
            ++at;
        } else if (d[at] == 0xFE) {
            inSequences = true;
            ++at;
        } else {
            const char32_t cp = DecodeUtf8(d, at);
            if (cp == 0) return false;
            if (!inSequences) out.push_back({glyph, cp});
        }
    }
    return glyph == glyphs;
}

bool ReadFont(const std::string &file, Font &font) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(file + ": cannot open");
        return false;
    }
    const std::vector<std::uint8_t> d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    font.File = file;

    std::size_t glyphs = 0, start = 0, glyphBytes = 0, tableAt = 0;
    unsigned width = 8, height = 0;
    bool hasTable = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        glyphs = (d[2] & 0x01) ? 512 : 256;
        hasTable = (d[2] & 0x06) != 0; // a table, or a table with sequences
        height = d[3];
        start = 4;
        glyphBytes = height;
    } else if (d.size() >= 32 && ReadLe32(d, 0) == 0x864AB572u) {
        psf2 = true;
        start = ReadLe32(d, 8);
        hasTable = (ReadLe32(d, 12) & 0x01) != 0;
        glyphs = ReadLe32(d, 16);
        glyphBytes = ReadLe32(d, 20);
        height = ReadLe32(d, 24);
        width = ReadLe32(d, 28);
    } else {
        Fail(file + ": not a PSF font");
        return false;
    }
    if (width != 8 || height != GlyphRows || glyphBytes != GlyphRows) {
        Fail(file + ": glyphs are " + std::to_string(width) + " x " + std::to_string(height) +
             ", need 8 x 16");
        return false;
    }
    if (!hasTable) {
        Fail(file + ": has no Unicode table");
        return false;
    }
    tableAt = start + glyphs * glyphBytes;
    if ((psf2 && start < 32) || tableAt > d.size()) {
        Fail(file + ": cut short in its glyphs");
        return false;
    }
    std::vector<TableEntry> table;
    if (!(psf2 ? ReadPsf2Table(d, tableAt, glyphs, table) : ReadPsf1Table(d, tableAt, glyphs, table))) {
        Fail(file + ": broken Unicode table");
        return false;
    }
    for (const TableEntry &e : table) {
        Glyph g{};
        for (std::size_t row = 0; row < g.size(); ++row) g[row] = d[start + e.Glyph * glyphBytes + row];
        font.Glyphs.emplace(e.CodePoint, g);
    }
    return true;
}

bool ParseAlias(std::string_view arg, std::map<char32_t, char32_t> &aliases) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return false;
    const auto hex = [](std::string_view s, char32_t &out) {
        if (s.empty() || s.size() > 6) return false;
        out = 0;
        for (const char c : s) {
            const int v = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
            if (v < 0) return false;
            out = out << 4 | static_cast<char32_t>(v);
        }
        return true;
    };
    char32_t from = 0, to = 0;
    if (!hex(arg.substr(0, eq), from) || !hex(arg.substr(eq + 1), to)) return false;
    aliases[from] = to;
    return true;
}

const Glyph *FindGlyph(const std::vector<Font> &fonts, char32_t cp) {
    for (const Font &f : fonts)
        if (const auto it = f.Glyphs.find(cp); it != f.Glyphs.end()) return &it->second;
    return nullptr;
}

std::string Generate(const std::vector<Font> &fonts, const std::array<Glyph, 256> &glyphs) {
    std::ostringstream out;
    out << "// Generated by fontc from";
    for (const Font &f : fonts) out << ' ' << std::filesystem::path(f.File).filename().string();
    out << ".\n#include \"platform/vga/vga_font.h\"\n\nnamespace vga {\n\nconst std::array<Glyph, 256> "
           "Font{{\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "    {{ // 0x%02X %s\n       ", static_cast<unsigned>(i),
                      converter::CodePointName(cp437::Glyphs[i].Unicode).c_str());
        out << buf;
        for (const std::uint8_t row : glyphs[i]) {
            std::snprintf(buf, sizeof buf, " 0x%02X,", static_cast<unsigned>(row));
            out << buf;
        }
        out << "\n    }},\n";
    }
    out << "}};\n\n} // namespace vga\n";
    return out.str();
}

int Usage() {
    std::cerr << "usage: fontc -o OUT.cpp [--alias FROM=TO]... FONT.psf...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string outPath;
    std::vector<std::string> files;
    std::map<char32_t, char32_t> aliases;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o" || arg == "--alias") {
            if (++i >= argc) return Usage();
            if (arg == "-o")
                outPath = argv[i];
            else if (!ParseAlias(argv[i], aliases))
                return Usage();
        } else {
            files.emplace_back(arg);
        }
    }
    if (outPath.empty() || files.empty()) return Usage();

    std::vector<Font> fonts;
    for (const std::string &file : files) {
        Font font;
        if (ReadFont(file, font)) fonts.push_back(std::move(font));
    }

    std::array<Glyph, 256> glyphs{};
    if (ErrorCount == 0) {
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (i == 0x00 || i == 0x20 || i == 0xFF) continue; // blank on the VGA
            const char32_t cp = cp437::Glyphs[i].Unicode;
            const Glyph *g = FindGlyph(fonts, cp);
            if (g == nullptr)
                if (const auto it = aliases.find(cp); it != aliases.end()) g = FindGlyph(fonts, it->second);
            if (g == nullptr) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(i));
                Fail(std::string("byte ") + buf + " (" + converter::CodePointName(cp) +
                     ") is in none of the fonts");
                continue;
            }
            glyphs[i] = *g;
        }
    }

    return converter::Finish("fontc", ErrorCount, outPath,
                             ErrorCount > 0 ? std::string() : Generate(fonts, glyphs));
}
