// zoltari.exe under Wine in a pseudo-terminal read by libvterm: Wine's console turns the pty's
// bytes into input records and draws the console's buffer back as terminal output, so the game
// is played as a player in a terminal would play it, through the console front end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// Wine's first start in a prefix takes seconds; the fixture made this one before the tests.
std::vector<std::string> WineEnv() {
    return {"TERM=xterm-256color",
            "LANG=C.UTF-8",
            "HOME=" + std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/tmp"),
            "WINEPREFIX=" ZOLTARI_WINEPREFIX,
            "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=",
            "DISPLAY="};
}

bool HaveWine() { return access(ZOLTARI_WINE, X_OK) == 0; }

class Wine : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (!HaveWine())
            GTEST_SKIP() << "wine is not installed (" ZOLTARI_WINE "); tools/deps.sh installs it";
    }

    void Launch(const std::string &exe, std::vector<std::string> args = {}, int cols = 80, int rows = 25) {
        pty::Options o;
        o.Argv = {ZOLTARI_WINE, exe};
        o.Argv.insert(o.Argv.end(), args.begin(), args.end());
        o.Env = WineEnv();
        o.Cwd = Dir.string();
        o.Cols = cols;
        o.Rows = rows;
        std::string error;
        ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
        Before = pty::Modes(Tty);
    }

    void LaunchGame(std::vector<std::string> args = {}) {
        Launch(ZOLTARI_EXE, std::move(args));
        ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 30s, 21)) << pty::Dump(pty::ScreenOf(Tty));
        ASSERT_TRUE(WaitRaw());
    }

    // Wine's console turns the terminal's echo off only once it reads its input, which may come
    // after the first screen: a key typed before that is echoed and shifts what Wine draws next.
    bool WaitRaw() {
        const auto deadline = pty::Clock::now() + 10s;
        while ((pty::Modes(Tty).c_lflag & ECHO) != 0) {
            if (pty::Clock::now() >= deadline) return false;
            pty::Pump(Tty, 20ms); // the modes change without output: look again soon
        }
        return true;
    }

    bool WaitRow(int row, std::string_view text, pty::Millis timeout = 10s) {
        return pty::WaitUntil(
            Tty, [&] { return pty::RowText(pty::ScreenOf(Tty), row).rfind(text, 0) == 0; }, timeout);
    }

    // The program has ended with `code` and left the pty's modes as they were before it.
    void ExpectEndedSane(int code) {
        const pty::ExitStatus st = pty::WaitExit(Tty, 15s);
        ASSERT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
        EXPECT_EQ(st.Code, code);
        EXPECT_EQ(pty::ModesDiff(Before, pty::Modes(Tty)), "");
    }

    termios Before{};
};

TEST_F(Wine, TheTitleTheMenuAndTheShopInTheirColours) {
    LaunchGame();
    pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(pty::Contains(sc, "(C) 1997 ZoLTaRi-CReW"));
    pty::Type(Tty, " ");
    // Wine draws the rows that changed in an order of its own: the menu's last row and the title
    // bar both.
    ASSERT_TRUE(pty::WaitUntil(
        Tty,
        [&] {
            const pty::Screen now = pty::ScreenOf(Tty);
            return pty::RowText(now, 15).rfind("[ESC] ∙∙∙ Lopeta peli", 0) == 0 &&
                   pty::RowText(now, 0).rfind(" ZoLTaRi", 0) == 0;
        },
        10s))
        << pty::Dump(pty::ScreenOf(Tty));
    sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(RowIs(sc, 0, 1, "ZoLTaRiNoMaGGaPuRaaNi -- wAREz SiMULAaTT0Ri - VERSIO 1.00"));
    EXPECT_TRUE(ColoursAre(sc, 0, 0, 80, pty::Black, pty::LightGrey));
    EXPECT_TRUE(ColoursAre(sc, 2, 0, 80, pty::White, pty::Blue));
    EXPECT_TRUE(RowIs(sc, 10, 0, "Päävalikko - Mitä teet nyt?"));
    EXPECT_TRUE(ColoursAre(sc, 10, 0, 27, pty::Cyan, pty::Black));
    EXPECT_TRUE(ColoursAre(sc, 11, 0, 25, pty::Red, pty::Black));

    pty::Type(Tty, "1");
    ASSERT_TRUE(WaitRow(17, " [ESC] Poistuu.")) << pty::Dump(pty::ScreenOf(Tty));
    sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(RowIs(sc, 10, 0, "Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!"));
    for (int slot = 1; slot <= 5; ++slot)
        EXPECT_NE(pty::RowText(sc, 11 + slot).find(" mk : "), std::string::npos)
            << pty::RowText(sc, 11 + slot);
    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(WaitRow(10, "Päävalikko - Mitä teet nyt?"));
}

