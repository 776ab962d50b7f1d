// What the build's converters (artc, fontc, iconc) share: how they name a character in an error
// and how they leave their output, whole or not at all.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace converter {

inline std::string CodePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Writes `text` to `path` and returns the exit status. After errors (errorCount > 0) nothing is
// written and an old output is removed: a stale file must not outlive the sources that broke it.
inline int Finish(std::string_view tool, int errorCount, const std::string &path, const std::string &text) {
    std::error_code ec;
    if (errorCount > 0) {
        std::filesystem::remove(path, ec);
        std::cerr << tool << ": " << errorCount << " error(s), " << path << " not written\n";
        return 1;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << path << ": error: cannot write\n";
        std::filesystem::remove(path, ec);
        return 1;
    }
    return 0;
}

} // namespace converter
