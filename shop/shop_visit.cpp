/*
 * Runs one visit to the shop as a loop over keys and timer ticks. VisitShop restocks when needed,
 * draws the list, then hands each key to AnswerKey, which buys, refuses or ends the visit; in
 * between, the seller speaks random quotes. What the visit changes for the game goes into Game,
 * through Purchase or the restock.
 */
#include "shop/shop_visit.h"

#include "game/commands.h"
#include "game/game_state.h"
#include "game/random.h"
#include "screen/keyboard.h"
#include "timer/tick_timer.h"
#include "ui/language.h"
#include "ui/messages.h"

// room: 73, the row after "Myyjä: "
const std::array<std::string_view, 21> SellerQuotes = std::to_array<std::string_view>({
    "Hyvää Päivää Ja Mitähän Saisi Olla?"_cp,
    "PC on ainoa kone."_cp,
    "Mikä On Amiga?"_cp,
    "DOS?"_cp,
    "Meillä Saat Myös Multimedian."_cp,
    "Tässä Olisi Aivan Mainioita LaatuTuotteita..."_cp,
    "Nämä Meidän Hinnat Ne Vasta Halpoja Ovatkin!"_cp,
    "Minäkin Ostan Aina Vain Täältä VivuDiriltä!"_cp,
    "Kaunis On Ilma Tosiaan."_cp,
    "Tämäkin Peli Maksaa Vain 699 Markkaa."_cp,
    "Halvemmalla Et Saa Mistään."_cp,
    "Kyllä Nämä Toimivat Windows 95-käyttämöliittymässä."_cp,
    "Ei Näiden Kanssa Ongelmia Ole Juurikaan Ollut."_cp,
    "Omalle Pojallekin Ostin Tässä Viime Viikolla Ja Kyllä Se On Tykännyt!"_cp,
    "Tämä DOOM-Peli Tässä Näin Ei Sisällä Väkivaltaa Juuri Laisinkaan..."_cp,
    "Tuolla Naapuriliikkeessä Nämäkin Pelit Maksaa Ainakin 50 Markkaa Enemmän!"_cp,
    "Ja Tässä Olisi Tällainen Jäsenetu, Jolla Saa Kaiken 75% Hintaan!"_cp,
    "Halvalla Menee, Mutta Menköön!"_cp,
    "Microsoft RuleZ."_cp,
    "Windoze RuleZ."_cp,
    "Hurmo Vimpula On Suuri Sankari."_cp,
});

namespace {

constexpr std::int32_t ChatterTicks = 10;

// Turns a slot number from 1 to 5 into its array index. The 0 that SlotOfKey gives for other keys
// must be filtered out first, as k - 1 would wrap to a huge index.
StockItem &Slot(int k) { return Game.Stock[static_cast<std::size_t>(k - 1)]; }

bool AllSold() {
    for (const StockItem &slot : Game.Stock)
        if (!slot.Sold) return false;
    return true;
}

void ShowShop() {
    ClearMessageWindow();
    MessageLine("Tervetuloa VivuDirin MultimediaCDROMinternetpelikauppaan!"_tr);
    NextMessageRow();
    for (int s = 1; s <= StockSlots; ++s) MessageLine(StockLine(s));
    MessageLine(" [ESC] Poistuu."_tr);
}

// Does not check the price against Money, so AnswerKey has to do it first. Game holds one ware,
// and a purchase overwrites it.
void Purchase(int k) {
    StockItem &slot = Slot(k);
    slot.Sold = true;
    Game.HaveWare = true;
    Game.WareName = slot.Name;
    Game.WareHours = 0;
    Game.WareMinutes = 0;
    Game.WareProtected = true;
    Game.WarePrice = slot.Price;
    Game.Money -= slot.Price;
    Game.UploadPaid = false;
}

// The slot that a key buys, or 0: only the five main-row digits select one.
int SlotOfKey(KeyCode key) {
    switch (key) {
    case Key1:
    case Key2:
    case Key3:
    case Key4:
    case Key5:
        // The word of the 2 key is 0x3203: the low byte 0x03 less one is slot 2.
        return (key & 0xFF) - 1; // the scan code minus one
    default:
        return 0;
    }
}

// Answers one key; true when the visit is over.
bool AnswerKey(KeyCode key) {
    if (key == KeyEsc) return true;
    int k = SlotOfKey(key);
    if (k == 0) {
        SellerSays("Anteeksi Mitä Sanoitte Herra?"_tr);
        return false;
    }
    // Sold is tested before the money, so a sold slot gets this reply even when the player could
    // not pay for it.
    if (Slot(k).Sold) {
        SellerSays("Miksi Ostaisit Saman Pelin Kahteen Kertaan?"_tr);
    } else if (Game.Money >= Slot(k).Price) {
        Purchase(k);
        return true;
    } else {
        SellerSays("EiHän SullA ooo RhnAAA! pprrrkle!"_tr);
    }
    return false;
}

} // namespace

void SellerSays(std::string_view text) { BottomMessage("Myyjä: "_tr + PString(text)); }

PString StockLine(int slot) {
    const StockItem &item = Slot(slot);
    return PString(item.Sold ? "*" : " ") + "[ " + IntToStr(static_cast<std::uint16_t>(slot)) + " ] " +
           IntToStr(static_cast<std::uint16_t>(item.Price)) + " mk : "_tr + item.Name;
}

void VisitShop() {
    // A partly sold stock is kept as it is; only five sold slots bring new wares here.
    if (AllSold()) RestockShop();
    ShowShop();
    TickCount = 0;
    SellerSays("Ja Mitähän Saisi Olla?"_tr);

    // Equal values force a new draw. Draws run from 1 to 21, so 0 matches none of them and the
    // first quote is free; after that the inner loop repeats until the quote differs from the last
    // one.
    int nextQuote = 0;
    int lastQuote = 0;
    bool over = false;
    while (!over) {
        if (KeyWaiting()) {
            LastKey = ReadKeyWord();
            over = AnswerKey(LastKey);
        }
        if (TickCount > ChatterTicks) {
            while (nextQuote == lastQuote) nextQuote = Random(TableSize(SellerQuotes)) + 1;
            SellerSays(texts::Translated(SellerQuotes[static_cast<std::size_t>(nextQuote - 1)]));
            lastQuote = nextQuote;
            TickCount = 0;
        }
        // Skipped once the visit is over, or the goodbye would wait for another key or for the
        // ticks to pass.
        if (!over) WaitForKeyOrTicksAbove(ChatterTicks);
    }

    for (int i = 0; i < 10; ++i) ScrollBottom();
    SellerSays("...Ja Tervetuloa Uudelleen Koko Perheen Kanssa!"_tr);
    ScrollBottom();
}
