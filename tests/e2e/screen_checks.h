// Checks on the screen as the terminal shows it, and the commands run beside a session, shared by
// the end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/pty/pty_harness.h"

namespace e2e {

inline int Columns(std::string_view utf8) {
    int n = 0;
    for (char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return n;
}

// The score screen and the lines left on the terminal are centred on column 41.
inline int Centred(std::string_view text) { return 41 - Columns(text) / 2; }

inline std::string Pad(int col, std::string_view text) {
    return std::string(static_cast<std::size_t>(col), ' ') + std::string(text);
}

// Row `row` reads `text` from column `col`, and nothing else.
inline testing::AssertionResult RowIs(const pty::Screen &sc, int row, int col, std::string_view text) {
    const std::string seen = pty::RowTrimmed(sc, row);
    if (seen == (text.empty() ? "" : Pad(col, text))) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "row " << row << ": expected \"" << text << "\" from column " << col
                                       << ", saw \"" << seen << "\"";
}

// Every cell of the span has background `bg`, every visible glyph foreground `fg` (-1: either may be any).
inline testing::AssertionResult ColoursAre(const pty::Screen &sc, int row, int col, int width, int fg,
                                           int bg) {
    for (int c = col; c < col + width; ++c) {
        const pty::Cell &cl = pty::CellAt(sc, row, c);
        const bool fgWrong = fg >= 0 && cl.Glyph != " " && pty::PcFg(cl) != fg;
        if (fgWrong || (bg >= 0 && pty::PcBg(cl) != bg))
            return testing::AssertionFailure()
                   << "row " << row << " column " << c << " '" << cl.Glyph << "' is "
                   << pty::VgaName(pty::PcFg(cl)) << " on " << pty::VgaName(pty::PcBg(cl)) << ", expected "
                   << (fg >= 0 ? pty::VgaName(fg) : "any") << " on " << (bg >= 0 ? pty::VgaName(bg) : "any");
    }
    return testing::AssertionSuccess();
}

// A message line: one of the seven dark colours, chosen at random, on black.
inline testing::AssertionResult MessageColour(const pty::Screen &sc, int row, std::string_view text) {
    const int fg = pty::PcFg(pty::CellAt(sc, row, 0));
    if (fg < pty::Blue || fg > pty::LightGrey)
        return testing::AssertionFailure()
               << "row " << row << " is " << pty::VgaName(fg) << ", expected blue..light grey";
    return ColoursAre(sc, row, 0, Columns(text), fg, pty::Black);
}

// A game in a pseudo-terminal with a fresh working directory of its own; on failure the screen
// (and the alternate screen as the game last left it) is printed.
class SessionTest : public testing::Test {
  protected:
    pty::Session Tty;
    std::filesystem::path Dir;

    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zoltari-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        Dir = tmpl;
    }

    void TearDown() override {
        if (HasFailure() && Tty.Vt) {
            std::cerr << "The screen at the end:\n" << pty::Dump(pty::ScreenOf(Tty));
            if (Tty.AltScreenExits > 0)
                std::cerr << "The alternate screen as last left:\n" << pty::Dump(Tty.LastAltScreen);
        }
        pty::Close(Tty);
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
};

// A file's bytes; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct CommandRun {
    int Status = -1; // the exit status, 128 + N for a signal
    std::string Out, Err;
};

inline int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// `command` run by the shell with its standard output read whole (Err stays empty: add 2>&1 for it).
inline CommandRun Output(const std::string &command) {
    CommandRun run;
    std::FILE *p = popen(command.c_str(), "r");
    if (p == nullptr) return run;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) run.Out += buf;
    run.Status = StatusOf(pclose(p));
    return run;
}

// `command` run by the shell, its standard output and error kept apart in files under `dir`.
inline CommandRun RunCommand(const std::string &command, const std::filesystem::path &dir) {
    const std::filesystem::path out = dir / "out", err = dir / "err";
    const int raw = std::system((command + " > '" + out.string() + "' 2> '" + err.string() + "'").c_str());
    return {StatusOf(raw), ReadFile(out), ReadFile(err)};
}

} // namespace e2e
