// Playing the game through the real binary: the shop, a ware's whole way, an ending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/screen_checks.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class Play : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        pty::Options o;
        o.Argv = {ZOLTARI_BINARY};
        o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + Dir.string(),
                 "XDG_DATA_HOME=" + (Dir / "data").string()};
        o.Cwd = Dir.string();
        std::string error;
        ASSERT_TRUE(pty::Start(Tty, o, error)) << error;
        ASSERT_TRUE(pty::WaitFor(Tty, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::Dump(pty::ScreenOf(Tty));
        pty::Type(Tty, " ");
        ASSERT_TRUE(WaitRow(15, "[ESC] ∙∙∙ Lopeta peli"));
    }

    // Waits until row `row` starts with `text` at column 0.
    bool WaitRow(int row, std::string_view text, pty::Millis timeout = 5s) {
        return pty::WaitUntil(
            Tty, [&] { return pty::RowText(pty::ScreenOf(Tty), row).rfind(text, 0) == 0; }, timeout);
    }

    // The number that follows `label` in the row (e.g. the money in the status panel).
    long NumberAfter(int row, std::string_view label) {
        const std::string text = pty::RowText(pty::ScreenOf(Tty), row);
        const std::size_t at = text.find(label);
        return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + label.size(), nullptr, 10);
    }

    bool BottomHas(std::string_view text) {
        const pty::Screen sc = pty::ScreenOf(Tty);
        for (int row = 19; row <= 24; ++row)
            if (pty::RowText(sc, row).find(text) != std::string::npos) return true;
        return false;
    }

    bool WaitBottom(std::string_view text, pty::Millis timeout = 5s) {
        return pty::WaitUntil(
            Tty, [&] { return BottomHas(text); }, timeout);
    }
};

TEST_F(Play, TheShopListsItsStockAndTheSellerTalks) {
    pty::Type(Tty, "1");
    ASSERT_TRUE(WaitRow(17, " [ESC] Poistuu."));
    ASSERT_TRUE(WaitBottom("Myyjä: Ja Mitähän Saisi Olla?"));
    pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(RowIs(sc, 10, 0, "Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!"));
    EXPECT_TRUE(ColoursAre(sc, 10, 0, 57, pty::Cyan, pty::Black));
    EXPECT_TRUE(RowIs(sc, 11, 0, ""));
    for (int slot = 1; slot <= 5; ++slot) {
        const int row = 11 + slot;
        SCOPED_TRACE("slot " + std::to_string(slot));
        const std::string text = pty::RowText(sc, row);
        EXPECT_EQ(text.rfind(" [ " + std::to_string(slot) + " ] ", 0), 0u) << text;
        EXPECT_NE(text.find(" mk : "), std::string::npos) << text;
        EXPECT_TRUE(ColoursAre(sc, row, 1, 6, slot % 2 == 1 ? pty::Cyan : pty::Red, pty::Black));
    }
    EXPECT_TRUE(ColoursAre(sc, 17, 0, 15, pty::Red, pty::Black));

    // The seller keeps talking without a key: a quote about every 0.6 seconds pushes the opening
    // line up (a slow machine may see several at once, so any row above will do).
    const std::string opening = "Myyjä: Ja Mitähän Saisi Olla?";
    ASSERT_TRUE(pty::WaitUntil(
        Tty,
        [&] {
            const std::string last = pty::RowText(pty::ScreenOf(Tty), 24);
            return last.rfind("Myyjä: ", 0) == 0 && last.rfind(opening, 0) != 0;
        },
        3s));
    sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(MessageColour(sc, 24, "Myyjä: "));
    bool movedUp = false;
    for (int row = 19; row <= 23; ++row) movedUp |= pty::RowText(sc, row).rfind(opening, 0) == 0;
    EXPECT_TRUE(movedUp);

    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(WaitRow(10, "Päävalikko - Mitä teet nyt?"));
    ASSERT_TRUE(WaitRow(23, "Myyjä: ...Ja Tervetuloa Uudelleen Koko Perheen Kanssa!"));
    sc = pty::ScreenOf(Tty);
    EXPECT_TRUE(RowIs(sc, 24, 0, ""));
    EXPECT_TRUE(RowIs(sc, 11, 0, "[ 1 ] ∙∙∙ Supplaa ohjelma"));
}

