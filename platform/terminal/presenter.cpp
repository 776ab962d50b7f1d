#include "platform/terminal/presenter.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc_types.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/terminal_text.h"

namespace terminal {
namespace {

Palette Colours = Palette::Mono;

// The game's cells as last given.
std::array<Cell, ScreenCells> Shown{};

// The cells last copied into stdscr: a row that has not changed is not copied again (curses
// itself finds what changed on the terminal).
std::array<Cell, MaxScreenCols * MaxScreenRows> Copied{};
bool CopiedValid = false;

attr_t CursesAttrs(std::uint8_t attrs) {
    attr_t a = A_NORMAL;
    if ((attrs & StyleBold) != 0) a |= A_BOLD;
    if ((attrs & StyleBlink) != 0) a |= A_BLINK;
    if ((attrs & StyleReverse) != 0) a |= A_REVERSE;
    return a;
}

void CopyRow(int row, int top, int left) {
    std::array<cchar_t, MaxScreenCols> line{};
    for (int col = 0; col < MaxScreenCols; ++col) {
        Cell c = Shown[static_cast<std::size_t>(row * MaxScreenCols + col)];
        CellStyle s = StyleOf(Colours, CellAttr(c));
        wchar_t glyph[2] = {GlyphOf(CellChar(c)), L'\0'};
        setcchar(&line[static_cast<std::size_t>(col)], glyph, CursesAttrs(s.Attrs), s.Pair, nullptr);
    }
    mvwadd_wchnstr(stdscr, top + row, left, line.data(), MaxScreenCols);
}

void DrawScreen() {
    int top = (LINES - MaxScreenRows) / 2;
    int left = (COLS - MaxScreenCols) / 2;
    for (int row = 0; row < MaxScreenRows; ++row) {
        auto first = Shown.begin() + row * MaxScreenCols;
        auto copied = Copied.begin() + row * MaxScreenCols;
        if (CopiedValid && std::equal(first, first + MaxScreenCols, copied)) continue;
        CopyRow(row, top, left);
        std::copy(first, first + MaxScreenCols, copied);
    }
    CopiedValid = true;
}

// The words of `text` in lines of at most `width` columns (a longer word is cut).
std::vector<std::string> Wrap(const std::string &text, int width) {
    std::vector<std::string> wrapped;
    std::istringstream words(text);
    std::string word;
    auto w = static_cast<std::size_t>(std::max(width, 1));
    while (words >> word) {
        if (!wrapped.empty() && wrapped.back().size() + 1 + word.size() <= w)
            wrapped.back() += " " + word;
        else
            wrapped.push_back(word.substr(0, w));
    }
    return wrapped;
}

void DrawNotice() {
    std::vector<std::string> rows;
    for (const std::string &sentence :
         {"This game needs a terminal of at least " + std::to_string(MaxScreenCols) + " x " +
              std::to_string(MaxScreenRows) + " characters.",
          "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
          std::string("The game waits until it is larger."),
          std::string("Keys typed meanwhile are ignored.")})
        for (std::string &row : Wrap(sentence, COLS)) rows.push_back(std::move(row));
    werase(stdscr);
    int row = std::max(0, (LINES - static_cast<int>(rows.size())) / 2);
    for (const std::string &line : rows) {
        if (row >= LINES) break;
        mvwaddstr(stdscr, row++, std::max(0, (COLS - static_cast<int>(line.size())) / 2), line.c_str());
    }
    CopiedValid = false;
}

std::string ColourSgr(const char *cap, short colour) {
    std::string s = Capability(cap);
    return s.empty() ? s : std::string(tiparm(s.c_str(), static_cast<int>(colour)));
}

// A cell that shows nothing on a black background: trimmed at the end of a reprinted row.
bool Blank(Cell c) {
    std::uint8_t ch = CellChar(c);
    return (ch == 0x00 || ch == 0x20 || ch == 0xFF) && (CellAttr(c) & 0xF0) == 0;
}

} // namespace

std::string Capability(const char *name) {
    char *s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<char *>(-1) ? std::string() : std::string(s);
}

void SetCells(const Cell *cells) { std::copy(cells, cells + ScreenCells, Shown.begin()); }

void StartPresenter() {
    if (has_colors()) start_color();
    Colours = ChoosePalette(has_colors(), COLORS, COLOR_PAIRS);
    if (Colours != Palette::Mono) {
        assume_default_colors(TerminalColour(Colours, 7), TerminalColour(Colours, 0));
        for (short pair = 1; pair < PairCount(Colours); ++pair) {
            PairColours c = ColoursOfPair(Colours, pair);
            init_pair(pair, c.Fg, c.Bg);
        }
    }
    InvalidateScreen();
}

bool TerminalFits() { return COLS >= MaxScreenCols && LINES >= MaxScreenRows; }

void InvalidateScreen() {
    werase(stdscr);
    clearok(curscr, TRUE);
    CopiedValid = false;
}

void Present() {
    if (TerminalFits())
        DrawScreen();
    else
        DrawNotice();
    wnoutrefresh(stdscr);
    doupdate();
}

void ShowFinalRows(int rows) {
    rows = std::clamp(rows, 0, MaxScreenRows);
    if (Capability("rmcup").empty()) {
        std::string cup = Capability("cup");
        if (!TerminalFits() || cup.empty()) return;
        std::fputs(tiparm(cup.c_str(), (LINES - MaxScreenRows) / 2 + rows, 0), stdout);
        std::fputs(Capability("ed").c_str(), stdout);
        return;
    }
    std::string sgr0 = Capability("sgr0");
    for (int row = 0; row < rows; ++row) {
        const Cell *cells = &Shown[static_cast<std::size_t>(row * MaxScreenCols)];
        int end = MaxScreenCols;
        while (end > 0 && Blank(cells[end - 1])) --end;
        std::string out;
        for (int col = 0; col < end; ++col) {
            CellStyle s = StyleOf(Colours, CellAttr(cells[col]));
            if (col == 0 || s != StyleOf(Colours, CellAttr(cells[col - 1]))) {
                out += sgr0;
                if ((s.Attrs & StyleBold) != 0) out += Capability("bold");
                if ((s.Attrs & StyleBlink) != 0) out += Capability("blink");
                if ((s.Attrs & StyleReverse) != 0) out += Capability("rev");
                if (Colours != Palette::Mono) {
                    PairColours c = ColoursOfPair(Colours, s.Pair);
                    out += ColourSgr("setaf", c.Fg);
                    out += ColourSgr("setab", c.Bg);
                }
            }
            AppendGlyph(out, CellChar(cells[col]));
        }
        if (end > 0) out += sgr0;
        out += '\n';
        std::fputs(out.c_str(), stdout);
    }
}

} // namespace terminal
