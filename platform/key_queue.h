// The keyboard buffer. The game owns it; a platform only posts into it the keys that have come,
// as the PC's keyboard interrupt filled the BIOS buffer and the game took them from there.
#pragma once

#include <array>
#include <cstddef>

#include "platform/pc_types.h"

struct KeyQueue {
    // Keys beyond this wait with the front end until the game has taken some.
    static constexpr std::size_t Capacity = 64;

    std::array<KeyCode, Capacity> Slots{};
    std::size_t Head = 0;
    std::size_t Count = 0;

    bool Empty() const { return Count == 0; }
    bool Full() const { return Count == Capacity; }
    std::size_t Room() const { return Capacity - Count; }

    // False (and the key not kept) when the queue is full.
    bool Post(KeyCode key) {
        if (Full()) return false;
        Slots[(Head + Count) % Capacity] = key;
        ++Count;
        return true;
    }

    // The oldest key; only when not Empty.
    KeyCode Peek() const { return Slots[Head]; }

    KeyCode Take() {
        KeyCode key = Slots[Head];
        Head = (Head + 1) % Capacity;
        --Count;
        return key;
    }

    void Clear() { Head = Count = 0; }
};