TEST_F(Play, AWareIsBoughtCrackedFixedUploadedAndSold) {
    pty::Type(Tty, "1");
    ASSERT_TRUE(WaitRow(17, " [ESC] Poistuu."));
    const long price = NumberAfter(12, " [ 1 ] ");
    ASSERT_GE(price, 50);
    ASSERT_LE(price, 250);

    pty::Type(Tty, "1"); // every slot of the first stock is within the 500 markkaa of a new game
    ASSERT_TRUE(WaitRow(11, "[ 2 ] ∙∙∙ Kräkkää ohjelma"));
    ASSERT_TRUE(WaitRow(8, "  Suojaus.: On suojattu"));
    EXPECT_EQ(NumberAfter(4, "MoN3Y...: "), 500 - price);
    EXPECT_EQ(NumberAfter(7, "Hinta: "), price);

    pty::Type(Tty, "2");
    ASSERT_TRUE(WaitBottom("Ohjelma kräkätty. Aikaa kului "));
    ASSERT_TRUE(WaitRow(8, "  Suojaus.: Ei suojattu"));

    pty::Type(Tty, "3");
    ASSERT_TRUE(WaitBottom(" bugia löydetty ja poistettu ajassa "));

    // With the bugs gone the quality is price / 10, fresh for an upload: fame and a donation.
    pty::Type(Tty, "5");
    ASSERT_TRUE(WaitBottom("Sait rahaa "));
    const pty::Screen sc = pty::ScreenOf(Tty);
    double paid = -1;
    for (int row = 19; row <= 24; ++row) {
        const std::string text = pty::RowText(sc, row);
        if (text.rfind("Sait rahaa ", 0) == 0) paid = std::strtod(text.c_str() + 11, nullptr);
    }
    EXPECT_DOUBLE_EQ(paid, static_cast<double>(price) / 10.0 * 12);
    EXPECT_TRUE(BottomHas("hEY! yA tRaDE fRESH wAREz!"));
    const long money = 500 - price + std::lround(paid);
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return NumberAfter(4, "MoN3Y...: ") == money; }, 5s));
    EXPECT_EQ(NumberAfter(2, "fAME....: "), 50);

    // Cracking and fixing took hours: too old for a buyer, who costs the player 40 fame.
    pty::Type(Tty, "4");
    ASSERT_TRUE(WaitBottom("yAr wAReZ iS fUKKin aNziENTZ!"));
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return NumberAfter(2, "fAME....: ") == 10; }, 5s));
    EXPECT_EQ(NumberAfter(4, "MoN3Y...: "), money);
}

TEST_F(Play, EscapeAtOnceTellsTheLamerEndingThenTheScore) {
    pty::Press(Tty, pty::Key::Esc);
    // The first chat line typed whole, at 18.2 characters a second, and scrolled up for the next.
    const std::string first = "(190) PeeL0      : onX taala 11-13 vee ikäsiä tyttöjä??\?!";
    ASSERT_TRUE(pty::WaitUntil(
        Tty, [&] { return static_cast<bool>(RowIs(pty::ScreenOf(Tty), 23, 0, first)); }, 10s));
    const pty::Screen sc = pty::ScreenOf(Tty);
    EXPECT_EQ(pty::FindInRow(sc, 13, "dA enD."), 35);
    const pty::Cell &caption = pty::CellAt(sc, 13, 35);
    EXPECT_TRUE(caption.Blink);
    EXPECT_EQ(pty::PcFg(caption), pty::White);
    EXPECT_EQ(pty::PcBg(caption), pty::Magenta);
    EXPECT_EQ(pty::FindInRow(sc, 14, "k0ska l0pet1t dA sC3n3SSa"), 4);
    EXPECT_TRUE(RowIs(sc, 22, 0, ""));

    // A key shows the rest at once and, in this ending, is also the key that ends it: the game
    // is out long before the three lines left (149 characters, some 8 s) could have been typed.
    const auto keyAt = pty::Clock::now();
    pty::Type(Tty, " ");
    const pty::ExitStatus st = pty::WaitExit(Tty, 10s);
    ASSERT_EQ(st.How, pty::Ended::Exited) << pty::Describe(st);
    EXPECT_EQ(st.Code, 0);
    EXPECT_LT(pty::Clock::now() - keyAt, 4s);
    EXPECT_TRUE(pty::Contains(pty::ScreenOf(Tty), "Yleinen arvosana :  0.0"));
}

// The game that ended is kept: its place is told above the score rows, which end right above the
// prompt as the final screen leaves them, and --scores lists it.
TEST_F(Play, AnEndedGameIsKeptAndListed) {
    pty::Press(Tty, pty::Key::Esc);
    ASSERT_TRUE(WaitRow(24, "(190) PeeL0", 10s));
    pty::Type(Tty, " "); // the rest of the story at once, and the score
    ASSERT_EQ(pty::WaitExit(Tty, 10s).Code, 0);
    const pty::Screen sc = pty::ScreenOf(Tty);
    int scoreRow = -1;
    for (int row = 0; row < 25; ++row)
        if (pty::RowText(sc, row).rfind("1. sija 1 pelistä; zoltari --scores näyttää parhaat", 0) == 0)
            scoreRow = row;
    ASSERT_GE(scoreRow, 0) << pty::Dump(sc);
    // The final screen's rows 0 to 6 below it, the grade on row 5, the cursor on row 7.
    EXPECT_TRUE(pty::RowText(sc, scoreRow + 6).find("Yleinen arvosana :  0.0") != std::string::npos)
        << pty::Dump(sc);
    EXPECT_EQ(sc.Cursor, (pty::Pos{scoreRow + 8, 0})) << pty::Dump(sc);

    const CommandRun listed =
        Output("XDG_DATA_HOME=" + (Dir / "data").string() + " " + ZOLTARI_BINARY + " --scores");
    const std::string &out = listed.Out;
    EXPECT_EQ(listed.Status, 0);
    EXPECT_NE(out.find("lamer"), std::string::npos) << out;
    EXPECT_NE(out.find("1 peli tallessa"), std::string::npos) << out;
}

} // namespace
