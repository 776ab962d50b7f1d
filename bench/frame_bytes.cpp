// zoltari_frame_bytes: what the terminal renderer sends for the game's own frames. The game runs
// on a platform of this file's own, with a virtual clock; the benchmark's player picks the keys
// from the screen, as it does in zoltari_bench. Each frame the real terminal would show (at
// every wait) goes through renderers with and without the scroll region and the saved cursor, on
// an 80 x 25 terminal and centred on 100 x 30, and through the bound of bench/diff_model (only
// the changed cells' bytes). After the key commands the game is quit from the main menu, and its
// ending types a story a character a tick.
//
//   zoltari_frame_bytes [--commands N] [--seed S] [--term NAME]
//
// Every renderer's output is fed to libvterm and checked cell by cell against its frame; the
// program fails when a frame comes out wrong, or when a renderer's bytes are not within its
// factor of the bound on the same frames (FigureChecks).
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/diff_model.h"
#include "bench/player.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "platform/platform.h"
#include "platform/terminal/frame.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "tests/terminal/vterm_view.h"

namespace {

using Screen = std::array<Cell, ScreenCells>;

constexpr const char *LastStoryLine = "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!";
constexpr std::uint64_t TickLimit = 4'000'000'000ull; // a game that never gets anywhere

// What a frame's bytes count towards.
enum Bucket { Start, Command, Typed, StoryOther, Other, BucketCount };

struct Tally {
    std::array<std::size_t, BucketCount> Bytes{};
};

// One renderer on one terminal, with libvterm showing what it sent.
struct Drawn {
    const char *Name;
    terminal::Renderer R;
    std::unique_ptr<vtest::Terminal> Vt;
    Tally Sum;
    std::size_t Checked = 0, Wrong = 0;
    std::string FirstWrong;
};

// The bound on the same terminal: the frames as libvterm's cells, diffed.
struct Bound {
    int Rows, Cols;
    const terminal::Renderer *Look; // its palette and glyphs, and where the frame sits
    pty::Screen Previous;
    bench::ModelTerminal Model;
    Tally Sum;
};

struct Run {
    std::uint64_t Limit = 1000;
    std::uint64_t Seed = 1;
    std::string Term = "xterm-256color";
    std::vector<Drawn> Renderers;
    std::vector<Bound> Bounds;
    std::array<std::size_t, BucketCount> Units{};
};

Run R;

// The platform's state: the clock, the key waiting, where the game is.
enum class Phase { Commands, Leaving, Story, Done };
struct Platform {
    std::uint64_t Now = 0;
    bool Pending = false;
    KeyCode Key = 0;
    Phase At = Phase::Commands;
    bool Counting = false;   // the last key was a command: its frames are the command's
    bool StoryBegun = false; // the ending's picture is out; then comes the story
    bench::Player Player;
    Screen Last{};
    bool Shown = false;
};

Platform P;

struct Finished {};

pty::Screen AsCells(const Bound &b, const Screen &s) {
    pty::Screen sc;
    sc.Rows = b.Rows;
    sc.Cols = b.Cols;
    sc.Cells.resize(static_cast<std::size_t>(b.Rows * b.Cols));
    int top = terminal::FrameTop(*b.Look), left = terminal::FrameLeft(*b.Look);
    for (int row = 0; row < MaxScreenRows; ++row)
        for (int col = 0; col < MaxScreenCols; ++col) {
            vtest::Seen want =
                vtest::Expected(*b.Look, s[static_cast<std::size_t>(row * MaxScreenCols + col)]);
            pty::Cell &c = sc.Cells[static_cast<std::size_t>((top + row) * b.Cols + left + col)];
            c.Glyph = want.Glyph;
            c.FgIndex = want.Fg;
            c.BgIndex = want.Bg;
            c.FgDefault = want.Fg < 0;
            c.BgDefault = want.Bg < 0;
            c.Bold = want.Bold;
            c.Blink = want.Blink;
            c.Reverse = want.Reverse;
        }
    return sc;
}

std::string RowText(const Screen &s, int row) {
    std::string text;
    for (int col = 0; col < MaxScreenCols; ++col)
        text += static_cast<char>(CellChar(s[static_cast<std::size_t>(row * MaxScreenCols + col)]));
    return text;
}

Bucket Classify(const Screen &now) {
    switch (P.At) {
    case Phase::Commands:
        return P.Counting ? Command : P.Player.Commands == 0 ? Start : Other;
    case Phase::Story: {
        if (!P.StoryBegun) {
            P.StoryBegun = true;
            return Other; // the ending's picture
        }
        int changed = 0, row = -1;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != P.Last[i]) {
                ++changed;
                row = static_cast<int>(i) / MaxScreenCols;
            }
        return changed == 1 && row == MaxScreenRows - 1 ? Typed : StoryOther;
    }
    default:
        return Other;
    }
}

