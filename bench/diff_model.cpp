/*
 * Prices the output of an ideal presenter by adding up lengths; no escape sequence is ever
 * emitted. Paint walks the new screen in reading order and charges each cell it writes for an
 * address (CupBytes), a pen change (SgrBytes) and its glyph. ModelTerminal carries cursor and pen
 * from cell to cell, and through MinimalDiff from one update to the next, so updates must be
 * passed in the order they are shown.
 */
#include "bench/diff_model.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench {
namespace {

// The default flag wins over the index, and an index of 0 or more over the RGB value. Fields the
// chosen kind doesn't use stay zero, so the defaulted == never sees a stale index or RGB value.
Colour ColourOf(bool isDefault, int index, pty::Rgb rgb) {
    if (isDefault) return {};
    if (index >= 0) return {1, index, {}};
    return {2, 0, rgb};
}

// The SGR parameter that sets colour `c`; `base` is 30 for the foreground, 40 for the background.
std::string ColourParam(const Colour &c, int base) {
    if (c.Kind == 0) return std::to_string(base + 9);
    if (c.Kind == 1 && c.Index < 8) return std::to_string(base + c.Index);
    // Bright colours: index 12 as a background gives 40 + 60 + 4 = 104.
    if (c.Kind == 1 && c.Index < 16) return std::to_string(base + 60 + c.Index - 8);
    if (c.Kind == 1) return std::to_string(base + 8) + ";5;" + std::to_string(c.Index);
    return std::to_string(base + 8) + ";2;" + std::to_string(c.Value.R) + ";" + std::to_string(c.Value.G) +
           ";" + std::to_string(c.Value.B);
}

std::size_t SequenceBytes(const std::vector<std::string> &params) {
    std::size_t n = 3; // ESC [ and the final m
    for (const std::string &p : params) n += p.size();
    // No parameters means a bare ESC [ m; the separate case also keeps size() - 1 from wrapping
    // below zero.
    return params.empty() ? n : n + params.size() - 1;
}

// Holds for 0 to 999 only; larger numbers still count as three digits.
int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

} // namespace

Pen PenOf(const pty::Cell &c) {
    return {ColourOf(c.FgDefault, c.FgIndex, c.Fg), ColourOf(c.BgDefault, c.BgIndex, c.Bg), c.Bold, c.Blink,
            c.Reverse};
}

bool SameCell(const pty::Cell &a, const pty::Cell &b) {
    return a.Glyph == b.Glyph && a.Width == b.Width && PenOf(a) == PenOf(b);
}

std::size_t CupBytes(int row, int col) {
    std::size_t n = 3; // ESC [ and the final H
    if (row > 0) n += static_cast<std::size_t>(Digits(row + 1));
    if (col > 0) n += 1 + static_cast<std::size_t>(Digits(col + 1));
    return n;
}

std::size_t SgrBytes(const Pen &from, const Pen &to) {
    if (from == to) return 0;
    std::vector<std::string> change;
    if (from.Bold != to.Bold) change.push_back(to.Bold ? "1" : "22");
    if (from.Blink != to.Blink) change.push_back(to.Blink ? "5" : "25");
    if (from.Reverse != to.Reverse) change.push_back(to.Reverse ? "7" : "27");
    if (from.Fg != to.Fg) change.push_back(ColourParam(to.Fg, 30));
    if (from.Bg != to.Bg) change.push_back(ColourParam(to.Bg, 40));
    std::vector<std::string> reset;
    if (to.Bold) reset.push_back("1");
    if (to.Blink) reset.push_back("5");
    if (to.Reverse) reset.push_back("7");
    if (to.Fg.Kind != 0) reset.push_back(ColourParam(to.Fg, 30));
    if (to.Bg.Kind != 0) reset.push_back(ColourParam(to.Bg, 40));
    // The 0 has to come first, since it would clear anything set before it. From bold 248 on 19 to
    // plain red, 0;31 takes 7 bytes against 11 for 22;31;49.
    if (!reset.empty()) reset.insert(reset.begin(), "0");
    return std::min(SequenceBytes(change), SequenceBytes(reset));
}

namespace {

DiffCost Paint(const pty::Screen *before, const pty::Screen &after, ModelTerminal &term) {
    DiffCost cost;
    for (int r = 0; r < after.Rows; ++r) {
        for (int c = 0; c < after.Cols; ++c) {
            const pty::Cell &now = pty::CellAt(after, r, c);
            // Cells outside the old screen's size count as changed.
            if (before != nullptr && r < before->Rows && c < before->Cols &&
                SameCell(pty::CellAt(*before, r, c), now))
                continue;
            ++cost.Cells;
            cost.Row = r;
            cost.Col = c;
            if (r != term.Row || c != term.Col) {
                cost.Bytes += CupBytes(r, c);
                ++cost.Runs;
            }
            Pen wanted = PenOf(now);
            cost.Bytes += SgrBytes(term.Current, wanted);
            term.Current = wanted;
            cost.Bytes += now.Glyph.size();
            int width = now.Width > 1 ? now.Width : 1;
            // Skips the columns a wide glyph covers, so they are neither compared nor charged.
            c += width - 1;
            term.Row = r;
            term.Col = c + 1;
            if (term.Col >= after.Cols) {
                // Past the last column the next glyph lands on the next row's first cell; on
                // the last row it would scroll, so the cursor counts as lost.
                term.Col = 0;
                // Row -1 matches no cell, so the next write pays for an address.
                term.Row = r + 1 < after.Rows ? r + 1 : -1;
            }
        }
    }
    return cost;
}

} // namespace

DiffCost MinimalDiff(const pty::Screen &before, const pty::Screen &after, ModelTerminal &term) {
    return Paint(&before, after, term);
}

// Takes the terminal by value, so the caller's cursor and pen stay as they were.
DiffCost FullRepaint(const pty::Screen &after, ModelTerminal term) { return Paint(nullptr, after, term); }

} // namespace bench
