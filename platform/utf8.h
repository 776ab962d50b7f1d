// The one UTF-8 decoder and encoder: the game's literals at compile time, the terminal's input,
// the window's and the page's key text, the converters. Pure and constexpr.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

inline constexpr char32_t Invalid = 0xFFFFFFFF;

struct Decoded {
    char32_t Code;      // Invalid for a malformed sequence (an overlong form, a surrogate, past U+10FFFF)
    std::size_t Length; // bytes taken; 0: the bytes end inside a sequence, more may come
};

// The character at the start of `bytes`, which must not be empty. A malformed sequence takes
// one byte, so decoding goes on at the next one.
constexpr Decoded DecodeFirst(std::string_view bytes) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char c = byte(0);
    if (c < 0x80) return {c, 1};
    std::size_t extra = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
    if (extra == 0) return {Invalid, 1};
    char32_t code = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k >= bytes.size()) return {Invalid, 0};
        if ((byte(k) & 0xC0) != 0x80) return {Invalid, 1};
        code = code << 6 | (byte(k) & 0x3F);
    }
    constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    if (code < Least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {Invalid, 1};
    return {code, extra + 1};
}

// Every character of a whole text; false at the first malformed or cut sequence.
template <typename Out> constexpr bool DecodeAll(std::string_view bytes, Out out) {
    while (!bytes.empty()) {
        Decoded d = DecodeFirst(bytes);
        if (d.Length == 0 || d.Code == Invalid) return false;
        out(d.Code);
        bytes.remove_prefix(d.Length);
    }
    return true;
}

inline void Append(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace utf8
