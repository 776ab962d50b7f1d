// zoltari_screenshot: runs a program in an 80 x 25 pseudo-terminal, types keys, and writes the
// screen's cells as an HTML page that a headless browser turns into a picture (tools/screenshot.sh).
//
//   zoltari_screenshot --out FILE.html [--keys "Space 1 wait:0.5 Esc"] [--wait-for TEXT]
//                      [--timeout SECONDS] -- COMMAND [ARG ...]
//
// The cells come from libvterm, not from a terminal multiplexer's capture, so every cell keeps its
// own colours, trailing blanks included. Palette colours within a shade of one of the 16 PC colours
// show as the VGA colour, other ones as xterm shows them, direct colours as they are. Block elements
// (the art's half blocks and shades) are painted as exact rectangles, so that neighbouring cells
// join up whatever the font. Prints the page's size in pixels, WIDTHxHEIGHT, on success.
#include "tools/pty/pty_harness.h"

#include "platform/common/pc_colours.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pty::Millis;

constexpr int Cols = 80;
constexpr int Rows = 25;
constexpr int CellWidth = 10; // pixels; even, so that half and quarter blocks fall on whole pixels
constexpr int CellHeight = 20;
// DejaVu Sans Mono advances 1233/2048 em: this size makes one glyph exactly one cell wide.
constexpr double FontSize = CellWidth * 2048.0 / 1233.0;

// How long the program may stay silent before its screen counts as drawn, and how long a key
// may keep it busy at most (a story being typed out never goes silent).
constexpr Millis Quiet = 250ms;
constexpr Millis KeyLimit = 3s;

struct Args {
    std::string Out;
    std::string Keys;
    std::string WaitFor;
    Millis Timeout = 10s;
    std::vector<std::string> Command;
};

int Usage(const std::string &why) {
    std::cerr
        << "zoltari_screenshot: " << why << "\n"
        << "usage: zoltari_screenshot --out FILE.html [--keys \"Space 1 wait:0.5 Esc\"] [--wait-for TEXT]\n"
        << "                          [--timeout SECONDS] -- COMMAND [ARG ...]\n";
    return 2;
}

std::optional<Millis> ParseSeconds(const std::string &text) {
    char *end = nullptr;
    const double s = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(s) || s < 0 || s > 3600) return std::nullopt;
    return Millis(static_cast<long long>(std::llround(s * 1000)));
}

// Returns an error message, empty when the arguments are usable.
std::string ParseArgs(int argc, char **argv, Args &a) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return std::string(arg) + " needs a value";
        const std::string value = argv[++i];
        if (arg == "--out") {
            a.Out = value;
        } else if (arg == "--keys") {
            a.Keys = value;
        } else if (arg == "--wait-for") {
            a.WaitFor = value;
        } else if (arg == "--timeout") {
            const auto t = ParseSeconds(value);
            if (!t) return "--timeout takes seconds, not \"" + value + "\"";
            a.Timeout = *t;
        } else {
            return "unknown option " + std::string(arg);
        }
    }
    for (; i < argc; ++i) a.Command.emplace_back(argv[i]);
    if (a.Out.empty()) return "--out is missing";
    if (a.Command.empty()) return "no command after --";
    return {};
}

// One word of --keys: text to type, a named key, or a pause.
struct Step {
    enum Kind { Type, Press, Pause } What = Type;
    std::string Text;
    pty::Key Key = pty::Key::Esc;
    Millis Wait{0};
};

const std::map<std::string_view, pty::Key> KeyNames = {
    {"Esc", pty::Key::Esc},
    {"Escape", pty::Key::Esc},
    {"Enter", pty::Key::Enter},
    {"Tab", pty::Key::Tab},
    {"Backspace", pty::Key::Backspace},
    {"Up", pty::Key::Up},
    {"Down", pty::Key::Down},
    {"Left", pty::Key::Left},
    {"Right", pty::Key::Right},
    {"Insert", pty::Key::Insert},
    {"Delete", pty::Key::Delete},
    {"Home", pty::Key::Home},
    {"End", pty::Key::End},
    {"PageUp", pty::Key::PageUp},
    {"PageDown", pty::Key::PageDown},
    {"F1", pty::Key::F1},
    {"F2", pty::Key::F2},
    {"F3", pty::Key::F3},
    {"F4", pty::Key::F4},
    {"F5", pty::Key::F5},
    {"F6", pty::Key::F6},
    {"F7", pty::Key::F7},
    {"F8", pty::Key::F8},
    {"F9", pty::Key::F9},
    {"F10", pty::Key::F10},
    {"F11", pty::Key::F11},
    {"F12", pty::Key::F12},
};

