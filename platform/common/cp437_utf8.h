// Code page 437 text as UTF-8: what the front ends print on standard output or hand to a browser.
#pragma once

#include <string>
#include <string_view>

#include "screen/cp437_table.h"

namespace cp437 {

inline void AppendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Code page 437 has nothing beyond the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::string Utf8Of(std::string_view text) {
    std::string out;
    for (char c : text) AppendUtf8(out, Glyphs[static_cast<unsigned char>(c)].Unicode);
    return out;
}

} // namespace cp437
