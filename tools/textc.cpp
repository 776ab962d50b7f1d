// textc: the game's translation catalogues, made the way free software makes them (gettext's PO
// format), and turned into tables in the program so that nothing is read at run time.
//
//   textc template -o OUT.pot SOURCE...        every game text of the sources, as a PO template
//   textc tables -o OUT.h [--codes CODES.h] TEMPLATE.pot PO...
//                                               the catalogues as constexpr tables, and the
//                                               languages' codes alone for the front ends
//   textc check TEMPLATE.pot PO...              every text of the template translated, none stale
//
// A game text is a string literal written "..."_cp or "..."_tr, or a plain literal on a line whose
// comment starts with "text:". A text that is the whole argument of a call writing one row
// (RowCalls) has that row's room. A comment line "// room: N" gives the texts of the statement
// after it (up to its ';') N columns on the screen. Any other text has the room its original
// takes, so a translation no wider than the original always fits. `tables` refuses a translation that is
// wider than its room or has a character that code page 437 cannot show; `check` refuses a
// catalogue with a text left untranslated, marked fuzzy, or no longer in the template.
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/converter.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

int ErrorCount = 0;

void Fail(const std::string &where, const std::string &what) {
    std::cerr << where << ": error: " << what << '\n';
    ++ErrorCount;
}

// The calls that write their argument alone on a row of the screen, and the room it has there.
struct RowCall {
    std::string_view Name;
    int Room;
};
constexpr RowCall RowCalls[] = {
    {"BottomMessage(", 80}, // a row of the BottomArea
    {"TypeLine(", 80},      // the same, typed
    {"MessageLine(", 80},   // a row of the MessageWindow
    {"SellerSays(", 73},    // after "Myyjä: " on a BottomArea row, and after its translation
};

// The room of the literal from `open` (its '"') to `close` (after its suffix) when it is a whole
// argument of a RowCall; -1 otherwise.
int RowCallRoom(const std::string &text, std::size_t open, std::size_t close) {
    std::size_t after = close;
    while (after < text.size() && text[after] == ' ') ++after;
    if (after >= text.size() || text[after] != ')') return -1;
    const std::string_view before(text.data(), open);
    for (const RowCall &call : RowCalls)
        if (before.ends_with(call.Name)) return call.Room;
    return -1;
}

struct Entry {
    std::string Original;            // UTF-8
    std::string Translation;         // UTF-8; empty when untranslated
    std::vector<std::string> Places; // "file:line"
    int Room = -1;                   // columns; -1: as wide as the original
    bool Fuzzy = false;
    std::string Where; // of the msgid, for errors
};

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(path, "cannot read");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Width(std::string_view utf8Text) {
    std::size_t n = 0;
    utf8::DecodeAll(utf8Text, [&](char32_t) { ++n; });
    return n;
}

// ---- Extraction from C++ ----

// The body of the literal that opens at text[at] ('"'), its escapes decoded; `at` moves past it.
std::string ReadLiteral(const std::string &text, std::size_t &at) {
    std::string out;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] != '\\') {
            out += text[at];
            continue;
        }
        const char c = text[++at];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        default:
            out += c; // \" \\ \? \'
            break;
        }
    }
    ++at;
    return out;
}

void Extract(const std::string &path, const std::string &shownPath, std::vector<Entry> &entries) {
    const std::string text = ReadAll(path);
    int line = 1;
    int statementRoom = -1;  // from a "// room: N" line, until the statement's ';'
    bool lineMarked = false; // the line's comment starts with "text:"
    auto markLine = [&](std::size_t from) {
        const std::size_t end = text.find('\n', from);
        const std::string_view rest(text.data() + from,
                                    (end == std::string::npos ? text.size() : end) - from);
        const std::size_t comment = rest.find("// text:");
        lineMarked = comment != std::string_view::npos;
    };
    markLine(0);
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            markLine(++at);
            continue;
        }
        if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
            const std::size_t end = text.find('\n', at);
            const std::string comment = text.substr(at + 2, end - at - 2);
            if (comment.starts_with(" room: ")) statementRoom = std::stoi(comment.substr(7));
            at = end;
            continue;
        }
        if (c == '\'') { // a character literal, so that '"' is not taken for a string
            at = text.find('\'', at + (text[at + 1] == '\\' ? 3 : 2)) + 1;
            continue;
        }
        if (c == ';') statementRoom = -1;
        if (c != '"') {
            ++at;
            continue;
        }
        const std::size_t open = at;
        const std::string body = ReadLiteral(text, at);
        const bool suffixed = text.compare(at, 3, "_cp") == 0 || text.compare(at, 3, "_tr") == 0;
        if (!suffixed && !lineMarked) continue;
        if (body.empty()) continue;
        const int callRoom = RowCallRoom(text, open, suffixed ? at + 3 : at);
        // Where one text has two places, the narrower one counts.
        const int room = statementRoom >= 0 ? statementRoom : callRoom;
        const int fits = room >= 0 ? room : static_cast<int>(Width(body));
        const std::string place = shownPath + ':' + std::to_string(line);
        auto same =
            std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.Original == body; });
        if (same == entries.end()) {
            entries.push_back({body, "", {place}, room >= 0 ? room : -1, false, place});
        } else {
            same->Places.push_back(place);
            const int had = same->Room >= 0 ? same->Room : static_cast<int>(Width(body));
            if (fits < had) same->Room = fits;
        }
    }
}

