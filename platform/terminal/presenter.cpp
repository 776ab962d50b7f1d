#include "platform/terminal/presenter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal.h"

namespace terminal {
namespace {

std::optional<Renderer> R;
std::array<Cell, ScreenCells> Given{}; // the game's cells as last given

// xterm's and mlterm's key modes, so that the keypad's digits are told from the main row's with
// Num Lock on too and Alt comes as Esc: saved first (XTSAVE), put back as they were (XTRESTORE).
bool KeyModes = false;
constexpr std::string_view KeyModesSave = "\x1b[?1035;1036s";
constexpr std::string_view KeyModesBack = "\x1b[?1035;1036r";

// The line that says a replay is playing: on the row below the screen when the terminal has one,
// else in xterm's title (its own title pushed and popped again).
std::string Caption;
bool CaptionDirty = false;
bool CaptionBelow = false; // shown on the row below the screen
bool TitlePushed = false;

void DrawCaption(std::string &out) {
    const Capabilities &caps = R->Setup.Caps;
    const FrontState &front = R->Front;
    const int below = FrameTop(*R) + MaxScreenRows;
    if (Fits(*R) && below < front.Rows) {
        if (Caption.empty() && !CaptionBelow) return;
        std::string text = TerminalText(R->Setup.Options.Glyphs, Caption.substr(0, MaxScreenCols));
        out += Expand(caps.cup, below, FrameLeft(*R)) + caps.sgr0 + text + caps.el;
        out += Expand(caps.cup, front.Row, front.Col);
        R->Front.PenKnown = false;
        CaptionBelow = !Caption.empty();
    } else if (KeyModes) {
        if (!Caption.empty()) {
            if (!TitlePushed) out += "\x1b[22;2t";
            TitlePushed = true;
            out += "\x1b]2;" + cp437::Utf8Of(Caption) + "\x07";
        } else if (TitlePushed) {
            out += "\x1b[23;2t";
            TitlePushed = false;
        }
    }
}

} // namespace

void SetCaption(std::string_view line) {
    Caption = std::string(line);
    CaptionDirty = true;
}

void StartPresenter(const TerminalSetup &setup, int rows, int cols) {
    KeyModes = setup.Kind.XtermKeyModes;
    RendererOptions options;
    options.Glyphs = setup.Glyphs;
    // A saved cursor would make a typed character 8 bytes instead of 12, but terminals that keep
    // one saved cursor for both screens (libvterm's) would then bring the game's back instead
    // of the shell's when the alternate screen is left, and the score would land elsewhere.
    options.SavedCursor = false;
    R.emplace(MakeRenderer(setup.Caps, options, rows, cols));
}

void ResizePresenter(int rows, int cols) { Resize(*R, rows, cols); }

bool TerminalFits() { return R && Fits(*R); }

void InvalidateScreen() {
    if (R) Invalidate(*R);
}

void SetCells(const Cell *cells) { std::copy(cells, cells + ScreenCells, Given.begin()); }

void Present() {
    std::string out;
    if (!R->Front.Cleared) CaptionDirty = CaptionDirty || !Caption.empty(); // this frame clears it
    DrawFrame(*R, Given, out);
    if (CaptionDirty) DrawCaption(out);
    CaptionDirty = false;
    WriteAll(out);
}

std::string EnterBytes() {
    std::string out = EnterSequence(*R) + R->Setup.Caps.smkx; // the keypad's own sequences
    if (KeyModes)
        out += std::string(KeyModesSave) + std::string(NumLockHandlingOff) + std::string(MetaSendsEscapeOn);
    return out;
}

namespace {

std::string Leaving() {
    std::string out = KeyModes ? std::string(KeyModesBack) : std::string();
    if (TitlePushed) out += "\x1b[23;2t";
    return out + R->Setup.Caps.rmkx + LeaveSequence(*R);
}

} // namespace

std::string LeaveBytes() {
    std::string out = Leaving();
    TitlePushed = false;
    return out;
}

// Erased first on every terminal: GNU screen, by default, ignores the switch of screens and
// would go on showing the game's.
std::string SignalBytes() { return EraseSequence(*R) + Leaving(); }

void ShowFinalRows(int rows, std::string_view above) {
    WriteAll(FinalRows(*R, Given, rows, TerminalText(R->Setup.Options.Glyphs, above)));
}

void WriteAll(const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{STDOUT_FILENO, POLLOUT, 0}; // a terminal left non-blocking by someone else
            poll(&out, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            return; // the terminal is gone: the input side notices and ends the game
        }
    }
}

} // namespace terminal