// A ware's whole way, then Esc to the lamer ending, the score screen and the hall of fame.
TEST_F(Wine, AWholeGameToItsEndingAndTheHallOfFame) {
    LaunchGame({"--seed=7"});
    pty::Type(Tty, " ");
    ASSERT_TRUE(WaitRow(15, "[ESC] ∙∙∙ Lopeta peli"));
    pty::Type(Tty, "1");
    ASSERT_TRUE(WaitRow(17, " [ESC] Poistuu."));
    pty::Type(Tty, "1");
    ASSERT_TRUE(WaitRow(11, "[ 2 ] ∙∙∙ Kräkkää ohjelma")) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, "2");
    ASSERT_TRUE(WaitRow(8, "  Suojaus.: Ei suojattu", 20s)) << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, "3");
    ASSERT_TRUE(pty::WaitFor(Tty, " bugia löydetty ja poistettu ajassa ", 20s))
        << pty::Dump(pty::ScreenOf(Tty));
    pty::Type(Tty, "5");
    ASSERT_TRUE(pty::WaitFor(Tty, "Sait rahaa ", 20s)) << pty::Dump(pty::ScreenOf(Tty));

    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(pty::WaitFor(Tty, "dA enD.", 20s, 13)) << pty::Dump(pty::ScreenOf(Tty));
    const pty::Screen ending = pty::ScreenOf(Tty);
    EXPECT_EQ(pty::PcBg(pty::CellAt(ending, 13, pty::FindInRow(ending, 13, "dA enD."))), pty::Magenta);
    pty::Type(Tty, " ");
    ASSERT_TRUE(pty::WaitFor(Tty, "Yleinen arvosana :", 20s)) << pty::Dump(pty::ScreenOf(Tty));
    const std::regex place(R"(\d+\. sija \d+ pelistä; zoltari --scores näyttää parhaat)");
    ASSERT_TRUE(pty::WaitUntil(
        Tty,
        [&] {
            const pty::Screen sc = pty::ScreenOf(Tty);
            for (int row = 0; row < sc.Rows; ++row)
                if (std::regex_search(pty::RowText(sc, row), place)) return true;
            return false;
        },
        20s))
        << pty::Dump(pty::ScreenOf(Tty));
    ExpectEndedSane(0);
}

TEST_F(Wine, ScoresListsTheGamesKept) {
    Launch(ZOLTARI_EXE, {"--scores"});
    ASSERT_TRUE(pty::WaitUntil(
        Tty,
        [&] {
            return pty::Contains(pty::ScreenOf(Tty), "Yhtään peliä ei ole vielä tallessa.") ||
                   pty::Contains(pty::ScreenOf(Tty), "/zoltari/scores");
        },
        30s))
        << pty::Dump(pty::ScreenOf(Tty));
    ExpectEndedSane(0);
}

TEST_F(Wine, VersionHelpAndABadArgumentAnswerAsInTheOtherBuilds) {
    Launch(ZOLTARI_EXE, {"--version"});
    ASSERT_TRUE(pty::WaitFor(Tty, "zoltari 1.00", 30s, 0)) << pty::Dump(pty::ScreenOf(Tty));
    ExpectEndedSane(0);
    pty::Close(Tty);
    Launch(ZOLTARI_EXE, {"--help"});
    ASSERT_TRUE(pty::WaitFor(Tty, "See README.txt for the rules", 30s)) << pty::Dump(pty::ScreenOf(Tty));
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "Ctrl-Break  quit at once"));
    ExpectEndedSane(0);
    pty::Close(Tty);
    Launch(ZOLTARI_EXE, {"--bogus"});
    ExpectEndedSane(2);
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "zoltari: unknown argument '--bogus'"))
        << pty::Dump(pty::ScreenOf(Tty));
}

// Another program holds the hall of fame's lock: the listing waits the three seconds and gives
// up in one line, as on Linux, instead of hanging.
TEST_F(Wine, ALockHeldByAnotherProgramIsWaitedForAndGivenUp) {
    pty::Session holder;
    pty::Options o;
    o.Argv = {ZOLTARI_WINE, ZOLTARI_LOCK_HOLDER};
    o.Env = WineEnv();
    std::string error;
    ASSERT_TRUE(pty::Start(holder, o, error)) << error;
    ASSERT_TRUE(pty::WaitFor(holder, "LOCKED", 30s)) << pty::Dump(pty::ScreenOf(holder));

    const auto asked = pty::Clock::now();
    Launch(ZOLTARI_EXE, {"--scores"});
    ExpectEndedSane(1);
    const auto waited = pty::Clock::now() - asked;
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "ked by another program; gave up after 3 seconds"))
        << pty::Dump(pty::ScreenOf(Tty));
    EXPECT_GE(waited, 3s);
    EXPECT_LT(waited, 12s);
    pty::Close(holder);
}

