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
        o.argv = {ZOLTARI_BINARY};
        o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=25", "HOME=" + dir.string(),
                 "XDG_DATA_HOME=" + (dir / "data").string()};
        o.cwd = dir.string();
        std::string error;
        ASSERT_TRUE(pty::start(s, o, error)) << error;
        ASSERT_TRUE(pty::wait_for(s, "- VERSIO 1.00 FINAL -", 10s, 21)) << pty::dump(pty::screen(s));
        pty::type(s, " ");
        ASSERT_TRUE(wait_row(15, "[ESC] ∙∙∙ Lopeta peli"));
    }

    // Waits until row `row` starts with `text` at column 0.
    bool wait_row(int row, std::string_view text, pty::Millis timeout = 5s) {
        return pty::wait_until(
            s, [&] { return pty::row_text(pty::screen(s), row).rfind(text, 0) == 0; }, timeout);
    }

    // The number that follows `label` in the row (e.g. the money in the status panel).
    long number_after(int row, std::string_view label) {
        const std::string text = pty::row_text(pty::screen(s), row);
        const std::size_t at = text.find(label);
        return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + label.size(), nullptr, 10);
    }

    bool bottom_has(std::string_view text) {
        const pty::Screen sc = pty::screen(s);
        for (int row = 19; row <= 24; ++row)
            if (pty::row_text(sc, row).find(text) != std::string::npos) return true;
        return false;
    }

    bool wait_bottom(std::string_view text, pty::Millis timeout = 5s) {
        return pty::wait_until(
            s, [&] { return bottom_has(text); }, timeout);
    }
};

TEST_F(Play, TheShopListsItsStockAndTheSellerTalks) {
    pty::type(s, "1");
    ASSERT_TRUE(wait_row(17, " [ESC] Poistuu."));
    ASSERT_TRUE(wait_bottom("Myyjä: Ja Mitähän Saisi Olla?"));
    pty::Screen sc = pty::screen(s);
    EXPECT_TRUE(row_is(sc, 10, 0, "Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!"));
    EXPECT_TRUE(colours_are(sc, 10, 0, 57, pty::Cyan, pty::Black));
    EXPECT_TRUE(row_is(sc, 11, 0, ""));
    for (int slot = 1; slot <= 5; ++slot) {
        const int row = 11 + slot;
        SCOPED_TRACE("slot " + std::to_string(slot));
        const std::string text = pty::row_text(sc, row);
        EXPECT_EQ(text.rfind(" [ " + std::to_string(slot) + " ] ", 0), 0u) << text;
        EXPECT_NE(text.find(" mk : "), std::string::npos) << text;
        EXPECT_TRUE(colours_are(sc, row, 1, 6, slot % 2 == 1 ? pty::Cyan : pty::Red, pty::Black));
    }
    EXPECT_TRUE(colours_are(sc, 17, 0, 15, pty::Red, pty::Black));

    // The seller keeps talking without a key: a quote about every 0.6 seconds pushes the opening
    // line up (a slow machine may see several at once, so any row above will do).
    const std::string opening = "Myyjä: Ja Mitähän Saisi Olla?";
    ASSERT_TRUE(pty::wait_until(
        s,
        [&] {
            const std::string last = pty::row_text(pty::screen(s), 24);
            return last.rfind("Myyjä: ", 0) == 0 && last.rfind(opening, 0) != 0;
        },
        3s));
    sc = pty::screen(s);
    EXPECT_TRUE(message_colour(sc, 24, "Myyjä: "));
    bool movedUp = false;
    for (int row = 19; row <= 23; ++row) movedUp |= pty::row_text(sc, row).rfind(opening, 0) == 0;
    EXPECT_TRUE(movedUp);

    pty::press(s, pty::Key::Esc);
    ASSERT_TRUE(wait_row(10, "Päävalikko - Mitä teet nyt?"));
    ASSERT_TRUE(wait_row(23, "Myyjä: ...Ja Tervetuloa Uudelleen Koko Perheen Kanssa!"));
    sc = pty::screen(s);
    EXPECT_TRUE(row_is(sc, 24, 0, ""));
    EXPECT_TRUE(row_is(sc, 11, 0, "[ 1 ] ∙∙∙ Supplaa ohjelma"));
}