// What the terminal platform does at each wait: the screen goes out when it changed.
void ShowChanges() {
    if (P.Shown && ScreenBuffer == P.Last) return;
    Bucket bucket = Classify(ScreenBuffer);
    if (bucket == Typed || bucket == StoryOther) ++R.Units[bucket];
    for (Drawn &d : R.Renderers) {
        std::string out;
        terminal::DrawFrame(d.R, ScreenBuffer, out);
        d.Sum.Bytes[bucket] += out.size();
        d.Vt->Feed(out);
        ++d.Checked;
        std::string wrong = vtest::Mismatch(*d.Vt, d.R, ScreenBuffer);
        if (!wrong.empty() && d.Wrong++ == 0) d.FirstWrong = wrong;
    }
    for (Bound &b : R.Bounds) {
        pty::Screen now = AsCells(b, ScreenBuffer);
        b.Sum.Bytes[bucket] += bench::MinimalDiff(b.Previous, now, b.Model).Bytes;
        b.Previous = std::move(now);
    }
    P.Last = ScreenBuffer;
    P.Shown = true;
}

void Press(char c) {
    P.Key = bench::KeyOf(c);
    P.Pending = true;
}

// The key a player would press now, looking at the screen, if any.
void Decide() {
    bench::View v = bench::Read([](int row) { return RowText(ScreenBuffer, row); });
    if (P.At == Phase::Commands && P.Player.Commands >= R.Limit) P.At = Phase::Leaving;
    switch (P.At) {
    case Phase::Commands: {
        char c = bench::NextKey(v, P.Player);
        P.Counting = c != 0;
        Press(c != 0 ? c : ' '); // the title or an ending: any key
        if (P.Counting) ++R.Units[Command];
        break;
    }
    case Phase::Leaving:
        P.Counting = false;
        if (v.Where == bench::Place::Elsewhere) {
            Press(' ');
        } else {
            if (v.Where == bench::Place::Menu) P.At = Phase::Story;
            Press(bench::Esc);
        }
        break;
    case Phase::Story:
        if (RowText(ScreenBuffer, MaxScreenRows - 1).find(LastStoryLine) != std::string::npos) {
            P.At = Phase::Done;
            throw Finished{};
        }
        break;
    case Phase::Done:
        throw Finished{};
    }
}

void Advance(std::uint64_t ticks) {
    P.Now += ticks;
    if (P.Now > TickLimit) {
        std::fputs("zoltari_frame_bytes: the game got nowhere\n", stderr);
        std::exit(1);
    }
}

} // namespace

namespace platform {

Geometry ReadGeometry() { return {MaxScreenCols, MaxScreenRows, true}; }
void SetTextMode() {}
void Present(const Cell *) { ShowChanges(); } // the cells are the game's ScreenBuffer
void ReleaseScreen(int) {}
void WriteStdoutLine(std::string_view) {}
void StartClock() { P.Now = 0; }
std::uint64_t ElapsedTicks() { return P.Now; }

void PollKeys(KeyQueue &queue) {
    if (P.Pending && queue.Post(P.Key)) P.Pending = false;
}

// The player looks at the screen whenever the game would wait for a key; time passes otherwise.
void Wait(std::uint64_t deadline, bool wakeOnKey) {
    if (wakeOnKey && !P.Pending) Decide();
    if (wakeOnKey && P.Pending) return;
    Advance(deadline == NoDeadline ? 1 : deadline > P.Now ? deadline - P.Now : 0);
}

std::uint64_t RandomSeed() { return R.Seed; }

std::string_view TextLanguage() { return "fi"; }

} // namespace platform

