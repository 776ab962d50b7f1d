// Checks on the screen as the terminal shows it, shared by the end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/pty/pty_harness.h"

namespace e2e {

inline int columns(std::string_view utf8) {
    int n = 0;
    for (char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return n;
}

// The score screen and the lines left on the terminal are centred on column 41.
inline int centred(std::string_view text) { return 41 - columns(text) / 2; }

inline std::string pad(int col, std::string_view text) {
    return std::string(static_cast<std::size_t>(col), ' ') + std::string(text);
}

// Row `row` reads `text` from column `col`, and nothing else.
inline testing::AssertionResult row_is(const pty::Screen &sc, int row, int col, std::string_view text) {
    const std::string seen = pty::row_trimmed(sc, row);
    if (seen == (text.empty() ? "" : pad(col, text))) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "row " << row << ": expected \"" << text << "\" from column " << col
                                       << ", saw \"" << seen << "\"";
}

// Every cell of the span has background `bg`, every visible glyph foreground `fg` (-1: either may be any).
inline testing::AssertionResult colours_are(const pty::Screen &sc, int row, int col, int width, int fg,
                                            int bg) {
    for (int c = col; c < col + width; ++c) {
        const pty::Cell &cl = pty::cell(sc, row, c);
        const bool fg_wrong = fg >= 0 && cl.glyph != " " && pty::pc_fg(cl) != fg;
        if (fg_wrong || (bg >= 0 && pty::pc_bg(cl) != bg))
            return testing::AssertionFailure()
                   << "row " << row << " column " << c << " '" << cl.glyph << "' is "
                   << pty::vga_name(pty::pc_fg(cl)) << " on " << pty::vga_name(pty::pc_bg(cl))
                   << ", expected " << (fg >= 0 ? pty::vga_name(fg) : "any") << " on "
                   << (bg >= 0 ? pty::vga_name(bg) : "any");
    }
    return testing::AssertionSuccess();
}

// A message line: one of the seven dark colours, chosen at random, on black.
inline testing::AssertionResult message_colour(const pty::Screen &sc, int row, std::string_view text) {
    const int fg = pty::pc_fg(pty::cell(sc, row, 0));
    if (fg < pty::Blue || fg > pty::LightGrey)
        return testing::AssertionFailure()
               << "row " << row << " is " << pty::vga_name(fg) << ", expected blue..light grey";
    return colours_are(sc, row, 0, columns(text), fg, pty::Black);
}

// A game in a pseudo-terminal with a fresh working directory of its own; on failure the screen
// (and the alternate screen as the game last left it) is printed.
class SessionTest : public testing::Test {
  protected:
    pty::Session s;
    std::filesystem::path dir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zoltari-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }

    void TearDown() override {
        if (HasFailure() && s.vt) {
            std::cerr << "The screen at the end:\n" << pty::dump(pty::screen(s));
            if (s.altscreen_exits > 0)
                std::cerr << "The alternate screen as last left:\n" << pty::dump(s.last_altscreen);
        }
        pty::close(s);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace e2e
