// The words drawn in the pictures, where a language has its own for them: written over the
// original in the original's colours, the rest of its cells blanked.
#include <algorithm>
#include <array>
#include <string_view>

#include "screen/text_screen.h"
#include "ui/language.h"
#include "ui/pictures.h"

namespace {

struct Caption {
    const Cell *Picture;
    int Col;
    int Row;
    std::string_view Text; // as the picture has it
};

// room: 35, the rest of the row is blank
const Caption Version{TitlePicture.data(), 45, 21, "- VERSIO 1.00 FINAL -"_cp};
const Caption Rights{TitlePicture.data(), 40, 24, "kAiKKi 0iKeUdEt vArAsTeTtU"_cp};
// room: 76
const Caption LamerStory1{LamerPicture.data(), 4, 14,
                          "k0ska l0pet1t dA sC3n3SSa 0leMisEn, siNuzta tuLi tAAs lAmEri."_cp};
// room: 65
const Caption LamerStory2{LamerPicture.data(), 15, 15, "vaJoat epÄsUoSioN pAsKaisEEn sUoHon jA"_cp};
// room: 68
const Caption LamerStory3{LamerPicture.data(), 12, 16, "teEt iTsarIn kÄymÄllÄ mB-nEtisSä."_cp};
const Caption PoliceCar{CaughtPicture.data(), 11, 2, "POLL"_cp};

const auto Captions =
    std::to_array<const Caption *>({&Version, &Rights, &LamerStory1, &LamerStory2, &LamerStory3, &PoliceCar});

} // namespace

void PutCaptions(const Cell *picture) {
    for (const Caption *caption : Captions) {
        if (caption->Picture != picture) continue;
        const std::string_view text = texts::Translated(caption->Text);
        if (text == caption->Text) continue;
        const std::size_t width = std::max(text.size(), caption->Text.size());
        const std::size_t first = static_cast<std::size_t>(caption->Row * 80 + caption->Col); // 80 wide
        for (std::size_t i = 0; i < width; ++i) {
            // Past the original's end the last of its colours goes on.
            const std::size_t from = first + std::min(i, caption->Text.size() - 1);
            const auto attr = static_cast<std::uint8_t>(picture[from] >> 8);
            const auto ch = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
            const int col = caption->Col + static_cast<int>(i);
            FillRect(col, caption->Row, col, caption->Row, ch, attr);
        }
    }
}
