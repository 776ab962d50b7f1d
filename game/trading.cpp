// Selling (key 4) and uploading (key 5): the ware is rated, then its quality and age decide.
#include <cmath>

#include "game/commands.h"
#include "game/game_state.h"
#include "game/random.h"
#include "ui/language.h"
#include "ui/messages.h"

namespace {

constexpr double LowestSaleQuality = 3.0;
constexpr double VeryFreshMinutes = 60;
constexpr double FreshSaleMinutes = 220;
constexpr double SalePayPerPoint = 150;
// The limit itself already counts as old here, while a ware of exactly FreshSaleMinutes still
// sells as fresh.
constexpr double OldUploadMinutes = 1000;
constexpr double LowestUploadQuality = 1.4;
constexpr double UploadPayPerPoint = 12;

// Turns the rating into money in place: WareQuality holds the sum afterwards, so it must be rated
// anew before another payout. Money gets the sum rounded to the nearest whole; quality 1.5 at 12 a
// point adds 18.
void Payout(double perPoint) {
    Game.WareQuality = Game.WareQuality * perPoint;
    BottomMessage("Sait rahaa "_tr + RealToStr(Game.WareQuality, 3, 1) + " markkaa!"_tr);
    Game.Money = SaturatingAdd(Game.Money, std::llround(Game.WareQuality));
}

} // namespace

// Both trades call this first, as their branches read the two values it stores. Price 100 with 5
// bugs gives 100 / (5 * 2 + 10) = 5 points; the 10 keeps the divisor above zero for a ware without
// bugs. Hours are widened to 64 bits before the multiplication, so a huge count cannot overflow
// it.
void ComputeWareQuality() {
    Game.WareTime = static_cast<double>(std::int64_t{Game.WareHours} * 60 + Game.WareMinutes);
    Game.WareQuality = Game.WarePrice / (Game.Bugs * 2.0 + 10);
    BottomMessage("WareQuality: "_tr + RealToStr(Game.WareQuality, 4, 2) + "pts, WareTime: "_tr +
                  LongToStr(Game.WareHours) + ":"_tr + LongToStr(Game.WareMinutes) + " h:min"_tr);
}

void SellWare() {
    BottomMessage("..."_tr);
    BottomMessage("Myydään warezia..."_tr);
    ComputeWareQuality();
    if (Game.WareProtected) {
        BottomMessage("yA fuKKin LAMeR! yA aRe sElllin' somE pRotEcTED wARE!"_tr);
        FameDown(40);
    } else {
        if (Game.WareQuality < LowestSaleQuality) {
            BottomMessage("yOu sEll LAMEWaREz! pHuk!"_tr);
            FameDown(40);
            PoliceCloser(100);
        } else if (Game.WareTime < VeryFreshMinutes) {
            BottomMessage("hEY! yAr daH GiGA tRAdER!"_tr);
            // Doubled before Payout reads it: 5 points bring 5 * 2 * 150 = 1500 markkaa here,
            // against 750 in the next branch.
            Game.WareQuality = Game.WareQuality * 2;
            FameUp(80);
            PoliceAway(100);
            Game.HaveWare = false;
        } else if (Game.WareTime <= FreshSaleMinutes) {
            BottomMessage("hEY! yA sEll fRESH wAREz!"_tr);
            FameUp(30);
            PoliceAway(50);
            Game.HaveWare = false;
        } else {
            BottomMessage("yAr wAReZ iS fUKKin aNziENTZ!"_tr);
            FameDown(40);
        }
        // HaveWare doubles as the sign of a sale, so it must be true on entry; a refused ware
        // stays in hand unpaid.
        if (!Game.HaveWare) Payout(SalePayPerPoint);
        ScrollBottom();
    }
    // Even a refused sale costs an hour, which counts from the next rating on.
    Game.WareHours = SaturatingAdd(Game.WareHours, 1);
}

void UploadWare() {
    // Leaves before anything is rated, so this attempt ages the ware by nothing and keeps
    // UploadFresh as it was.
    if (Game.UploadPaid) {
        BottomMessage("yA lAAAmeR! sÄÄ sAiT jo rAAHHaaa!"_tr);
        FameDown(50);
        return;
    }
    Game.UploadFresh = false;
    BottomMessage("..."_tr);
    BottomMessage("Lahjoitetaan warezia..."_tr);
    ComputeWareQuality();
    if (Game.WareProtected) {
        BottomMessage("yA fuKKin LAMeR! yA aRe sElllin' somE pRotEcTED wARE!"_tr);
        FameDown(50);
    } else {
        // Age is tested before quality, the reverse of SellWare: a ware both old and poor loses
        // fame but brings the police no closer.
        if (Game.WareTime >= OldUploadMinutes) {
            BottomMessage("yOuR wAREZ is FUKkIn aNziENTZ!"_tr);
            FameDown(50);
        } else if (Game.WareQuality < LowestUploadQuality) {
            BottomMessage("yOu tRaDE LAMEWaREz! pHuk!"_tr);
            FameDown(50);
            PoliceCloser(25);
        } else {
            BottomMessage("hEY! yA tRaDE fRESH wAREz!"_tr);
            FameUp(50);
            PoliceAway(25);
            Game.UploadFresh = true;
        }
        // Drawn in every case; a trade that is not fresh still pays one time in 16.
        if (Random(16) == 0 || Game.UploadFresh) {
            Payout(UploadPayPerPoint);
            // Set only on a payout, so an unpaid upload can be tried again; HaveWare is untouched.
            Game.UploadPaid = true;
        } else {
            BottomMessage("Kukaan ei ikävä kyllä lahjoittanut sinulle mitään."_tr);
        }
        ScrollBottom();
    }
    Game.WareHours = SaturatingAdd(Game.WareHours, 1);
}
