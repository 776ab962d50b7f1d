#include "screen/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

PString LongToStr(std::int32_t value) {
    char digits[12];
    // Work on the magnitude in 64 bits: the smallest 32-bit value has no 32-bit negation.
    std::int64_t v = value;
    std::uint64_t m = v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    PString s;
    if (value < 0) s.Append("-");
    while (n > 0) s.Append(std::string_view(&digits[--n], 1));
    return s;
}

PString IntToStr(std::uint16_t value) { return LongToStr(value); }

PString HexWord(std::uint16_t value) {
    constexpr char Hex[] = "0123456789ABCDEF";
    char out[4];
    for (int i = 0; i < 4; ++i) out[i] = Hex[(value >> (12 - 4 * i)) & 0xF];
    return PString(std::string_view(out, 4));
}

namespace {

constexpr int SignificantDigits = 12;

// The magnitude of x as twelve decimal digits, cut off (not rounded), and its exponent.
void TwelveDigits(double x, int (&d)[SignificantDigits], int &e) {
    for (int &digit : d) digit = 0;
    e = 0;
    if (x == 0) return;
    // Thirty digits, correctly rounded by the C library, then cut to twelve.
    char text[64];
    std::snprintf(text, sizeof text, "%.29e", std::fabs(x));
    int k = 0;
    for (const char *p = text; *p != 'e' && k < SignificantDigits; ++p)
        if (*p >= '0' && *p <= '9') d[k++] = *p - '0';
    const char *exp = text;
    while (*exp != 'e') ++exp;
    e = std::atoi(exp + 1);
}

} // namespace

PString RealToStr(double value, int width, int decimals) {
    if (!std::isfinite(value)) {
        // The game never makes one, but the function must not fail: a defined text, padded too.
        std::string_view text = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
        PString s;
        for (int pad = static_cast<int>(text.size()); pad < width; ++pad) s.Append(" ");
        return s.Append(text);
    }
    if (decimals > 11) decimals = 11;
    int d[SignificantDigits];
    int e;
    TwelveDigits(value, d, e);

    int k = decimals + e + 1;
    if (k > 11) k = 11;
    if (k < 0) {
        for (int &digit : d) digit = 0;
    } else {
        bool roundUp = d[k] >= 5;
        for (int i = k; i < SignificantDigits; ++i) d[i] = 0;
        if (roundUp) {
            int i = k - 1;
            while (i >= 0 && d[i] == 9) d[i--] = 0;
            if (i >= 0) {
                ++d[i];
            } else {
                // Carry out of the first digit: 1 followed by zeros, one place higher.
                d[0] = 1;
                ++e;
            }
        }
    }

    auto digitFor = [&](int place) {
        int i = e - place;
        return (i >= 0 && i < SignificantDigits) ? d[i] : 0;
    };
    char out[340]; // room for the widest double; PString keeps the first 255
    int n = 0;
    if (value < 0) out[n++] = '-';
    if (e < 0) {
        out[n++] = '0';
    } else {
        for (int place = e; place >= 0; --place) out[n++] = static_cast<char>('0' + digitFor(place));
    }
    if (decimals > 0) {
        out[n++] = '.';
        for (int place = -1; place >= -decimals; --place) out[n++] = static_cast<char>('0' + digitFor(place));
    }
    PString s;
    for (int pad = n; pad < width; ++pad) s.Append(" ");
    return s.Append(std::string_view(out, static_cast<std::size_t>(n)));
}