TEST_F(Play, AWareIsBoughtCrackedFixedUploadedAndSold) {
    pty::type(s, "1");
    ASSERT_TRUE(wait_row(17, " [ESC] Poistuu."));
    const long price = number_after(12, " [ 1 ] ");
    ASSERT_GE(price, 50);
    ASSERT_LE(price, 250);

    pty::type(s, "1"); // every slot of the first stock is within the 500 markkaa of a new game
    ASSERT_TRUE(wait_row(11, "[ 2 ] ∙∙∙ Kräkkää ohjelma"));
    ASSERT_TRUE(wait_row(8, "  Suojaus.: On suojattu"));
    EXPECT_EQ(number_after(4, "MoN3Y...: "), 500 - price);
    EXPECT_EQ(number_after(7, "Hinta: "), price);

    pty::type(s, "2");
    ASSERT_TRUE(wait_bottom("Ohjelma kräkätty. Aikaa kului "));
    ASSERT_TRUE(wait_row(8, "  Suojaus.: Ei suojattu"));

    pty::type(s, "3");
    ASSERT_TRUE(wait_bottom(" bugia löydetty ja poistettu ajassa "));

    // With the bugs gone the quality is price / 10, fresh for an upload: fame and a donation.
    pty::type(s, "5");
    ASSERT_TRUE(wait_bottom("Sait rahaa "));
    const pty::Screen sc = pty::screen(s);
    double paid = -1;
    for (int row = 19; row <= 24; ++row) {
        const std::string text = pty::row_text(sc, row);
        if (text.rfind("Sait rahaa ", 0) == 0) paid = std::strtod(text.c_str() + 11, nullptr);
    }
    EXPECT_DOUBLE_EQ(paid, static_cast<double>(price) / 10.0 * 12);
    EXPECT_TRUE(bottom_has("hEY! yA tRaDE fRESH wAREz!"));
    const long money = 500 - price + std::lround(paid);
    ASSERT_TRUE(pty::wait_until(
        s, [&] { return number_after(4, "MoN3Y...: ") == money; }, 5s));
    EXPECT_EQ(number_after(2, "fAME....: "), 50);

    // Cracking and fixing took hours: too old for a buyer, who costs the player 40 fame.
    pty::type(s, "4");
    ASSERT_TRUE(wait_bottom("yAr wAReZ iS fUKKin aNziENTZ!"));
    ASSERT_TRUE(pty::wait_until(
        s, [&] { return number_after(2, "fAME....: ") == 10; }, 5s));
    EXPECT_EQ(number_after(4, "MoN3Y...: "), money);
}

TEST_F(Play, EscapeAtOnceTellsTheLamerEndingThenTheScore) {
    pty::press(s, pty::Key::Esc);
    const std::string last = "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!";
    ASSERT_TRUE(wait_row(24, last, 30s)); // four lines at 18.2 characters a second
    const pty::Screen sc = pty::screen(s);
    EXPECT_EQ(pty::find_in_row(sc, 13, "dA enD."), 35);
    const pty::Cell &caption = pty::cell(sc, 13, 35);
    EXPECT_TRUE(caption.blink);
    EXPECT_EQ(pty::pc_fg(caption), pty::White);
    EXPECT_EQ(pty::pc_bg(caption), pty::Magenta);
    EXPECT_EQ(pty::find_in_row(sc, 14, "k0ska l0pet1t dA sC3n3SSa"), 4);
    EXPECT_TRUE(row_is(sc, 20, 0, ""));
    EXPECT_TRUE(row_is(sc, 21, 0, "(190) PeeL0      : onX taala 11-13 vee ikäsiä tyttöjä??\?!"));
    EXPECT_TRUE(row_is(sc, 22, 0, "(34 ) c0derel    : meilla on nyt oma gruuppi: SiSTA"));
    EXPECT_TRUE(row_is(sc, 23, 0, "(1  ) ):poh:(    ! olokaapa ny kunnolla!"));

    pty::type(s, " ");
    const pty::ExitStatus st = pty::wait_exit(s, 10s);
    ASSERT_EQ(st.how, pty::Ended::Exited) << pty::describe(st);
    EXPECT_EQ(st.code, 0);
    EXPECT_TRUE(pty::contains(pty::screen(s), "Yleinen arvosana :  0.0"));
}

// The game that ended is kept: its place is told below the score rows, and --scores lists it.
TEST_F(Play, AnEndedGameIsKeptAndListed) {
    pty::press(s, pty::Key::Esc);
    ASSERT_TRUE(wait_row(24, "(67 ) minaitte", 30s));
    pty::type(s, " ");
    ASSERT_EQ(pty::wait_exit(s, 10s).code, 0);
    const pty::Screen sc = pty::screen(s);
    int scoreRow = -1;
    for (int row = 0; row < 25; ++row)
        if (pty::row_text(sc, row).rfind("1st of 1 game; zoltari --scores lists the best", 0) == 0)
            scoreRow = row;
    ASSERT_GE(scoreRow, 0) << pty::dump(sc);
    // Row 7 of the final screen, where the cursor was left: the screen's blank row 6 between.
    EXPECT_TRUE(pty::row_text(sc, scoreRow - 2).find("Yleinen arvosana :  0.0") != std::string::npos)
        << "the place line follows the score rows";

    const std::string list = "XDG_DATA_HOME=" + (dir / "data").string() + " " + ZOLTARI_BINARY + " --scores";
    FILE *p = popen(list.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("lamer"), std::string::npos) << out;
    EXPECT_NE(out.find("1 game"), std::string::npos) << out;
}

} // namespace
