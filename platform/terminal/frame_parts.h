// What the renderer's files share: the cells compared, the pen and the cursor (frame_paint.cpp),
// the scroll (frame_scroll.cpp). Internal to the renderer; frame.h is its interface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/terminal/frame.h"

namespace terminal::frame_parts {

inline const Pen DefaultPen{};

inline std::size_t At(const FrontState &t, int row, int col) {
    return static_cast<std::size_t>(row * t.ViewCols + col);
}

// The kept part is the whole terminal: only then may erasing paint a colour, which would
// otherwise reach the blanks around it.
inline bool WholeView(const FrontState &t) { return t.ViewRows == t.Rows && t.ViewCols == t.Cols; }

// A space in no reverse video shows only its background.
inline bool Blank(const Shown &s) { return s.Glyph == U' ' && (s.Look.Attrs & StyleReverse) == 0; }

inline bool SameLook(const Shown &a, const Shown &b) {
    if (!a.Known || !b.Known || a.Glyph != b.Glyph) return false;
    if (Blank(a) && Blank(b)) return a.Look.Bg == b.Look.Bg;
    return a.Look == b.Look;
}

inline Shown BlankOf(short bg) { return {U' ', Pen{-1, bg, 0}, true}; }

// Where erasing may paint `bg`: anywhere on a bce terminal, elsewhere only the default, which
// every terminal erases to once the pen is back to it.
inline bool Erasable(const FrameSetup &s, const FrontState &t, short bg) {
    return bg < 0 || (s.Caps.bce && WholeView(t));
}

// The pen and the cursor (frame_paint.cpp).
Pen Wanted(const Pen &cur, bool known, const Shown &cell);
void ChangePen(const FrameSetup &s, Pen &cur, bool &known, const Pen &want, std::string &out);
void PenFor(const FrameSetup &s, FrontState &t, const Shown &cell, std::string &out);
void MoveTo(const FrameSetup &s, FrontState &t, int row, int col, bool forGlyph, const Shown *next,
            std::string &out);
void Paint(const FrameSetup &s, FrontState &t, const std::vector<Shown> &target, std::string &out);
void Clear(const FrameSetup &s, FrontState &t, short bg, std::string &out);

// Kept rows top .. bottom moved by `count` rows (up when positive).
struct Scroll {
    int Top = 0, Bottom = -1, Count = 0;
};

// The scroll (frame_scroll.cpp).
Scroll BestScroll(const FrameSetup &s, const FrontState &t, const std::vector<Shown> &target);
void DoScroll(const FrameSetup &s, FrontState &t, const Scroll &m, short bg, std::string &out);

} // namespace terminal::frame_parts