int CodePoints(std::string_view utf8) {
    int n = 0;
    for (char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return n;
}

std::string ParseKeys(const std::string &keys, std::vector<Step> &steps) {
    std::istringstream words(keys);
    for (std::string w; words >> w;) {
        Step st;
        if (w == "Space") {
            st.Text = " ";
        } else if (w.starts_with("wait:")) {
            const auto t = ParseSeconds(w.substr(5));
            if (!t) return "bad pause \"" + w + "\" (wait:SECONDS)";
            st.What = Step::Pause;
            st.Wait = *t;
        } else if (const auto named = KeyNames.find(w); named != KeyNames.end()) {
            st.What = Step::Press;
            st.Key = named->second;
        } else if (CodePoints(w) == 1) {
            st.Text = w;
        } else {
            return "unknown key \"" + w + "\" (Space, Esc, Enter, ..., one character or wait:SECONDS)";
        }
        steps.push_back(st);
    }
    return {};
}

void PumpFor(pty::Session &s, Millis span) {
    const auto deadline = pty::Clock::now() + span;
    for (auto now = pty::Clock::now(); !s.ChildGone && now < deadline; now = pty::Clock::now())
        pty::Pump(s, std::chrono::ceil<Millis>(deadline - now));
}

// Reads output until the program has been silent for Quiet, or `limit` has passed.
void Settle(pty::Session &s, Millis limit) {
    const auto deadline = pty::Clock::now() + limit;
    for (auto now = pty::Clock::now(); !s.ChildGone && now < deadline; now = pty::Clock::now()) {
        const Millis left = std::chrono::ceil<Millis>(deadline - now);
        if (pty::Pump(s, std::min(Quiet, left)) == 0) break;
    }
}

// What the player last saw: a program that has shown its screen and already left it behind
// counts by the screen it left.
pty::Screen Shown(const pty::Session &s) {
    if (s.ChildGone && !s.AltScreen && s.AltScreenExits > 0) return s.LastAltScreen;
    return pty::ScreenOf(s);
}

// ---- The page ----

struct Colours {
    pty::Rgb Fg, Bg;
    bool operator<(const Colours &o) const {
        const auto key = [](const Colours &c) {
            return std::array<int, 6>{c.Fg.R, c.Fg.G, c.Fg.B, c.Bg.R, c.Bg.G, c.Bg.B};
        };
        return key(*this) < key(o);
    }
};

// An indexed colour as an xterm-256color terminal shows it (libvterm's own cube differs), and
// the 16 basic ones in the VGA palette.
pty::Rgb Xterm(int index) {
    constexpr std::array<int, 6> level{0, 95, 135, 175, 215, 255};
    const auto u8 = [](int v) { return static_cast<std::uint8_t>(v); };
    if (index < 16) return pty::VgaRgb(pccolour::PcOfAnsi(index) + (index & 8));
    if (index < 232) {
        const int i = index - 16;
        return {u8(level[static_cast<std::size_t>(i / 36)]), u8(level[static_cast<std::size_t>(i / 6 % 6)]),
                u8(level[static_cast<std::size_t>(i % 6)])};
    }
    const int grey = 8 + 10 * (index - 232);
    return {u8(grey), u8(grey), u8(grey)};
}

// A colour from the palette that lies within a shade of a PC colour is that colour: a program
// on a 256-colour terminal picks the cube's nearest stand-ins, up to 10 off per channel.
pty::Rgb Palette(int index) {
    const pty::Rgb c = Xterm(index);
    const pty::Rgb v = pty::VgaRgb(pty::NearestVga(c));
    const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
    return near(c.R, v.R) && near(c.G, v.G) && near(c.B, v.B) ? v : c;
}

// Direct colours show as they are, the defaults as the harness set them (VGA light grey on
// black). Bold lifts a basic colour to its bright half, as on a terminal of eight colours;
// reverse swaps the two.
Colours ColoursOf(const pty::Cell &c) {
    pty::Rgb fg = c.Fg;
    if (c.FgIndex >= 0)
        fg = Palette(c.Bold && c.FgIndex < 8 ? c.FgIndex + 8 : c.FgIndex);
    else if (c.FgDefault && c.Bold && pty::NearestVga(fg) < 8)
        fg = pty::VgaRgb(pty::NearestVga(fg) + 8);
    Colours out{fg, c.BgIndex >= 0 ? Palette(c.BgIndex) : c.Bg};
    if (c.Reverse) std::swap(out.Fg, out.Bg);
    return out;
}

std::string Hex(pty::Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.R, c.G, c.B);
    return buf;
}

