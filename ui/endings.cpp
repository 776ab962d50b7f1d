// The endings. Lines are typed one character per tick; a key hurries the rest of the story
// out at once, since it stays waiting until a FlushKeys or a key read takes it.
#include "ui/endings.h"

#include <array>
#include <string_view>

#include "game/game_state.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/pictures.h"

namespace {

// room: 80, a whole row of the BottomArea
constexpr auto LamerChat = std::to_array<std::string_view>({
    "(190) PeeL0      : onX taala 11-13 vee ikäsiä tyttöjä??\?!"_cp,
    "(34 ) c0derel    : meilla on nyt oma gruuppi: SiSTA"_cp,
    "(1  ) ):poh:(    ! olokaapa ny kunnolla!"_cp,
    "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!"_cp,
});
// A missing comma would silently join two neighbouring literals into one line, and to_array would
// just deduce a smaller size; the fixed count here and in the checks below turns that into a
// compile error.
static_assert(LamerChat.size() == 4);

// room: 80
constexpr auto Surrender = std::to_array<std::string_view>({
    "Sinulta loppuivat kaikki rahat ja koska fAMEkin oli nollassa,"_cp,
    "päätit antautua polliisille. Sait 5 vuoden vankilatuomion"_cp,
    "ohjelmien rikollisesta kopioimisesta."_cp,
});
static_assert(Surrender.size() == 3);

// room: 80
constexpr auto Capture = std::to_array<std::string_view>({
    "Poliisit tulivat ja saivat sinut kiinni. Sait 10 vuoden"_cp,
    "vankilatuomion ohjelmien rikollisesta kopioimisesta."_cp,
});
static_assert(Capture.size() == 2);

// room: 80
constexpr auto Prison = std::to_array<std::string_view>({
    "Eräänä päivänä 2 mustapukuista miestä avaa sellisi oven. Heidän"_cp,
    "takaansa astuu itse Iso Hurmo. \"Olet pilaillut Minun imperiumini"_cp,
    "kustannuksella, mutta näin ei tule koskaan enää käymään\", hän sanoo"_cp,
    "ja antaa merkin miehille. Samalla hetkellä toinen mies hyökkää pitelemään"_cp,
    "sinua tiukasti otteessaan. Toinen Mustapukuinen Mies ottaa esille ruiskun"_cp,
    "ja vastustelustasi huolimatta pistää käsivarteesi jotain ainetta..."_cp,
});
static_assert(Prison.size() == 6);

// room: 80
constexpr auto Loyalty = std::to_array<std::string_view>({
    "\"Minä palvelen ja kunnioitan yhteiskuntaa ja sen Suurta Johtajaa.\""_cp,
    "\"Sillä hän on Maailman Herra ja Johtaa Meidät Valoon.\""_cp,
    "\"Elämäni Sinulle Hurmo!!\""_cp,
});
// CaughtEnding picks these lines by index, 0 to 2, to pause between them, so a changed count needs
// a change there too.
static_assert(Loyalty.size() == 3);

// room: 80
constexpr auto Glow = std::to_array<std::string_view>({
    "Istut yksin huoneessasi ja yhtäkkiä tulee aivan valoisaa, jopa"_cp,
    "huonekalut alkavat hohtaa valoa! Jyrisevä ja mahtava ääni alkaa"_cp,
    "puhua sinulle Kielillä:"_cp,
});
static_assert(Glow.size() == 3);

// room: 80
constexpr auto Voice = std::to_array<std::string_view>({
    "vOiCE: You have already gained the highest level of experience"_cp,
    "vOiCE: and becomed The Master Of Cracking! As a reward for your"_cp,
    "vOiCE: hard work for The UnderGround Society, You gain The Goddish"_cp,
    "vOiCE: Level Of Experience, That No Mortal Has Reached Before!"_cp,
});
static_assert(Voice.size() == 4);

// room: 80
constexpr auto Ever = std::to_array<std::string_view>({
    "Elät elämäsi onnellisena loppuun jumalaisena olentona, jolle minkään"_cp,
    "suojauksen purkaminen ei ole mahdotonta, vaan napinpainallus."_cp,
});
static_assert(Ever.size() == 2);

// The tables hold the originals, being compile-time constants while the language is chosen at run
// time; each line is looked up just before it is typed.
template <std::size_t N> void TypeLines(const std::array<std::string_view, N> &lines) {
    for (std::string_view line : lines) TypeLine(texts::Translated(line));
}

// The height follows from the cell count: 80 * 17 cells give 17 rows. The captions go on after
// PutBlock, which would otherwise paint over them, and the closing scroll leaves a blank row ahead
// of the first line of text.
template <std::size_t N> void ShowPicture(const std::array<Cell, N> &picture) {
    ClearScreen(0x07);
    PutBlock(0, 0, 80, static_cast<int>(N / 80), picture.data());
    PutCaptions(picture.data());
    ScrollBottom();
}

} // namespace

void LamerEnding() {
    ShowPicture(LamerPicture);
    TypeLines(LamerChat);
    ReadKeyWord();
}

void CaughtEnding() {
    ShowPicture(CaughtPicture);
    // The story is picked from the Game state as it stands, so a caller must not reset it first.
    // Both values have to be 0: with Money 0 and Fame 3, Capture is told.
    if (Game.Money == 0 && Game.Fame == 0)
        TypeLines(Surrender);
    else
        TypeLines(Capture);
    WaitTicksOrKey(650);
    ScrollBottom();
    // Six lines scroll the six-row BottomArea six times, so by the last one the verdict and the
    // blank row after it have left the screen.
    TypeLines(Prison);
    WaitTicksOrKey(100);
    ScrollBottom();
    TypeLine(texts::Translated(Loyalty[0]));
    WaitTicksOrKey(200);
    ScrollBottom();
    TypeLine(texts::Translated(Loyalty[1]));
    WaitTicksOrKey(200);
    ScrollBottom();
    TypeLine(texts::Translated(Loyalty[2]));
    WaitTicksOrKey(200);
    // Drops the keys that hurried the story; otherwise ReadKeyWord below would take one of them
    // and return before the last message could be read.
    FlushKeys();
    ScrollBottom();
    BottomMessage("<Öhm.. no jos nyt painasit jotain>"_tr);
    ReadKeyWord();
}

void MasterEnding() {
    ShowPicture(MasterPicture);
    TypeLines(Glow);
    // TypeLine scrolls by itself, so this extra scroll leaves one blank row between the narration
    // and the voice.
    ScrollBottom();
    TypeLines(Voice);
    ScrollBottom();
    TypeLines(Ever);
    ScrollBottom();
    FlushKeys();
    BottomMessage("vOiCE: Please press <aNY KeY> to continue."_tr);
    ReadKeyWord();
}
