// The benchmark's player: the next key from what the screen shows. The same choices drive the
// real binary in a pseudo-terminal and the game on the scripted platform, so both play a game of
// every command: shop visits, buys that fail and succeed, cracks, fixes, sales, uploads, dumps,
// hints, moves, fame sales and unknown keys. Esc is sent in the main menu only when the money
// is gone for good; the game then ends, and the driver starts the next one.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pc_types.h"

namespace bench {

enum class Place { Menu, Shop, Elsewhere };

struct Slot {
    int Price = 0;
    bool Sold = true;
};

struct View {
    Place Where = Place::Elsewhere;
    bool HaveWare = false;
    long Money = 0, Fame = 0;  // from the status panel
    std::array<Slot, 5> Stock; // in the shop
};

// The number after `label` in `text`, or -1.
inline long NumberAfter(const std::string &text, const char *label) {
    std::size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + std::char_traits<char>::length(label), nullptr, 10);
}

// Reads the screen through `row(n)`, the text of row n (UTF-8 or code page 437: only ASCII is
// looked at).
template <typename RowText> View Read(RowText row) {
    View v;
    std::string message = row(10);
    if (message.starts_with("Tervetuloa"))
        v.Where = Place::Shop;
    else if (message.find("valikko - Mit") != std::string::npos)
        v.Where = Place::Menu;
    v.HaveWare = row(6).find("EI ooo wAREzIii") == std::string::npos;
    v.Money = NumberAfter(row(4), "MoN3Y...: ");
    v.Fame = NumberAfter(row(2), "fAME....: ");
    if (v.Where == Place::Shop)
        for (std::size_t i = 0; i < v.Stock.size(); ++i) {
            std::string line = row(12 + static_cast<int>(i)); // "*[ 1 ] 150 mk : name", * when sold
            v.Stock[i] = {static_cast<int>(NumberAfter(line, "] ")), line.starts_with("*")};
        }
    return v;
}

struct Player {
    std::uint64_t Commands = 0; // keys sent in the main menu or the shop
    int Visits = 0;             // shop visits begun
    int Tries = 0;              // keys sent in this visit
    int Wares = 0;              // wares bought
    int Step = 0;               // keys sent for the ware held now
    bool InShop = false;        // where the last key went
    bool HadWare = false;
    bool Broke = false; // the last visit found nothing to afford
};

inline constexpr char Esc = '\x1b';

// What to do with a held ware, one plan per ware in turn; after its end the ware is dumped.
inline constexpr std::array<std::array<char, 5>, 4> WarePlans{{
    {'2', '3', '4', '5', '6'}, // crack, fix, sell (and upload and dump if the sale kept it)
    {'2', '5', '3', '4', '6'}, // crack, upload, fix, sell
    {'2', '6', '6', '6', '6'}, // crack and dump at once
    {'4', '2', '5', '4', '6'}, // sell it protected (a lamer's sale), then crack, upload, sell
}};

inline char ShopKey(const View &v, Player &p) {
    if (!p.InShop) {
        ++p.Visits;
        p.Tries = 0;
    }
    p.InShop = true;
    int tries = p.Tries++;
    if (p.Visits % 9 == 4 && tries == 0) return 'z'; // a key the seller does not know
    int cheapest = -1, refused = -1;
    for (int i = 0; i < 5; ++i) {
        const Slot &s = v.Stock[static_cast<std::size_t>(i)];
        if (!s.Sold && s.Price <= v.Money) {
            if (cheapest < 0 || s.Price < v.Stock[static_cast<std::size_t>(cheapest)].Price) cheapest = i;
        } else {
            refused = i; // sold already, or too dear
        }
    }
    if (p.Visits % 5 == 2 && tries <= 1 && refused >= 0) return static_cast<char>('1' + refused);
    p.Broke = cheapest < 0;
    if (cheapest < 0 || tries > 6) return Esc;
    return static_cast<char>('1' + cheapest);
}

// The key for the screen in `v`; 0 when no command is due (not in the menu nor the shop).
inline char NextKey(const View &v, Player &p) {
    if (v.Where == Place::Elsewhere) {
        p = Player{p.Commands, p.Visits, 0, p.Wares, 0, false, false, false};
        return 0;
    }
    ++p.Commands;
    if (v.Where == Place::Shop) return ShopKey(v, p);
    p.InShop = false;
    if (v.HaveWare && !p.HadWare) {
        ++p.Wares;
        p.Step = 0;
    }
    p.HadWare = v.HaveWare;
    if (v.HaveWare) {
        const auto &plan = WarePlans[static_cast<std::size_t>(p.Wares % 4)];
        int step = p.Step++;
        return step < 5 ? plan[static_cast<std::size_t>(step)] : '6';
    }
    if (p.Broke) {
        p.Broke = false;
        if (v.Fame > 0) return '7'; // fame for money, to shop again
        return Esc;                 // nothing left to sell: this game is over
    }
    switch (p.Commands % 12) {
    case 3:
        return '8'; // a hint on the police (or no money for it)
    case 7:
        return 'x'; // an unknown key
    case 10:
        return '9'; // move house (or no money for it)
    default:
        return '1'; // the shop
    }
}

// The KeyCode the game gets for a key the player sends (character high, scan code low).
inline KeyCode KeyOf(char c) {
    switch (c) {
    case Esc:
        return 0x1B01;
    case 'x':
        return 0x782D;
    case 'z':
        return 0x7A2C;
    case ' ':
        return 0x2039;
    default: // the main row's digits, 1 at scan code 2
        return MakeKey(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c - '1' + 2));
    }
}

} // namespace bench
