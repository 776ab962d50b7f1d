// Debian's emscripten ships libc++ 14, which has no to_chars / from_chars for double. The score
// file's text form uses them, so the web build puts in the two it needs, built on the C library
// (always the "C" locale here): the shortest %g form that reads back exactly, and strtod over
// exactly the characters from_chars would take (no blanks, no '+', no hex).
#pragma once

#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char *first, char *last, double value) {
    char buf[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value || precision == 17) break;
    }
    const std::size_t n = std::strlen(buf);
    if (static_cast<std::size_t>(last - first) < n) return {last, errc::value_too_large};
    std::memcpy(first, buf, n);
    return {first + n, errc{}};
}

inline from_chars_result from_chars(const char *first, const char *last, double &value) {
    const std::string text(first, last);
    const bool sign = !text.empty() && text[0] == '-';
    const std::size_t digit = sign ? 1 : 0;
    if (text.size() <= digit || text.find_first_of(" \t\n\v\f\r+") == 0 ||
        (text.size() > digit + 1 && text[digit] == '0' && (text[digit + 1] == 'x' || text[digit + 1] == 'X')))
        return {first, errc::invalid_argument};
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - text.c_str()), errc::result_out_of_range};
    value = v;
    return {first + (end - text.c_str()), errc{}};
}

} // namespace std

#endif