namespace {

double PerUnit(std::size_t bytes, std::size_t units) {
    return units == 0 ? NAN : static_cast<double>(bytes) / static_cast<double>(units);
}

std::string Figure(std::size_t bytes, std::size_t units) {
    if (units == 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", PerUnit(bytes, units));
    return text;
}

void Row(const std::string &size, const char *name, const Tally &t) {
    std::printf("| %-8s | %-30s | %15s | %19s | %21s |\n", size.c_str(), name,
                Figure(t.Bytes[Command], R.Units[Command]).c_str(),
                Figure(t.Bytes[Typed], R.Units[Typed]).c_str(),
                Figure(t.Bytes[StoryOther], R.Units[StoryOther]).c_str());
}

// Each renderer against the bound of its terminal size, over the same frames: a key command
// within the target's 1.2 times the bound (the renderers measured 0.47 to 0.68 of it), a typed
// character within 10 times the bound's two or three bytes (they measured 3.4 to 6.3 times it:
// the cursor goes back to the top left after every frame). A repaint of the row or the screen
// is far beyond either. False, with a line for each miss, when one is missed.
bool FigureChecks(std::size_t kinds) {
    struct Limit {
        Bucket Of;
        const char *Unit;
        double Factor;
    };
    constexpr std::array<Limit, 2> Limits{{{Command, "key command", 1.2}, {Typed, "typed character", 10}}};
    bool met = true;
    for (std::size_t i = 0; i < R.Renderers.size(); ++i) {
        const Drawn &d = R.Renderers[i];
        const Bound &b = R.Bounds[i / kinds];
        for (const Limit &l : Limits) {
            double ours = PerUnit(d.Sum.Bytes[l.Of], R.Units[l.Of]);
            double bound = PerUnit(b.Sum.Bytes[l.Of], R.Units[l.Of]);
            if (ours <= l.Factor * bound) continue; // NaN (no such frame) fails too
            met = false;
            std::fprintf(
                stderr,
                "zoltari_frame_bytes: %s on %dx%d: %.1f bytes per %s, more than %.1f x the bound's %.1f\n",
                d.Name, d.R.Front.Cols, d.R.Front.Rows, ours, l.Unit, l.Factor, bound);
        }
    }
    return met;
}

[[noreturn]] void Usage() {
    std::fputs("usage: zoltari_frame_bytes [--commands N] [--seed S] [--term NAME]\n", stderr);
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) Usage();
        if (arg == "--commands")
            R.Limit = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seed")
            R.Seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--term")
            R.Term = argv[++i];
        else
            Usage();
    }
    terminal::Capabilities caps;
    if (!terminal::LoadCapabilitiesOf(R.Term.c_str(), caps) || !terminal::CanRender(caps)) {
        std::fprintf(stderr, "zoltari_frame_bytes: terminfo has no usable %s\n", R.Term.c_str());
        return 1;
    }
    terminal::GlyphTable utf8 = terminal::MakeGlyphTable(true, nullptr);
    struct Kind {
        const char *Name;
        bool Scroll, Saved;
    };
    constexpr std::array<Kind, 4> Kinds{{{"scroll region, saved cursor", true, true},
                                         {"no scroll region", false, true},
                                         {"no saved cursor", true, false},
                                         {"neither", false, false}}};
    constexpr std::array<std::pair<int, int>, 2> Sizes{{{25, 80}, {30, 100}}};
    R.Renderers.reserve(Kinds.size() * Sizes.size());
    for (auto [rows, cols] : Sizes)
        for (const Kind &k : Kinds) {
            Drawn d{k.Name,
                    terminal::MakeRenderer(caps, {utf8, k.Scroll, k.Saved}, rows, cols),
                    std::make_unique<vtest::Terminal>(rows, cols),
                    {},
                    0,
                    0,
                    {}};
            d.Vt->Feed(terminal::EnterSequence(d.R));
            R.Renderers.push_back(std::move(d));
        }
    for (std::size_t i = 0; i < Sizes.size(); ++i) {
        Bound b{Sizes[i].first, Sizes[i].second, &R.Renderers[i * Kinds.size()].R, {}, {}, {}};
        b.Previous.Rows = b.Rows;
        b.Previous.Cols = b.Cols;
        b.Previous.Cells.resize(static_cast<std::size_t>(b.Rows * b.Cols));
        R.Bounds.push_back(std::move(b));
    }

    std::uint64_t games = 0;
    try {
        for (;;) {
            ZeroProgramState();
            RunGame();
            ++games;
        }
    } catch (const Finished &) {
    }

    std::printf("zoltari_frame_bytes: %s, %" PRIu64 " key commands (seed %" PRIu64 "), %zu typed characters, "
                "%zu other story frames, %" PRIu64 " games ended\n\n",
                R.Term.c_str(), R.Limit, R.Seed, R.Units[Typed], R.Units[StoryOther], games);
    std::printf("| terminal | renderer                       | per key command | per typed character | "
                "per other story frame |\n");
    std::printf("|----------|--------------------------------|----------------:|--------------------:|"
                "----------------------:|\n");
    bool wrong = false;
    for (std::size_t i = 0; i < Sizes.size(); ++i) {
        std::string size = std::to_string(Sizes[i].second) + " x " + std::to_string(Sizes[i].first);
        for (std::size_t k = 0; k < Kinds.size(); ++k)
            Row(size, Kinds[k].Name, R.Renderers[i * Kinds.size() + k].Sum);
        Row(size, "bound: only the changed cells", R.Bounds[i].Sum);
    }
    std::printf(
        "\nBytes per unit. The bound keeps no cursor rest and uses only CUP; the renderers move the cursor\n"
        "back to the screen's top left cell after every frame.\n");
    for (const Drawn &d : R.Renderers) {
        if (d.Wrong == 0) continue;
        wrong = true;
        std::fprintf(stderr, "zoltari_frame_bytes: %s on %dx%d: %zu of %zu frames wrong, first %s\n", d.Name,
                     d.R.Front.Cols, d.R.Front.Rows, d.Wrong, d.Checked, d.FirstWrong.c_str());
    }
    if (!wrong)
        std::printf("Every renderer's output (%zu frames each) matched its frames in libvterm.\n",
                    R.Renderers.front().Checked);
    const bool withinBound = FigureChecks(Kinds.size());
    if (withinBound)
        std::printf(
            "Every renderer stayed within 1.2 x the bound per key command and 10 x per typed character.\n");
    return wrong || !withinBound ? 1 : 0;
}
