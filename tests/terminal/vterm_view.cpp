/*
 * Replays terminal output through libvterm and checks the screen it produces against the cells
 * that were meant to be drawn. Bytes go in through Feed, during which libvterm calls back with
 * property changes and scrolled-off lines, and the picture is read back cell by cell as Seen
 * values. Expected makes the same kind of value from a game cell and the renderer's setup, so
 * Mismatch can compare the two and describe the first difference.
 */
#include "tests/terminal/vterm_view.h"

#include <vterm.h>

#include "platform/terminal/frame.h"
#include "platform/utf8.h"

namespace vtest {
namespace {

// user is the Terminal registered in the constructor. Returning 1 accepts the property; on 0
// libvterm would not store the new value.
int OnSetTermProp(VTermProp prop, VTermValue *val, void *user) {
    auto &t = *static_cast<Terminal *>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t.CursorVisible = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORBLINK) t.CursorBlink = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) t.CursorShape = val->number;
    if (prop == VTERM_PROP_ALTSCREEN) t.AltScreen = val->boolean != 0;
    return 1;
}

// Zero ends a cell's characters, and 0xFFFFFFFF marks the right half of a wide one. Both an erased
// cell and such a half thus read as a space.
std::string TextOf(const VTermScreenCell &cell) {
    std::string text;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0 && cell.chars[i] != 0xFFFFFFFFu; ++i)
        utf8::Append(text, cell.chars[i]);
    return text.empty() ? " " : text;
}

int OnPushLine(int cols, const VTermScreenCell *cells, void *user) {
    std::string line;
    for (int c = 0; c < cols; ++c) line += TextOf(cells[c]);
    static_cast<Terminal *>(user)->ScrolledOff.push_back(line);
    return 1;
}

// Filled by position, so the order must stay libvterm's: settermprop is fourth, sb_pushline
// seventh.
const VTermScreenCallbacks Callbacks = {nullptr, nullptr, nullptr,    OnSetTermProp,
                                        nullptr, nullptr, OnPushLine, nullptr};

// -1 is the terminal's default colour. It is tested first because a default colour also carries an
// indexed or RGB value.
int IndexOf(const VTermColor &c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2; // -2: a direct colour, never sent
}

} // namespace

Terminal::Terminal(int rows, int cols) : Rows(rows), Cols(cols), Vt(vterm_new(rows, cols)) {
    vterm_set_utf8(Vt, 1);
    Screen = vterm_obtain_screen(Vt);
    vterm_screen_enable_altscreen(Screen, 1);
    // Set before the reset, so that the cursor properties the reset announces reach this object.
    // libvterm keeps the pointer, so the Terminal must stay at its address.
    vterm_screen_set_callbacks(Screen, &Callbacks, this);
    vterm_screen_reset(Screen, 1);
}

// Screen belongs to Vt and goes with it.
Terminal::~Terminal() { vterm_free(Vt); }

// The parser keeps its state between calls, so a sequence may be split over several.
void Terminal::Feed(std::string_view bytes) { vterm_input_write(Vt, bytes.data(), bytes.size()); }

void Terminal::Resize(int rows, int cols) {
    vterm_set_size(Vt, rows, cols);
    Rows = rows;
    Cols = cols;
}

// The position must lie on the screen, as cell is filled only then.
Seen Terminal::At(int row, int col) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(Screen, VTermPos{row, col}, &cell);
    Seen s;
    s.Glyph = TextOf(cell);
    s.Fg = IndexOf(cell.fg, true);
    s.Bg = IndexOf(cell.bg, false);
    s.Bold = cell.attrs.bold != 0;
    s.Blink = cell.attrs.blink != 0;
    s.Reverse = cell.attrs.reverse != 0;
    return s;
}

std::string Terminal::RowText(int row) const {
    std::string text;
    for (int c = 0; c < Cols; ++c) text += At(row, c).Glyph;
    return text;
}

int Terminal::CursorRow() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
    return pos.row;
}

int Terminal::CursorCol() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
    return pos.col;
}

Seen Expected(const terminal::Renderer &r, Cell cell) {
    using namespace terminal;
    CellStyle style = StyleOf(r.Setup.Colours, CellAttr(cell));
    const Capabilities &c = r.Setup.Caps;
    Seen s;
    s.Glyph.clear();
    utf8::Append(s.Glyph, r.Setup.Options.Glyphs[CellChar(cell)]);
    s.Fg = style.Fg;
    s.Bg = style.Bg;
    // An attribute is expected only if the terminal has a capability string to turn it on.
    s.Bold = (style.Attrs & StyleBold) != 0 && !c.bold.empty();
    s.Blink = (style.Attrs & StyleBlink) != 0 && !c.blink.empty();
    s.Reverse = (style.Attrs & StyleReverse) != 0 && !c.rev.empty();
    return s;
}

bool Alike(const Seen &seen, const Seen &want) {
    if (seen.Glyph != want.Glyph) return false;
    // A space shows only its background, so wanting fg 7 bg 1 accepts fg -1 bg 1. Under reverse
    // the foreground is what shows, hence the full comparison.
    if (want.Glyph == " " && !want.Reverse) return !seen.Reverse && seen.Bg == want.Bg;
    return seen.Fg == want.Fg && seen.Bg == want.Bg && seen.Bold == want.Bold && seen.Blink == want.Blink &&
           seen.Reverse == want.Reverse;
}

std::string Describe(const Seen &s) {
    return "'" + s.Glyph + "' fg " + std::to_string(s.Fg) + " bg " + std::to_string(s.Bg) +
           (s.Bold ? " bold" : "") + (s.Blink ? " blink" : "") + (s.Reverse ? " reverse" : "");
}

// Returns an empty string when all rows from first to last match; a negative last means the bottom
// row.
std::string Mismatch(const Terminal &vt, const terminal::Renderer &r,
                     std::span<const Cell, ScreenCells> screen, int first, int last) {
    int top = terminal::FrameTop(r), left = terminal::FrameLeft(r);
    if (last < 0) last = vt.Rows - 1;
    for (int row = first; row <= last; ++row)
        for (int col = 0; col < vt.Cols; ++col) {
            int fr = row - top, fc = col - left;
            // Cells around the frame must look like a default Seen. The test also keeps negative
            // offsets out of the index.
            bool inside = fr >= 0 && fr < MaxScreenRows && fc >= 0 && fc < MaxScreenCols;
            Seen want =
                inside ? Expected(r, screen[static_cast<std::size_t>(fr * MaxScreenCols + fc)]) : Seen{};
            Seen seen = vt.At(row, col);
            if (!Alike(seen, want))
                return "at " + std::to_string(row) + "," + std::to_string(col) + ": shows " + Describe(seen) +
                       ", wanted " + Describe(want);
        }
    return {};
}

} // namespace vtest