// ---- PO files ----

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

std::string PoText(const std::string &header, const std::vector<Entry> &entries) {
    std::string out = header;
    for (const Entry &e : entries) {
        out += '\n';
        if (e.Room >= 0) out += "#. room: " + std::to_string(e.Room) + '\n';
        for (const std::string &place : e.Places) out += "#: " + place + '\n';
        out += "msgid " + Quoted(e.Original) + "\nmsgstr \"\"\n";
    }
    return out;
}

// The text of a run of quoted strings starting at lines[i]'s first quote.
std::string Unquote(const std::string &where, std::string_view quoted) {
    std::string out;
    std::size_t first = quoted.find('"'), last = quoted.rfind('"');
    if (first == std::string_view::npos || last == first) {
        Fail(where, "a quoted string was expected");
        return out;
    }
    for (std::size_t i = first + 1; i < last; ++i) {
        if (quoted[i] != '\\') {
            out += quoted[i];
            continue;
        }
        const char c = quoted[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

std::vector<Entry> ReadPo(const std::string &path) {
    std::vector<Entry> entries;
    std::istringstream in(ReadAll(path));
    std::string line;
    Entry e;
    std::string *field = nullptr;
    bool haveId = false;
    int number = 0;
    auto flush = [&] {
        if (haveId && !e.Original.empty()) entries.push_back(e);
        e = Entry{};
        field = nullptr;
        haveId = false;
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ':' + std::to_string(number);
        if (line.empty()) {
            flush();
        } else if (line.starts_with("#, ") && line.find("fuzzy") != std::string::npos) {
            e.Fuzzy = true;
        } else if (line.starts_with("#. room: ")) {
            e.Room = std::stoi(line.substr(9));
        } else if (line.starts_with("#: ")) {
            e.Places.push_back(line.substr(3));
        } else if (line.starts_with("#")) {
        } else if (line.starts_with("msgid ")) {
            if (haveId) flush();
            haveId = true;
            e.Where = where;
            e.Original = Unquote(where, line.substr(6));
            field = &e.Original;
        } else if (line.starts_with("msgstr ")) {
            e.Translation = Unquote(where, line.substr(7));
            field = &e.Translation;
        } else if (line.starts_with("\"") && field != nullptr) {
            *field += Unquote(where, line);
        } else {
            Fail(where, "not a line of a PO file: " + line);
        }
    }
    flush();
    return entries;
}

std::string CodeOf(const std::string &poPath) { return std::filesystem::path(poPath).stem().string(); }

// ---- The tables ----

// Code page 437 bytes of a UTF-8 text; false with an error when a character has none.
bool Encode(const std::string &where, std::string_view text, std::string &out) {
    bool ok = true;
    if (!utf8::DecodeAll(text, [&](char32_t cp) {
            const int byte = cp437::ByteFor(cp);
            if (byte < 0) {
                Fail(where, "character " + converter::CodePointName(cp) + " has no code page 437 form");
                ok = false;
            } else {
                out += static_cast<char>(byte);
            }
        })) {
        Fail(where, "not UTF-8");
        return false;
    }
    return ok;
}

// A C++ literal of the UTF-8 text, for the _cp operator to check and encode again.
std::string CppLiteral(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '?') out += '\\';
        out += c == '\n' ? 'n' : c;
    }
    return out + "\"_cp";
}

// The codes of the languages, the game's own first, for what must know them without the texts.
std::string CodesText(const std::vector<std::string> &poPaths) {
    std::string out = "// Made by textc from the catalogues' names.\n#pragma once\n\n#include <array>\n"
                      "#include <string_view>\n\nnamespace texts::generated {\n\n"
                      "// The game's own language first, then one a catalogue.\n";
    out += "inline constexpr std::array<std::string_view, " + std::to_string(poPaths.size() + 1) +
           "> LanguageCodes{{\"fi\"";
    for (const std::string &poPath : poPaths) out += ", \"" + CodeOf(poPath) + "\"";
    return out + "}};\n\n} // namespace texts::generated\n";
}

int Tables(const std::string &outPath, const std::string &templatePath,
           const std::vector<std::string> &poPaths) {
    std::vector<Entry> originals = ReadPo(templatePath);
    // Sorted by their code page 437 bytes, the order the game looks them up in.
    std::vector<std::pair<std::string, std::size_t>> order;
    for (std::size_t i = 0; i < originals.size(); ++i) {
        std::string bytes;
        Encode(originals[i].Where, originals[i].Original, bytes);
        order.emplace_back(bytes, i);
    }
    std::sort(order.begin(), order.end());

    std::string out =
        "// Made by textc from " + std::filesystem::path(templatePath).filename().string() +
        " and the catalogues; edit those, not this.\n#pragma once\n\n#include <array>\n"
        "#include <string_view>\n\n#include \"screen/pstring.h\"\n\nnamespace texts::generated {\n\n";
    out += "inline constexpr std::size_t Count = " + std::to_string(originals.size()) + ";\n\n";
    out += "// The game's own texts, sorted by their code page 437 bytes.\n";
    out += "inline constexpr std::array<std::string_view, Count> Originals{{\n";
    for (const auto &[bytes, i] : order) out += "    " + CppLiteral(originals[i].Original) + ",\n";
    out += "}};\n\nstruct Catalogue {\n    std::string_view Code;\n"
           "    std::array<std::string_view, Count> Texts; // in the order of Originals; \"\": the "
           "original\n};\n\n";
    out += "inline constexpr std::array<Catalogue, " + std::to_string(poPaths.size()) + "> Catalogues{{\n";
    for (const std::string &poPath : poPaths) {
        std::map<std::string, const Entry *> byOriginal;
        const std::vector<Entry> entries = ReadPo(poPath);
        for (const Entry &e : entries) byOriginal[e.Original] = &e;
        out += "    {\"" + CodeOf(poPath) + "\", {{\n";
        for (const auto &[bytes, i] : order) {
            const Entry &original = originals[i];
            auto found = byOriginal.find(original.Original);
            if (found == byOriginal.end() || found->second->Fuzzy || found->second->Translation.empty()) {
                out += "        \"\",\n";
                continue;
            }
            const Entry &t = *found->second;
            std::string encoded;
            if (!Encode(t.Where, t.Translation, encoded)) continue;
            const std::size_t room =
                original.Room >= 0 ? static_cast<std::size_t>(original.Room) : Width(original.Original);
            if (Width(t.Translation) > room)
                Fail(t.Where, Quoted(t.Translation) + " is " + std::to_string(Width(t.Translation)) +
                                  " columns wide; its place (" + original.Places.front() + ") has room for " +
                                  std::to_string(room));
            out += "        " + CppLiteral(t.Translation) + ",\n";
        }
        out += "    }}},\n";
    }
    out += "}};\n\n} // namespace texts::generated\n";
    return converter::Finish("textc", ErrorCount, outPath, out);
}

int Check(const std::string &templatePath, const std::vector<std::string> &poPaths) {
    std::map<std::string, const Entry *> wanted;
    const std::vector<Entry> originals = ReadPo(templatePath);
    for (const Entry &e : originals) wanted[e.Original] = &e;
    for (const std::string &poPath : poPaths) {
        std::map<std::string, bool> seen;
        for (const Entry &e : ReadPo(poPath)) {
            seen[e.Original] = true;
            if (!wanted.contains(e.Original))
                Fail(e.Where, Quoted(e.Original) + " is no longer a text of the game");
            else if (e.Fuzzy)
                Fail(e.Where, Quoted(e.Original) + " is marked fuzzy");
            else if (e.Translation.empty())
                Fail(e.Where, Quoted(e.Original) + " has no translation");
        }
        for (const Entry &e : originals)
            if (!seen.contains(e.Original))
                Fail(poPath, Quoted(e.Original) + " (" + e.Places.front() + ") is missing");
    }
    if (ErrorCount > 0) {
        std::cerr << "textc: " << ErrorCount << " error(s)\n";
        return 1;
    }
    return 0;
}

constexpr char TemplateHeader[] =
    "# The texts of the game, the template for its translations.\n"
    "# \"#. room: N\": the text has N columns on the screen; otherwise as many as\n"
    "# the original takes.\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: zoltari 1.00\\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n";

int Usage() {
    std::cerr << "usage: textc template -o OUT.pot [--root DIR] SOURCE...\n"
                 "       textc tables -o OUT.h [--codes CODES.h] TEMPLATE.pot PO...\n"
                 "       textc check TEMPLATE.pot PO...\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string command = args[0];
    args.erase(args.begin());
    std::string outPath, root, codesPath;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            outPath = args[++i];
        else if (args[i] == "--codes" && i + 1 < args.size())
            codesPath = args[++i];
        else if (args[i] == "--root" && i + 1 < args.size())
            root = args[++i];
        else
            files.push_back(args[i]);
    }
    if (command == "template" && !outPath.empty()) {
        std::vector<Entry> entries;
        for (const std::string &file : files) {
            const std::string shown = root.empty() ? file : std::filesystem::relative(file, root).string();
            Extract(file, shown, entries);
        }
        return converter::Finish("textc", ErrorCount, outPath, PoText(TemplateHeader, entries));
    }
    if (command == "tables" && !outPath.empty() && !files.empty()) {
        const std::vector<std::string> poPaths(files.begin() + 1, files.end());
        const int status = Tables(outPath, files[0], poPaths);
        if (status != 0 || codesPath.empty()) return status;
        return converter::Finish("textc", ErrorCount, codesPath, CodesText(poPaths));
    }
    if (command == "check" && files.size() >= 2) return Check(files[0], {files.begin() + 1, files.end()});
    return Usage();
}
