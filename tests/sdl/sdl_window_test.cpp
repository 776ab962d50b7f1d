// The window under SDL's offscreen driver: its pixels read back and held cell by cell against the
// shared VGA drawing (colours, the ninth column, blink and cursor in both phases, both cell
// widths), and a whole game played with keys pushed as SDL events, whose final screen must be
// the one the scripted platform gives for the same seed and keys at the same ticks.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/lifecycle.h"
#include "platform/common/frontend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"
#include "platform/vga/vga_palette.h"
#include "tests/sdl/screen_pixels.h"
#include "ui/pictures.h"

namespace {

screenpx::Image WindowImage() {
    sdlwin::ShownImage shown = sdlwin::WindowPixels();
    return {shown.Width, shown.Height, std::move(shown.Pixels)};
}

// The screen's dots read back out of a picture of the window.
screenpx::Image ScreenIn(const screenpx::Image &window) {
    SDL_Rect r = sdlwin::ShownRect();
    return screenpx::SampleScreen(window, {r.x, r.y, r.w, r.h}, sdlwin::ScreenWidth());
}

screenpx::Image ShownScreen() { return ScreenIn(WindowImage()); }

void OpenWindow(bool nineDot) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    sdlwin::WindowOptions options;
    options.NineDot = nineDot;
    ASSERT_EQ(sdlwin::Open(options), "");
    platform::SetTextMode();
    platform::StartClock();
}

// Every colour as foreground on black and as background, blinking cells, and the line glyphs
// whose ninth column repeats the eighth beside letters whose ninth column stays background.
std::vector<Cell> Fixture() {
    std::vector<Cell> cells(ScreenCells, MakeCell(' ', 0x07));
    for (int i = 0; i < 16; ++i) {
        cells[static_cast<std::size_t>(80 + i)] = MakeCell(0xDB, static_cast<std::uint8_t>(i));
        cells[static_cast<std::size_t>(160 + i)] =
            MakeCell('A', static_cast<std::uint8_t>((i & 7) << 4 | 0x0F));
    }
    const char *text = "Vilkkuu";
    for (int i = 0; text[i] != 0; ++i)
        cells[static_cast<std::size_t>(240 + i)] = MakeCell(static_cast<std::uint8_t>(text[i]), 0x8E);
    for (int i = 0; i < 20; ++i) {
        cells[static_cast<std::size_t>(320 + i)] = MakeCell(i % 2 == 0 ? 0xC4 : 0xCD, 0x1F);
        cells[static_cast<std::size_t>(400 + i)] = MakeCell(i % 2 == 0 ? 0xB3 : 'M', 0x1F);
    }
    return cells;
}

// Each frame's picture, kept as it comes and read back after the frames: reading one back takes
// longer than a frame lasts, and in the frame it would hold the window's next frames up.
struct ShownFrame {
    screenpx::Image Window;
    vga::Phases Phases;
};
std::vector<ShownFrame> Frames;

void KeepFrame() { Frames.push_back({WindowImage(), sdlwin::ShownPhases()}); }

TEST(SdlScreen, PixelsAreTheVgaDrawingInBothPhasesAndCellWidths) {
    for (bool nineDot : {true, false}) {
        SCOPED_TRACE(nineDot ? "9-dot" : "8-dot");
        OpenWindow(nineDot);
        std::vector<Cell> cells = Fixture();
        Frames.clear();
        sdlwin::SetFrameObserver(KeepFrame);
        platform::Present(cells.data());
        // 12 ticks, some 660 ms: more than one whole blink period of 32 frames (457 ms), from
        // now on the clock (the game is told a tick only in its waits).
        platform::Wait(frontend::GameClock().Ticks(frontend::NowNs()) + 12, false);
        sdlwin::SetFrameObserver(nullptr);

        EXPECT_EQ(sdlwin::ScreenWidth(), nineDot ? 720 : 640);
        bool blink[2] = {false, false}, cursor[2] = {false, false};
        for (std::size_t i = 0; i < Frames.size(); ++i) {
            const std::vector<int> bad = screenpx::BadCells(
                ScreenIn(Frames[i].Window), screenpx::Expected(cells.data(), nineDot, Frames[i].Phases));
            EXPECT_TRUE(bad.empty()) << "frame " << i << ": cell " << bad.front();
            blink[Frames[i].Phases.BlinkOn ? 1 : 0] = true;
            cursor[Frames[i].Phases.CursorOn ? 1 : 0] = true;
        }
        EXPECT_TRUE(blink[0] && blink[1]) << "both blink phases";
        EXPECT_TRUE(cursor[0] && cursor[1]) << "both cursor phases";
        // A frame for each cursor toggle (every 8 frames of 70 Hz) and the first, no more.
        EXPECT_LE(Frames.size(), 660u / 114 + 2);
        EXPECT_GE(Frames.size(), 4u);

        screenpx::Image shown = ShownScreen();
        int cw = sdlwin::ScreenWidth() / MaxScreenCols;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(shown.At(i * cw + 3, 16 + 8), vga::Palette[static_cast<std::size_t>(i)])
                << "colour " << i;
        sdlwin::Close();
    }
}

