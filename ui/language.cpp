/*
 * Keeps one pointer to the chosen catalogue and answers text lookups through it. Choose sets the
 * pointer; Translated finds the original's position in the sorted table and reads the catalogue's
 * text at the same position. Texts looked up before Choose come out as the originals.
 */
#include "ui/language.h"

#include <algorithm>

#include "generated/catalogues.h"

namespace texts {
namespace {

constexpr std::string_view Original = "fi";

// The catalogue chosen; null while the game speaks its own language.
const generated::Catalogue *Current = nullptr;

// The binary search needs the generator's order.
static_assert(std::is_sorted(generated::Originals.begin(), generated::Originals.end()));

} // namespace

bool Choose(std::string_view code) {
    if (code == Original) {
        Current = nullptr;
        return true;
    }
    for (const generated::Catalogue &catalogue : generated::Catalogues)
        if (catalogue.Code == code) {
            Current = &catalogue;
            return true;
        }
    return false;
}

std::string_view Chosen() { return Current != nullptr ? Current->Code : Original; }

std::string Languages() {
    std::string out(Original);
    for (const generated::Catalogue &catalogue : generated::Catalogues)
        out += ", " + std::string(catalogue.Code);
    return out;
}

std::string_view Translated(std::string_view original) {
    if (Current == nullptr) return original;
    const auto &all = generated::Originals;
    const auto found = std::lower_bound(all.begin(), all.end(), original);
    // lower_bound gives the first entry not less than the text, which may be a different one, so
    // equality is checked too.
    if (found == all.end() || *found != original) return original;
    const std::string_view text = Current->Texts[static_cast<std::size_t>(found - all.begin())];
    return text.empty() ? original : text;
}

} // namespace texts