// Every way out gives the pty back as it was: Esc on the title's game, Ctrl-C in the menu, and
// Ctrl-C while the notice of a too small console waits.
TEST_F(Wine, CtrlCEndsTheGameAndGivesTheTerminalBack) {
    LaunchGame();
    pty::Type(Tty, " ");
    ASSERT_TRUE(WaitRow(15, "[ESC] ∙∙∙ Lopeta peli"));
    pty::Send(Tty, "\x03");
    ExpectEndedSane(130);
}

// In the game's language: Finnish, or English with --lang en; ä as the console's own character.
TEST_F(Wine, ASmallConsoleShowsTheNoticeAndTheGameWaits) {
    struct NoticeCase {
        std::vector<std::string> Args;
        const char *Size, *Needs, *Waits;
    };
    const NoticeCase cases[] = {
        {{},
         "Tämä on 60 x 20.",
         "Peli tarvitsee vähintään 80 x 25 merkin konsoli-ikkunan.",
         "Peli odottaa, kunnes konsoli-ikkuna on suurempi."},
        {{"--lang=en"},
         "This one is 60 x 20.",
         "This game needs a console window of at least 80 x",
         "The game waits until it is larger."},
    };
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(c.Size);
        Launch(ZOLTARI_EXE, c.Args, 60, 20);
        ASSERT_TRUE(pty::WaitFor(Tty, c.Size, 30s)) << pty::Dump(pty::ScreenOf(Tty));
        const pty::Screen sc = pty::ScreenOf(Tty);
        EXPECT_TRUE(pty::Contains(sc, c.Needs)) << pty::Dump(sc);
        EXPECT_TRUE(pty::Contains(sc, c.Waits)) << pty::Dump(sc);
        pty::Send(Tty, "\x03");
        ExpectEndedSane(130);
        pty::Close(Tty);
    }
}

TEST_F(Wine, AHangUpEndsTheGame) {
    LaunchGame();
    ASSERT_TRUE(pty::Signal(Tty, SIGHUP));
    const pty::ExitStatus st = pty::WaitExit(Tty, 15s);
    EXPECT_NE(st.How, pty::Ended::Running) << pty::Describe(st);
}

// The keys as a terminal (xterm) sends them, turned into input records by Wine and into words by
// the front end, against the BIOS's table. What Wine cannot send is in the unit table only: the
// keypad's own keys (a terminal sends the main row's characters), Ctrl-C, Ctrl-Z and Ctrl-\\ (the pty's
// signals), Ctrl-Backspace, Ctrl-I, Ctrl-J, Ctrl-M and Ctrl-[ (the same bytes as Ctrl-H, Tab,
// Ctrl-Enter, Enter and Esc), AltGr and dead keys (the terminal sends their characters).
struct KeyCase {
    std::string Name;
    std::string Bytes;
    unsigned Word;
};

