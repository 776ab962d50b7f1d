// Game texts: code page 437 bytes, written in the source as UTF-8 and converted at compile time.
//
//   constexpr std::string_view Hello = "Hyvää päivää"_cp;   // bytes 0x84 for ä
//
// A character that code page 437 cannot show is a compile error. PString is the game's
// fixed-capacity text (a length and up to 255 characters, as on the PC): building messages
// never allocates, and anything beyond 255 characters is cut off.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/cp437_table.h"

namespace cp437 {

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input yields 0xFFFFFFFF.
constexpr char32_t DecodeUtf8(const char *s, std::size_t n, std::size_t &i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        i += 1;
        return c;
    }
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0 || i + extra >= n + 1) return 0xFFFFFFFF;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
    i += 1 + extra;
    return cp;
}

// The byte that shows code point cp; printable ASCII maps to itself.
constexpr int ByteFor(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    for (int byte = 1; byte < 256; ++byte)
        if (Glyphs[byte].Unicode == cp && !(byte >= 0x20 && byte < 0x7F)) return byte;
    return -1;
}

template <std::size_t N> struct Utf8Literal {
    char Text[N]{};
    consteval Utf8Literal(const char (&s)[N]) { std::copy_n(s, N, Text); }
};

template <Utf8Literal L> consteval std::size_t EncodedLength() {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < sizeof(L.Text);) {
        DecodeUtf8(L.Text, sizeof(L.Text) - 1, i);
        ++count;
    }
    return count;
}

template <Utf8Literal L> consteval auto Encode() {
    std::array<char, EncodedLength<L>() + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < sizeof(L.Text);) {
        int byte = ByteFor(DecodeUtf8(L.Text, sizeof(L.Text) - 1, i));
        if (byte < 0) throw "character has no code page 437 form"; // compile error by design
        out[n++] = static_cast<char>(byte);
    }
    return out;
}

template <Utf8Literal L> inline constexpr auto Encoded = Encode<L>();

} // namespace cp437

template <cp437::Utf8Literal L> constexpr std::string_view operator""_cp() {
    return {cp437::Encoded<L>.data(), cp437::Encoded<L>.size() - 1};
}

// A text of up to 255 code page 437 characters.
struct PString {
    std::uint8_t Length = 0;
    std::array<char, 255> Chars{};

    constexpr PString() = default;
    constexpr PString(std::string_view s) { Append(s); }

    constexpr PString &Append(std::string_view s) {
        std::size_t room = Chars.size() - Length;
        std::size_t n = std::min(room, s.size());
        for (std::size_t i = 0; i < n; ++i) Chars[Length + i] = s[i];
        Length = static_cast<std::uint8_t>(Length + n);
        return *this;
    }
    constexpr std::string_view View() const { return {Chars.data(), Length}; }
    constexpr operator std::string_view() const { return View(); }
    friend constexpr bool operator==(const PString &a, const PString &b) { return a.View() == b.View(); }
};

constexpr PString operator+(PString a, std::string_view b) { return a.Append(b); }
constexpr PString operator+(PString a, const PString &b) { return a.Append(b.View()); }
constexpr PString operator+(std::string_view a, const PString &b) { return PString(a).Append(b.View()); }