// Block elements U+2580..U+259F as foreground rectangles in eighths of the cell (x0, y0, x1, y1);
// the three shades are dither patterns instead.
struct Rect {
    int X0, Y0, X1, Y1;
};
struct Block {
    char32_t Code;
    std::vector<Rect> Rects;
};
constexpr Rect UpperLeft{0, 0, 4, 4}, UpperRight{4, 0, 8, 4}, LowerLeft{0, 4, 4, 8}, LowerRight{4, 4, 8, 8};
const std::vector<Block> Blocks = {
    {0x2580, {{0, 0, 8, 4}}},
    {0x2581, {{0, 7, 8, 8}}},
    {0x2582, {{0, 6, 8, 8}}},
    {0x2583, {{0, 5, 8, 8}}},
    {0x2584, {{0, 4, 8, 8}}},
    {0x2585, {{0, 3, 8, 8}}},
    {0x2586, {{0, 2, 8, 8}}},
    {0x2587, {{0, 1, 8, 8}}},
    {0x2588, {{0, 0, 8, 8}}},
    {0x2589, {{0, 0, 7, 8}}},
    {0x258A, {{0, 0, 6, 8}}},
    {0x258B, {{0, 0, 5, 8}}},
    {0x258C, {{0, 0, 4, 8}}},
    {0x258D, {{0, 0, 3, 8}}},
    {0x258E, {{0, 0, 2, 8}}},
    {0x258F, {{0, 0, 1, 8}}},
    {0x2590, {{4, 0, 8, 8}}},
    {0x2594, {{0, 0, 8, 1}}},
    {0x2595, {{7, 0, 8, 8}}},
    {0x2596, {LowerLeft}},
    {0x2597, {LowerRight}},
    {0x2598, {UpperLeft}},
    {0x2599, {UpperLeft, LowerLeft, LowerRight}},
    {0x259A, {UpperLeft, LowerRight}},
    {0x259B, {UpperLeft, UpperRight, LowerLeft}},
    {0x259C, {UpperLeft, UpperRight, LowerRight}},
    {0x259D, {UpperRight}},
    {0x259E, {UpperRight, LowerLeft}},
    {0x259F, {UpperRight, LowerLeft, LowerRight}},
};

std::string Px(double v) {
    std::ostringstream o;
    o << v << "px";
    return o.str();
}

// The CSS of class kXXXX, painted with the cell's --f and --b.
std::string BlockRule(const Block &b) {
    std::string layers;
    for (const Rect &r : b.Rects) {
        if (!layers.empty()) layers += ',';
        layers += "linear-gradient(var(--f),var(--f)) " + Px(r.X0 * CellWidth / 8.0) + ' ' +
                  Px(r.Y0 * CellHeight / 8.0) + '/' + Px((r.X1 - r.X0) * CellWidth / 8.0) + ' ' +
                  Px((r.Y1 - r.Y0) * CellHeight / 8.0) + " no-repeat";
    }
    char name[16];
    std::snprintf(name, sizeof name, ".k%04X", static_cast<unsigned>(b.Code));
    return std::string(name) + "{background:" + layers + ",var(--b)}";
}

// Light, medium and dark shade: one, two or three dots of every 2 x 2 pixels.
constexpr const char *ShadeRules =
    ".k2591{background:conic-gradient(from 90deg at 1px 1px,var(--b) 75%,var(--f) 0)"
    " 0 0/2px 2px}"
    ".k2592{background:repeating-conic-gradient(var(--f) 0 25%,var(--b) 0 50%)"
    " 0 0/2px 2px}"
    ".k2593{background:conic-gradient(from 90deg at 1px 1px,var(--f) 75%,var(--b) 0)"
    " 0 0/2px 2px}";