std::vector<KeyCase> WineKeys() {
    std::vector<KeyCase> keys;
    const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
    const unsigned scans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20,
                              0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i], upper = static_cast<char>(c - 'a' + 'A');
        const auto control = static_cast<unsigned>(c - 'a' + 1);
        keys.push_back({std::string(1, c), std::string(1, c), static_cast<unsigned>(c) << 8 | scans[i]});
        keys.push_back(
            {std::string(1, upper), std::string(1, upper), static_cast<unsigned>(upper) << 8 | scans[i]});
        if (std::string("cijmz").find(c) == std::string::npos)
            keys.push_back({std::string("Ctrl-").append(1, upper), std::string(1, static_cast<char>(control)),
                            control << 8 | scans[i]});
        keys.push_back({std::string("Alt-").append(1, upper), std::string("\x1b").append(1, c), scans[i]});
    }
    // The main row and the punctuation: the character and, for the row of digits, with Alt.
    const std::string plain = "1234567890-=[];'`\\,./", shifted = "!@#$%^&*()_+{}:\"~|<>?";
    const unsigned rowScans[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                 0x0D, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35};
    for (std::size_t i = 0; i < plain.size(); ++i) {
        keys.push_back({std::string(1, plain[i]), std::string(1, plain[i]),
                        static_cast<unsigned>(plain[i]) << 8 | rowScans[i]});
        keys.push_back({std::string(1, shifted[i]), std::string(1, shifted[i]),
                        static_cast<unsigned>(shifted[i]) << 8 | rowScans[i]});
        if (i < 12)
            keys.push_back({std::string("Alt-").append(1, plain[i]), std::string("\x1b").append(1, plain[i]),
                            0x78 + static_cast<unsigned>(i)});
    }
    // F1 to F10 plain, with Shift, Alt and Ctrl (xterm's modifier parameters 2, 3 and 5).
    const char *fkeys[] = {"P", "Q", "R", "S", "15", "17", "18", "19", "20", "21"};
    for (unsigned f = 0; f < 10; ++f) {
        const std::string name = std::string("F").append(std::to_string(f + 1));
        const bool ss3 = f < 4;
        auto bytes = [&](int mod) {
            std::string out(ss3 && mod == 0 ? "\x1bO" : "\x1b[");
            if (ss3 && mod != 0) out.append("1;").append(std::to_string(mod));
            out.append(fkeys[f]);
            if (!ss3 && mod != 0) out.append(";").append(std::to_string(mod));
            if (!ss3) out.append("~");
            return out;
        };
        keys.push_back({name, bytes(0), 0x3B + f});
        keys.push_back({std::string("Shift-").append(name), bytes(2), 0x54 + f});
        keys.push_back({std::string("Alt-").append(name), bytes(3), 0x68 + f});
        keys.push_back({std::string("Ctrl-").append(name), bytes(5), 0x5E + f});
    }
    // clang-format off
    const std::vector<KeyCase> others = {
        {"Space", " ", 0x2039},           {"Enter", "\r", 0x0D1C},         {"Ctrl-Enter", "\n", 0x0A1C},
        {"Tab", "\t", 0x090F},            {"Shift-Tab", "\x1b[Z", 0x000F}, {"Backspace", "\x7f", 0x080E},
        {"Ctrl-H", "\b", 0x0823},         {"Ctrl-2", std::string(1, '\0'), 0x0003},
        {"Ctrl-6", "\x1e", 0x1E07},       {"Ctrl--", "\x1f", 0x1F0C},      {"Ctrl-]", "\x1d", 0x1D1B},
        {"Up", "\x1b[A", 0x0048},         {"Down", "\x1b[B", 0x0050},      {"Right", "\x1b[C", 0x004D},
        {"Left", "\x1b[D", 0x004B},       {"Home", "\x1b[H", 0x0047},      {"End", "\x1b[F", 0x004F},
        {"Up (SS3)", "\x1bOA", 0x0048},   {"Home (SS3)", "\x1bOH", 0x0047},
        {"Insert", "\x1b[2~", 0x0052},    {"Delete", "\x1b[3~", 0x0053},   {"PgUp", "\x1b[5~", 0x0049},
        {"PgDn", "\x1b[6~", 0x0051},      {"Shift-Up", "\x1b[1;2A", 0x0048},
        {"Ctrl-Left", "\x1b[1;5D", 0x0073}, {"Ctrl-Right", "\x1b[1;5C", 0x0074},
        {"Ctrl-End", "\x1b[1;5F", 0x0075}, {"Ctrl-PgDn", "\x1b[6;5~", 0x0076},
        {"Ctrl-Home", "\x1b[1;5H", 0x0077}, {"Ctrl-PgUp", "\x1b[5;5~", 0x0084},
        {"keypad /", "/", 0x2F35},         {"Esc", "\x1b", 0x1B01},
        {"ä", "ä", 0x8428}, {"Ä", "Ä", 0x8E28}, {"ö", "ö", 0x9427}, {"Ö", "Ö", 0x9927},
        {"å", "å", 0x861A}, {"Å", "Å", 0x8F1A}, {"§", "§", 0x1529}, {"½", "½", 0xAB29},
    };
    // clang-format on
    keys.insert(keys.end(), others.begin(), others.end());
    return keys;
}

TEST_F(Wine, TerminalKeysComeAsTheBiosWords) {
    Launch(ZOLTARI_KEY_ECHO);
    ASSERT_TRUE(pty::WaitFor(Tty, "READY", 30s, 1)) << pty::Dump(pty::ScreenOf(Tty));
    ASSERT_TRUE(WaitRaw());
    unsigned n = 0;
    for (const KeyCase &k : WineKeys()) {
        SCOPED_TRACE(k.Name);
        pty::Send(Tty, k.Bytes);
        const std::string next = "n=" + std::to_string(n + 1) + " ";
        const bool came = pty::WaitUntil(
            Tty, [&] { return pty::RowText(pty::ScreenOf(Tty), 1).rfind(next, 0) == 0; }, 3s);
        EXPECT_TRUE(came) << "no key for " << k.Name;
        if (!came) continue;
        ++n;
        char want[32];
        std::snprintf(want, sizeof want, "n=%u key=%04X", n, k.Word);
        EXPECT_EQ(pty::RowTrimmed(pty::ScreenOf(Tty), 1), want);
    }
    pty::Send(Tty, "\x03");
    ExpectEndedSane(130);
}

} // namespace
