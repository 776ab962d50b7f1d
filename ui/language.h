// The language of the game's texts. The game is Finnish; a catalogue (po/*.po, made into tables
// at build time) gives its texts in another language, chosen once at start-up. A text without a
// translation shows as the original.
#pragma once

#include <string>
#include <string_view>

#include "screen/pstring.h"

namespace texts {

// "fi" (the original) or a catalogue's code; false, and the language unchanged, for any other.
bool Choose(std::string_view code);
std::string_view Chosen();

// The languages there are, "fi" first: "fi, en".
std::string Languages();

// `original` (code page 437, one of the game's texts) in the chosen language.
std::string_view Translated(std::string_view original);

} // namespace texts

// A game text in the chosen language: "Lopeta peli"_tr.
template <cp437::Utf8Literal L> std::string_view operator""_tr() {
    return texts::Translated(operator""_cp<L>());
}