// The game: Space at the title, an unknown key on the main menu, Esc.
struct GameRun {
    int stage = 0;
    bool titleMatched = false;
    std::string bottomRow;
    std::vector<std::pair<KeyCode, std::uint64_t>> keys; // what was pushed, at which tick
    std::array<Cell, ScreenCells> last{};
    int stillFrames = 0;
};
GameRun Played;

void Push(SDL_Scancode scancode, SDL_Keycode sym, const char *text, KeyCode key) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = scancode;
    down.key.keysym.sym = sym;
    SDL_PushEvent(&down);
    if (text != nullptr) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
        SDL_PushEvent(&typed);
    }
    Played.keys.emplace_back(key, platform::ElapsedTicks());
}

bool CellsShow(const Cell *cells, std::string_view text) {
    std::string chars;
    for (int i = 0; i < ScreenCells; ++i) chars += static_cast<char>(CellChar(cells[i]));
    return chars.find(text) != std::string::npos;
}

void PlayGameFrame() {
    const Cell *cells = sdlwin::ShownCells();
    if (Played.stage == 0 && std::equal(cells, cells + ScreenCells, TitlePicture.begin())) {
        Played.titleMatched =
            screenpx::BadCells(ShownScreen(), screenpx::Expected(cells, true, sdlwin::ShownPhases())).empty();
        Push(SDL_SCANCODE_SPACE, ' ', " ", 0x2039);
        Played.stage = 1;
    } else if (Played.stage == 1 && CellsShow(cells, "Lopeta peli")) {
        Push(SDL_SCANCODE_X, 'x', "x", 0x782D);
        Played.stage = 2;
    } else if (Played.stage == 2) {
        std::string row = screenpx::RowText(ShownScreen(), 24);
        if (row.starts_with("Tuntematon")) {
            Played.bottomRow = row;
            Push(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, nullptr, 0x1B01);
            Played.stage = 3;
        }
    } else if (Played.stage == 3 && !CellsShow(cells, "Lopeta peli")) {
        // The ending: once its text stands still (three frames, some 340 ms), a key ends it.
        bool same = std::equal(cells, cells + ScreenCells, Played.last.begin());
        Played.stillFrames = same ? Played.stillFrames + 1 : 0;
        if (Played.stillFrames == 3) Push(SDL_SCANCODE_SPACE, ' ', " ", 0x2039);
    }
    std::copy(cells, cells + ScreenCells, Played.last.begin());
}

std::vector<Cell> ScriptedFinalScreen(std::uint64_t seed) {
    std::string command = std::string(SCRIPTED_SCREEN) + " " + std::to_string(seed);
    for (auto [key, tick] : Played.keys) {
        char word[32];
        std::snprintf(word, sizeof word, " %04X@%llu", key, static_cast<unsigned long long>(tick));
        command += word;
    }
    std::vector<Cell> cells;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return cells;
    unsigned value = 0;
    while (std::fscanf(pipe, "%x", &value) == 1) cells.push_back(static_cast<Cell>(value));
    pclose(pipe);
    return cells;
}

TEST(SdlGame, SpaceThenAnUnknownKeyThenEscPlaysToTheLamerEnding) {
    OpenWindow(true);
    frontend::SetSeed(4242);
    sdlwin::SetFrameObserver(PlayGameFrame);
    const GameResult result = RunGame();
    sdlwin::SetFrameObserver(nullptr);

    EXPECT_TRUE(Played.titleMatched);
    EXPECT_EQ(Played.stage, 3);
    EXPECT_EQ(Played.bottomRow, "Tuntematon avain 0x782D. Win95 virhe 089!");
    EXPECT_EQ(result.End, GameEnd::Quit);

    const Cell *final = sdlwin::ShownCells();
    screenpx::Image shown = ShownScreen();
    EXPECT_TRUE(screenpx::BadCells(shown, screenpx::Expected(final, true, sdlwin::ShownPhases())).empty());
    EXPECT_NE(screenpx::RowText(shown, 2).find("Rahhaa...........: 500 markkaa"), std::string::npos);
    EXPECT_NE(screenpx::RowText(shown, 5).find("Yleinen arvosana"), std::string::npos);

    std::vector<Cell> expected = ScriptedFinalScreen(4242);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(ScreenCells));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), final));
    sdlwin::Close();
}

} // namespace

namespace {

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = SDL_GetWindowID(sdlwin::Window());
    SDL_PushEvent(&e);
}

// The game's tick clock, as the shell's wait reads it.
std::uint64_t ClockTicks() { return frontend::GameClock().Ticks(frontend::NowNs()); }

