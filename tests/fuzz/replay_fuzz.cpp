// The replay reader under libFuzzer: any bytes give a replay or a reason, never a crash, a hang
// or undefined behaviour; a replay read is written back to the same text's meaning.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/common/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const replay::Parsed parsed = replay::Parse(text);
    if (!parsed.Game) {
        if (parsed.Error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const replay::Replay &game = *parsed.Game;
    const replay::Parsed back = replay::Parse(replay::TextOf(game));
    if (!back.Game || back.Game->Keys != game.Keys || back.Game->Seed != game.Seed ||
        back.Game->Ended.has_value() != game.Ended.has_value() ||
        (game.Ended && !replay::SameResult(back.Game->Ended->Result, game.Ended->Result)))
        std::abort();
    return 0;
}