std::uint32_t FirstCodePoint(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i]));
    };
    const std::uint32_t lead = b(0);
    if (lead < 0x80) return lead;
    if (lead >= 0xE0 && lead < 0xF0 && utf8.size() >= 3)
        return ((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return 0xFFFD; // no block element lies outside the three-byte range
}

bool IsPainted(std::uint32_t cp) { return cp >= 0x2580 && cp <= 0x259F; }

std::string Escaped(std::string_view glyph) {
    std::string out;
    for (char ch : glyph) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// One element per cell on a grid of whole pixels: rows cannot leave gaps, columns cannot drift.
std::string Page(const pty::Screen &sc) {
    std::map<Colours, int> classes;
    std::string cells;
    for (int r = 0; r < sc.Rows; ++r) {
        for (int c = 0; c < sc.Cols; ++c) {
            const pty::Cell &cl = pty::CellAt(sc, r, c);
            const int n = classes.emplace(ColoursOf(cl), static_cast<int>(classes.size())).first->second;
            const std::uint32_t cp = FirstCodePoint(cl.Glyph);
            cells += "<i class=\"c";
            cells += std::to_string(n);
            if (IsPainted(cp)) {
                char name[16];
                std::snprintf(name, sizeof name, " k%04X", static_cast<unsigned>(cp));
                cells += name;
            }
            cells += '"';
            if (cl.Width > 1 && c + 1 < sc.Cols) cells += " style=\"grid-column:span 2\"";
            cells += '>';
            if (cl.Glyph != " ") cells += Escaped(cl.Glyph);
            cells += "</i>";
            if (cl.Width > 1) ++c; // its right half
        }
        cells += '\n';
    }

    std::ostringstream css;
    css << "html,body{margin:0;background:#000;overflow:hidden}"
        << "#s{display:grid;grid-template-columns:repeat(" << sc.Cols << ',' << CellWidth << "px);"
        << "grid-auto-rows:" << CellHeight << "px;width:" << sc.Cols * CellWidth << "px;"
        << "font-family:\"DejaVu Sans Mono\",monospace;font-size:" << FontSize << "px;"
        << "line-height:" << CellHeight
        << "px;white-space:pre;font-kerning:none}"
        // Kept below the specificity of one class, so that the block rules win.
        << "i{font-style:normal;text-align:center;color:var(--f);background:var(--b)}"
        // Painted cells keep their character for copying, drawn invisibly.
        << "i[class*=\" k\"]{color:transparent}";
    for (const Block &b : Blocks) css << BlockRule(b);
    css << ShadeRules;
    for (const auto &[colours, n] : classes)
        css << ".c" << n << "{--f:" << Hex(colours.Fg) << ";--b:" << Hex(colours.Bg) << '}';

    return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>screen</title><style>" + css.str() +
           "</style></head><body><div id=\"s\">\n" + cells + "</div></body></html>\n";
}

} // namespace

int main(int argc, char **argv) {
    Args a;
    if (const std::string err = ParseArgs(argc, argv, a); !err.empty()) return Usage(err);
    std::vector<Step> steps;
    if (const std::string err = ParseKeys(a.Keys, steps); !err.empty()) return Usage(err);

    pty::Options o;
    o.Argv = a.Command;
    o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8"};
    for (const char *name : {"HOME", "ESCDELAY"})
        if (const char *v = std::getenv(name)) o.Env.push_back(std::string(name) + '=' + v);
    o.Cols = Cols;
    o.Rows = Rows;

    pty::Session s;
    std::string error;
    if (!pty::Start(s, o, error)) {
        std::cerr << "zoltari_screenshot: " << error << '\n';
        return 1;
    }
    // Keys typed before the program has drawn anything could reach it before it reads the keyboard.
    pty::WaitUntil(
        s, [&] { return pty::BytesWritten(s) > 0; }, a.Timeout);
    Settle(s, KeyLimit);
    for (const Step &st : steps) {
        if (st.What == Step::Pause) {
            PumpFor(s, st.Wait);
            continue;
        }
        if (st.What == Step::Press)
            pty::Press(s, st.Key);
        else
            pty::Type(s, st.Text);
        Settle(s, KeyLimit);
    }

    if (!a.WaitFor.empty()) {
        const bool seen = pty::WaitUntil(
            s, [&] { return pty::Contains(Shown(s), a.WaitFor); }, a.Timeout);
        if (!seen) {
            std::cerr << "zoltari_screenshot: \"" << a.WaitFor << "\" did not show within "
                      << static_cast<double>(a.Timeout.count()) / 1000 << " s; the screen:\n"
                      << pty::Dump(Shown(s));
            if (s.ChildGone) std::cerr << "the program " << pty::Describe(pty::WaitExit(s, 0ms)) << '\n';
            pty::Close(s);
            return 1;
        }
        Settle(s, KeyLimit);
    }
    const pty::Screen sc = Shown(s);
    // 126 and 127 are what the harness (and a shell) exit with when the program cannot be run:
    // its message on the screen is no screenshot.
    const pty::ExitStatus end = s.ChildGone ? pty::WaitExit(s, 0ms) : pty::ExitStatus{};
    pty::Close(s);
    if (end.How == pty::Ended::Exited && (end.Code == 126 || end.Code == 127)) {
        std::cerr << "zoltari_screenshot: cannot run " << a.Command[0] << " (" << pty::Describe(end) << ")\n";
        return 1;
    }

    std::ofstream out(a.Out, std::ios::binary);
    out << Page(sc);
    out.close();
    if (!out) {
        std::cerr << "zoltari_screenshot: cannot write " << a.Out << '\n';
        return 1;
    }
    std::cout << sc.Cols * CellWidth << 'x' << sc.Rows * CellHeight << '\n';
    return 0;
}