// Minimized, the game's clock stands still and what is typed is forgotten; restored, the clock
// goes on from where it stood.
TEST(SdlWindow, MinimizingPausesTheClockAndDropsKeys) {
    OpenWindow(true);
    KeyQueue queue;
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    platform::PollKeys(queue);
    std::uint64_t before = ClockTicks();
    Push(SDL_SCANCODE_A, 'a', "a", 0x611E);
    SDL_Delay(300); // some 5 ticks of real time
    platform::PollKeys(queue);
    EXPECT_EQ(ClockTicks(), before);
    EXPECT_TRUE(queue.Empty());

    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    platform::PollKeys(queue);
    SDL_Delay(300);
    std::uint64_t after = ClockTicks();
    EXPECT_GE(after, before + 4);
    EXPECT_LE(after, before + 7);
    Push(SDL_SCANCODE_A, 'a', "a", 0x611E);
    platform::PollKeys(queue);
    ASSERT_FALSE(queue.Empty());
    EXPECT_EQ(queue.Take(), 0x611E);
    sdlwin::Close();
}

} // namespace

namespace {

// Every glyph in many colours, blinking text, and the words that a dropped dot column misreads.
std::vector<Cell> AllGlyphs() {
    std::vector<Cell> cells(ScreenCells, MakeCell(' ', 0x07));
    for (int g = 0; g < 256; ++g) {
        auto fg = static_cast<std::uint8_t>(g % 15 + 1), bg = static_cast<std::uint8_t>(g / 15 % 8);
        if (fg == bg) fg = 0x0F;
        cells[static_cast<std::size_t>(g)] =
            MakeCell(static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(bg << 4 | fg));
    }
    const std::string words[] = {"Muuta Lopeta ohjelma", "Il1| IlIlIl lIlIlI", "mmmm MMMM wwww WWWW"};
    for (int r = 0; r < 3; ++r)
        for (std::size_t i = 0; i < words[r].size(); ++i)
            cells[static_cast<std::size_t>((10 + r) * 80) + i] =
                MakeCell(static_cast<std::uint8_t>(words[r][i]), r == 2 ? 0x8E : 0x1F);
    return cells;
}

struct WindowSize {
    int w, h;
    bool nineDot;
};

// At each size the picture is the largest 4:3, centred; every pixel is the mean of the dots under it
// by area, and all 2000 cells read back from the pixels alone.
TEST(SdlScreen, EverySizeShowsEveryDotAndReadsBackCellForCell) {
    const WindowSize sizes[] = {
        {640, 400, true},   {640, 400, false},  {700, 525, true},   {720, 540, true},   {800, 600, true},
        {993, 745, true},   {1024, 768, true},  {1067, 800, true},  {1067, 800, false}, {1366, 768, true},
        {1440, 1080, true}, {1920, 1080, true}, {2667, 2000, true}, {3840, 2160, true},
    };
    std::vector<Cell> cells = AllGlyphs();
    for (const WindowSize &size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + (size.nineDot ? "" : " 8-dot"));
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        sdlwin::WindowOptions options;
        options.NineDot = size.nineDot;
        options.Width = size.w;
        options.Height = size.h;
        ASSERT_EQ(sdlwin::Open(options), "");
        platform::SetTextMode();
        platform::Present(cells.data());

        SDL_Rect r = sdlwin::ShownRect();
        EXPECT_TRUE(r.h == size.h || r.w == size.w) << "the largest that fits";
        EXPECT_LE(std::abs(3 * r.w - 4 * r.h), 3) << r.w << "x" << r.h << " is 4:3";
        EXPECT_LE(std::abs(2 * r.x + r.w - size.w), 1);
        EXPECT_LE(std::abs(2 * r.y + r.h - size.h), 1);

        screenpx::Image window = WindowImage();
        ASSERT_EQ(window.Width, size.w);
        screenpx::Image expected = screenpx::Expected(cells.data(), size.nineDot, sdlwin::ShownPhases());
        screenpx::Image picture{r.w, r.h, {}};
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) picture.Pixels.push_back(window.At(r.x + x, r.y + y));
        EXPECT_LE(screenpx::MaxDifference(picture, screenpx::ScaledByArea(expected, r.w, r.h)), 1);
        EXPECT_EQ(window.At(0, 0) | window.At(size.w - 1, size.h - 1), 0u) << "black around it";

        screenpx::Image read = screenpx::SampleScreen(window, {r.x, r.y, r.w, r.h}, sdlwin::ScreenWidth());
        std::vector<int> bad = screenpx::BadCells(read, expected);
        EXPECT_TRUE(bad.empty()) << bad.size() << " cells misread, the first " << bad.front();
        EXPECT_EQ(screenpx::RowText(read, 10), "Muuta Lopeta ohjelma");
        EXPECT_EQ(screenpx::RowText(read, 11), "Il1| IlIlIl lIlIlI");
        sdlwin::Close();
    }
}

} // namespace
