// artc: turns the editable .art pictures into one C++ source of screen cells, so the art stays
// plain text that anyone can edit while the game gets ready-made arrays.
//
//   artc -o OUT.cpp FILE.art...
//
// Each file holds one picture: a header line "picture NAME 80 ROWS" (the array is NAMEPicture),
// then the layers "chars", "fg" and "bg", each ROWS rows of 80 cells written between two '|'.
// chars holds code page 437 glyphs as UTF-8, fg a hex digit per cell (foreground colour), bg a hex
// digit per cell (attribute high nibble: background 0-7, +8 blinks). Lines starting with '#' and
// blank lines are comments. Any fault is reported as FILE:LINE and nothing is written.
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/converter.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ParseHeader demands this width, ParseRow checks each row against it and Generate sizes the
// arrays with it. The messages about the header spell out 80 themselves, so a new width has to be
// changed there too.
constexpr int PictureCols = 80;
constexpr int MaxPictureRows = 25;

// The values index LayerNames, Picture::Cells and the per-layer counters in ReadPicture, so the
// names below must keep this order and LayerCount must stay last.
enum Layer { Chars, Fg, Bg, LayerCount };
constexpr std::array<const char *, LayerCount> LayerNames{"chars", "fg", "bg"};

// Once ReadPicture has returned true, each layer holds exactly Rows * PictureCols values. Generate
// relies on that and indexes the three layers side by side without checking.
struct Picture {
    std::string Name;
    std::string File;
    int HeaderLine = 0;
    int Rows = 0;
    std::array<std::vector<std::uint8_t>, LayerCount> Cells; // row by row, PictureCols per row
};

// Runs across all input files: ReadPicture compares it with an earlier value to judge one file,
// and main lets the total decide whether anything is written.
int ErrorCount = 0;

void Fail(const std::string &file, int line, const std::string &what) {
    std::cerr << file << ':' << line << ": error: " << what << '\n';
    ++ErrorCount;
}

// Unicode to code page 437. NUL also shows as a blank, but a blank in the art means 0x20.
std::map<char32_t, std::uint8_t> BuildReverseTable() {
    // The loop starts at 1 so that byte 0 cannot claim a character first: emplace keeps the first
    // entry, so a character found at two bytes maps to the lower one.
    std::map<char32_t, std::uint8_t> table;
    for (std::size_t i = 1; i < cp437::Glyphs.size(); ++i)
        table.emplace(cp437::Glyphs[i].Unicode, static_cast<std::uint8_t>(i));
    return table;
}

// Splits a UTF-8 string into code points; false on a malformed or cut sequence.
bool DecodeUtf8(std::string_view s, std::vector<char32_t> &out) {
    return utf8::DecodeAll(s, [&](char32_t c) { out.push_back(c); });
}

// Takes a whole code point, so a character outside ASCII gives -1 instead of being cut down to a
// byte that might look like a digit.
int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

// The last extraction has to fail: "80 25 x" and "80 25x" both leave a word behind and are
// refused. The name and rows are stored before the width is judged, so pic may be changed even
// when the result is false.
bool ParseHeader(std::string_view line, Picture &pic) {
    std::istringstream in{std::string(line)};
    std::string word, name;
    int cols = 0, rows = 0;
    std::string rest;
    if (!(in >> word >> name >> cols >> rows) || word != "picture" || (in >> rest)) return false;
    pic.Name = name;
    pic.Rows = rows;
    return cols == PictureCols;
}

