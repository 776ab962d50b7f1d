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

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace cp437 {

template <std::size_t N> struct Utf8Literal {
    char Text[N]{};
    consteval Utf8Literal(const char (&s)[N]) { std::copy_n(s, N, Text); }
};

template <Utf8Literal L> consteval std::string_view Source() { return {L.Text, sizeof(L.Text) - 1}; }

template <Utf8Literal L> consteval std::size_t EncodedLength() {
    std::size_t count = 0;
    if (!utf8::DecodeAll(Source<L>(), [&](char32_t) { ++count; })) throw "not UTF-8"; // compile error
    return count;
}

template <Utf8Literal L> consteval auto Encode() {
    std::array<char, EncodedLength<L>() + 1> out{};
    std::size_t n = 0;
    utf8::DecodeAll(Source<L>(), [&](char32_t cp) {
        int byte = ByteFor(cp);
        if (byte < 0) throw "character has no code page 437 form"; // compile error by design
        out[n++] = static_cast<char>(byte);
    });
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
