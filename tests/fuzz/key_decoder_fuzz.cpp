// libFuzzer target for the key decoder: any bytes a terminal (or line noise) can send must give
// keys or nothing, never a crash, a hang or a read past the bytes given. The input is decoded
// three ways, as the platform can meet it: all at once, with the escape delay passed after every
// byte, and in pieces through a buffer like the platform's, read in chunks while a slow game
// takes the keys; each input as from one of the terminal flavours.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/common/pc_keyboard.h"
#include "platform/terminal/key_decoder.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr KeyCode KeyEsc = MakeKey(0x1B, pc::scan::Esc);

terminal::TermFlavour Flavour = terminal::TermFlavour::Xterm; // this input's

[[noreturn]] void Broken(const char *what, Bytes bytes, bool settled) {
    std::fprintf(stderr, "key decoder: %s (settled %d, flavour %d) on", what, settled ? 1 : 0,
                 static_cast<int>(Flavour));
    for (std::uint8_t b : bytes) std::fprintf(stderr, " %02X", b);
    std::fputc('\n', stderr);
    std::abort();
}

// The promises every answer keeps: progress, never beyond the bytes, NeedMore only while the
// bytes can still grow into a sequence that is waited for. Every span given ends where its heap
// buffer ends (libFuzzer's input, or a copy made to measure), so that AddressSanitizer sees any
// read beyond the bytes.
terminal::Decoded Checked(Bytes bytes, bool settled) {
    terminal::Decoded d = terminal::DecodeKey(bytes, settled, Flavour);
    switch (d.Result) {
    case terminal::Decode::Key:
        if (d.Key == 0) Broken("a key of code 0", bytes, settled);
        [[fallthrough]];
    case terminal::Decode::Nothing:
        if (d.Length < 1) Broken("no progress", bytes, settled);
        if (d.Length > bytes.size()) Broken("length beyond the input", bytes, settled);
        break;
    case terminal::Decode::NeedMore: {
        if (settled) Broken("waits although settled", bytes, settled);
        if (d.Length != 0) Broken("a length with NeedMore", bytes, settled);
        if (bytes.size() > terminal::MaxSequence) Broken("waits past the longest sequence", bytes, settled);
        // A possible prefix: once the delay passes it goes whole, or an Esc key of its own
        // comes off the front and the rest is again a prefix.
        terminal::Decoded late = terminal::DecodeKey(bytes, true, Flavour);
        if (late.Result == terminal::Decode::NeedMore || late.Length < 1 || late.Length > bytes.size())
            Broken("a prefix that the delay does not settle", bytes, settled);
        if (late.Length < bytes.size()) {
            if (late.Result != terminal::Decode::Key || late.Key != KeyEsc)
                Broken("a prefix that is not one sequence", bytes, settled);
            if (terminal::DecodeKey(bytes.subspan(late.Length), false, Flavour).Result !=
                terminal::Decode::NeedMore)
                Broken("a prefix whose rest does not wait", bytes, settled);
        }
        break;
    }
    }
    return d;
}

// All at once: NeedMore can only come at the end, where the delay then passes.
std::vector<KeyCode> DecodeWhole(Bytes input) {
    std::vector<KeyCode> keys;
    bool settled = false;
    for (std::size_t used = 0; used < input.size();) {
        terminal::Decoded d = Checked(input.subspan(used), settled);
        if (d.Result == terminal::Decode::NeedMore) {
            settled = true; // nothing more comes
            continue;
        }
        if (d.Result == terminal::Decode::Key) keys.push_back(d.Key);
        used += d.Length;
    }
    return keys;
}

// A slow terminal: the delay passes after every byte, so nothing may ever wait.
void DecodeSettled(Bytes input) {
    for (std::size_t used = 0; used < input.size();) used += Checked(input.subspan(used), true).Length;
}

// A small generator for the chunk sizes and the game's pace, seeded from the input itself.
struct Schedule {
    std::uint64_t State;
    unsigned Next(unsigned n) {
        State = State * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>((State >> 33) % n);
    }
};

// The platform's keyboard: a byte buffer filled by reads of any size, decoded while the key
// queue has room, the queue emptied now and then by the game. With `delays` the escape delay
// may pass between two reads. Returns the keys in the order the game gets them.
std::vector<KeyCode> DecodeInPieces(Bytes input, std::uint64_t seed, bool delays) {
    constexpr std::size_t BufferSize = 256, QueueSize = 64;
    std::array<std::uint8_t, BufferSize> buffer{};
    std::size_t count = 0, queued = 0, next = 0;
    std::vector<KeyCode> keys;
    Schedule pace{seed};
    for (;;) {
        bool ended = next == input.size();
        bool settled = ended || (delays && pace.Next(4) == 0);
        std::size_t used = 0;
        while (used < count && queued < QueueSize) {
            std::vector<std::uint8_t> exact(buffer.begin() + static_cast<std::ptrdiff_t>(used),
                                            buffer.begin() + static_cast<std::ptrdiff_t>(count));
            terminal::Decoded d = Checked(exact, settled);
            if (d.Result == terminal::Decode::NeedMore) break;
            if (d.Result == terminal::Decode::Key) {
                keys.push_back(d.Key);
                ++queued;
            }
            used += d.Length;
        }
        for (std::size_t i = used; i < count; ++i) buffer[i - used] = buffer[i];
        count -= used;
        if (ended && count == 0) return keys;
        // A full buffer that holds no whole key would block the terminal's input for good.
        if (count == BufferSize && queued < QueueSize) Broken("the buffer fills up", input, settled);
        if (queued > 0) queued -= pace.Next(static_cast<unsigned>(queued) + 1);
        if (queued == QueueSize) queued = 0; // the game always takes keys in the end
        std::size_t room = BufferSize - count;
        std::size_t n = std::min<std::size_t>({room, input.size() - next, 1 + pace.Next(40)});
        for (std::size_t i = 0; i < n; ++i) buffer[count + i] = input[next + i];
        count += n;
        next += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Bytes input(data, size);
    std::uint64_t seed = size;
    for (std::uint8_t b : input) seed = seed * 31 + b;
    Flavour = static_cast<terminal::TermFlavour>(seed % 3); // Xterm, Rxvt, Linux
    std::vector<KeyCode> whole = DecodeWhole(input);
    DecodeSettled(input);
    // Without a delay between the pieces, how the bytes are cut up changes nothing.
    if (DecodeInPieces(input, seed, false) != whole) Broken("pieces decode differently", input, false);
    DecodeInPieces(input, seed, true);
    return 0;
}