// The name becomes part of a C++ identifier in the output. The casts matter because the character
// functions are undefined for negative char values, which UTF-8 bytes can give.
bool IsIdentifier(const std::string &s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// The result is a view into the caller's buffer and lasts only as long as that text is unchanged.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Converts one row of a layer into cell values; false (after reporting) on any fault.
bool ParseRow(const std::string &file, int lineNo, std::string_view line, Layer layer,
              const std::map<char32_t, std::uint8_t> &reverse, std::vector<std::uint8_t> &cells) {
    // The caller has already seen the opening bar. The length test catches a lone '|', which would
    // otherwise pass as both ends.
    if (line.size() < 2 || line.back() != '|') {
        Fail(file, lineNo, "row must start and end with '|'");
        return false;
    }
    std::vector<char32_t> cps;
    if (!DecodeUtf8(line.substr(1, line.size() - 2), cps)) {
        Fail(file, lineNo, "row is not valid UTF-8");
        return false;
    }
    // Counts code points, not bytes: a box-drawing character takes three bytes in UTF-8 but fills
    // one cell.
    if (static_cast<int>(cps.size()) != PictureCols) {
        Fail(file, lineNo,
             "row has " + std::to_string(cps.size()) + " cells, expected " + std::to_string(PictureCols));
        return false;
    }
    bool ok = true;
    // A bad cell does not end the loop, so all bad columns of the row are reported, counted from
    // 0. cells is then too short, and the caller discards it.
    for (std::size_t col = 0; col < cps.size(); ++col) {
        const char32_t cp = cps[col];
        const std::string where = "column " + std::to_string(col) + ": ";
        if (layer == Chars) {
            const auto it = reverse.find(cp);
            if (it == reverse.end()) {
                Fail(file, lineNo, where + converter::CodePointName(cp) + " is not a code page 437 glyph");
                ok = false;
                continue;
            }
            cells.push_back(it->second);
        } else {
            const int v = HexDigit(cp);
            if (v < 0) {
                Fail(file, lineNo, where + converter::CodePointName(cp) + " is not a hex digit 0-F");
                ok = false;
                continue;
            }
            cells.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return ok;
}

bool ReadPicture(const std::string &file, const std::map<char32_t, std::uint8_t> &reverse, Picture &pic) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(file, 0, "cannot open");
        return false;
    }
    // Faults from earlier files must not make this one fail, so only the growth from here on
    // counts.
    const int errorsBefore = ErrorCount;
    pic.File = file;
    bool haveHeader = false;
    int layer = -1;
    std::array<int, LayerCount> rowsRead{-1, -1, -1}; // -1: layer not seen yet
    std::array<int, LayerCount> layerLine{};
    int lineNo = 0;

    // Runs when another layer name arrives and again at the end of the file. Surplus rows push the
    // count above Rows, so they never look like a shortage here.
    const auto closeLayer = [&](int atLine) {
        if (layer >= 0 && rowsRead[static_cast<std::size_t>(layer)] < pic.Rows)
            Fail(file, atLine,
                 std::string("layer '") + LayerNames[static_cast<std::size_t>(layer)] + "' (from line " +
                     std::to_string(layerLine[static_cast<std::size_t>(layer)]) + ") has " +
                     std::to_string(rowsRead[static_cast<std::size_t>(layer)]) + " rows, expected " +
                     std::to_string(pic.Rows));
    };

    std::string raw;
    while (std::getline(in, raw)) {
        ++lineNo;
        // The file is read in binary, so a CRLF line still carries its '\r', which would hide the
        // closing bar.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string_view line = raw;
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;

        if (!haveHeader) {
            if (!ParseHeader(trimmed, pic) || !IsIdentifier(pic.Name) || pic.Rows < 1 ||
                pic.Rows > MaxPictureRows) {
                Fail(file, lineNo,
                     "expected header \"picture NAME 80 ROWS\" with ROWS 1-" +
                         std::to_string(MaxPictureRows));
                return false;
            }
            haveHeader = true;
            pic.HeaderLine = lineNo;
            continue;
        }

        // Tests the untrimmed line, so a row must begin in the first column. The line is not empty
        // here, and the trimming below stops at the opening bar at the latest.
        if (line.front() == '|') {
            while (line.back() == ' ' || line.back() == '\t') line.remove_suffix(1); // outside the row
            if (layer < 0) {
                Fail(file, lineNo, "row before any layer name");
                continue;
            }
            const auto l = static_cast<std::size_t>(layer);
            if (rowsRead[l] >= pic.Rows) {
                Fail(file, lineNo,
                     std::string("layer '") + LayerNames[l] + "' has more than " + std::to_string(pic.Rows) +
                         " rows");
                ++rowsRead[l];
                continue;
            }
            // Counted before parsing, so a faulty row is not reported a second time as missing.
            ++rowsRead[l];
            // A separate buffer keeps a half-converted row out of the picture.
            std::vector<std::uint8_t> cells;
            if (ParseRow(file, lineNo, line, static_cast<Layer>(layer), reverse, cells))
                pic.Cells[l].insert(pic.Cells[l].end(), cells.begin(), cells.end());
            else
                pic.Cells[l].resize(pic.Cells[l].size() + PictureCols, 0); // keep later rows aligned
            continue;
        }

        int next = -1;
        for (std::size_t l = 0; l < LayerNames.size(); ++l)
            if (trimmed == LayerNames[l]) next = static_cast<int>(l);
        if (next < 0) {
            Fail(file, lineNo, "expected a layer name (chars, fg, bg), a '|' row or a '#' comment");
            continue;
        }
        // Comes before the repeat check, so a short layer is reported even when the name after it
        // is a duplicate.
        closeLayer(lineNo);
        if (rowsRead[static_cast<std::size_t>(next)] >= 0) {
            Fail(file, lineNo,
                 std::string("layer '") + LayerNames[static_cast<std::size_t>(next)] + "' appears twice");
            // With no current layer, rows under the repeated name are refused instead of being
            // added to the first one.
            layer = -1;
            continue;
        }
        layer = next;
        rowsRead[static_cast<std::size_t>(layer)] = 0;
        layerLine[static_cast<std::size_t>(layer)] = lineNo;
    }

    if (!haveHeader) {
        Fail(file, lineNo, "no \"picture NAME 80 ROWS\" header");
        return false;
    }
    closeLayer(lineNo);
    for (std::size_t l = 0; l < LayerNames.size(); ++l)
        if (rowsRead[l] < 0) Fail(file, lineNo, std::string("no '") + LayerNames[l] + "' layer");
    return ErrorCount == errorsBefore;
}

std::string Generate(const std::vector<Picture> &pictures) {
    std::ostringstream out;
    out << "// Generated by artc from the .art files in ui/pictures; edit those, not this.\n"
        << "#include \"ui/pictures.h\"\n";
    for (const Picture &pic : pictures) {
        out << "\n// " << std::filesystem::path(pic.File).filename().string() << '\n'
            << "const std::array<Cell, " << PictureCols << " * " << pic.Rows << "> " << pic.Name
            << "Picture{{\n";
        const std::size_t count = static_cast<std::size_t>(PictureCols * pic.Rows);
        for (std::size_t i = 0; i < count; ++i) {
            // Background 1, foreground F and character 0x41 give attribute 0x1F and cell 0x1F41.
            // Both digits are at most 15, so a cell fits four hex digits and buf has room.
            const unsigned attr = static_cast<unsigned>(pic.Cells[Bg][i] << 4 | pic.Cells[Fg][i]);
            const unsigned cell = attr << 8 | pic.Cells[Chars][i];
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%04X", cell);
            // Sixteen cells a line: 80 divides evenly, so a screen row takes five lines and the
            // last one always ends with a newline.
            out << (i % 16 == 0 ? "    " : " ") << buf << ',' << (i % 16 == 15 ? "\n" : "");
        }
        out << "}};\n";
    }
    return out.str();
}

// Status 2 marks a bad command line, while faults in the art end with 1 from converter::Finish.
int Usage() {
    std::cerr << "usage: artc -o OUT.cpp FILE.art...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string outPath;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o") {
            if (++i >= argc) return Usage();
            outPath = argv[i];
        } else {
            files.emplace_back(arg);
        }
    }
    if (outPath.empty() || files.empty()) return Usage();

    const auto reverse = BuildReverseTable();
    std::vector<Picture> pictures;
    std::map<std::string, std::string> seen; // picture name -> file, so two files cannot clash
    for (const std::string &file : files) {
        Picture pic;
        // A faulty file is skipped but the rest are still read, so their faults appear in the same
        // run.
        if (!ReadPicture(file, reverse, pic)) continue;
        if (const auto it = seen.find(pic.Name); it != seen.end()) {
            Fail(file, pic.HeaderLine, "picture '" + pic.Name + "' is also defined in " + it->second);
            continue;
        }
        // Has to come before the move below, which takes the name out of pic.
        seen.emplace(pic.Name, file);
        pictures.push_back(std::move(pic));
    }

    return converter::Finish("artc", ErrorCount, outPath,
                             ErrorCount > 0 ? std::string() : Generate(pictures));
}
