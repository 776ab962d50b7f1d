// Keys given for ticks of the game clock: a replay's keys, the page's keys for a test, the
// scripted platform's script. Kept in tick order; keys of equal ticks keep the order they were
// given in.
#pragma once

#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>

#include "platform/pc_types.h"

struct TimedKey {
    std::uint64_t Tick;
    KeyCode Key;
};

struct TimedKeys {
    std::deque<TimedKey> Pending; // in tick order

    void Add(KeyCode key, std::uint64_t tick) {
        auto at = Pending.end();
        while (at != Pending.begin() && std::prev(at)->Tick > tick) --at;
        Pending.insert(at, TimedKey{tick, key});
    }

    bool Empty() const { return Pending.empty(); }
    // The tick of the next key; only when not Empty.
    std::uint64_t NextTick() const { return Pending.front().Tick; }
    // The next key if it is due at `now`.
    std::optional<KeyCode> TakeDue(std::uint64_t now) {
        if (Pending.empty() || Pending.front().Tick > now) return std::nullopt;
        KeyCode key = Pending.front().Key;
        Pending.pop_front();
        return key;
    }
    void Clear() { Pending.clear(); }
};
