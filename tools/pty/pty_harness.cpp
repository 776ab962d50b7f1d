/*
 * Starts a program on a pseudo-terminal and keeps a libvterm terminal in step with what it prints,
 * so that callers can type at it and inspect cells, colours and modes. Start sets up a Session,
 * which the later calls share. Output goes from Drain through Feed into libvterm, while keys and
 * terminal replies collect in ToChild until FlushToChild writes them. Pump is the basic step and
 * the waits are loops around it. ScreenOf copies the terminal's state, and the text and colour
 * helpers work on that copy alone. Close ends the run and frees the terminal, so the screen must
 * be copied before it.
 */
#include "tools/pty/pty_harness.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include "platform/utf8.h"

namespace pty {

// One scratch data directory for the whole test process, made on first use.
static std::string DataHome() {
    // The static local runs mkdtemp on the first call only. The template is a local array because
    // mkdtemp writes the chosen name into it. If no directory can be made, the path is one under
    // which the program should find nothing.
    static const std::string dir = [] {
        char tmpl[] = "/tmp/zoltari-pty-XXXXXX";
        const char *made = mkdtemp(tmpl);
        return std::string(made ? made : "/nonexistent");
    }();
    return dir;
}
namespace {

// The index is the Vga enumerator and also the position in VgaNames, so the three must stay in the
// same order. Colour n + 8 is the bright form of colour n, which SetPcPalette and VisibleFg rely
// on.
constexpr std::array<Rgb, 16> VgaPalette{{
    {0x00, 0x00, 0x00}, // black
    {0x00, 0x00, 0xAA}, // blue
    {0x00, 0xAA, 0x00}, // green
    {0x00, 0xAA, 0xAA}, // cyan
    {0xAA, 0x00, 0x00}, // red
    {0xAA, 0x00, 0xAA}, // magenta
    {0xAA, 0x55, 0x00}, // brown
    {0xAA, 0xAA, 0xAA}, // light grey
    {0x55, 0x55, 0x55}, // dark grey
    {0x55, 0x55, 0xFF}, // light blue
    {0x55, 0xFF, 0x55}, // light green
    {0x55, 0xFF, 0xFF}, // light cyan
    {0xFF, 0x55, 0x55}, // light red
    {0xFF, 0x55, 0xFF}, // light magenta
    {0xFF, 0xFF, 0x55}, // yellow
    {0xFF, 0xFF, 0xFF}, // white
}};

constexpr std::array<const char *, 16> VgaNames{"black",     "blue",          "green",       "cyan",
                                                "red",       "magenta",       "brown",       "light grey",
                                                "dark grey", "light blue",    "light green", "light cyan",
                                                "light red", "light magenta", "yellow",      "white"};

// ANSI colour order (red before blue) to the PC's.
constexpr std::array<int, 8> AnsiToPc{0, 4, 2, 6, 1, 5, 3, 7};

// The sequences that leave the alternate screen; libvterm acts on them at their final byte.
constexpr std::array<std::string_view, 3> AltScreenLeave{"\x1b[?1049l", "\x1b[?1047l", "\x1b[?47l"};

// libvterm calls this from inside vterm_input_write, so AltScreen is already up to date when that
// call returns. Feed depends on this when it tests the flag between two writes.
int OnSetTermProp(VTermProp prop, VTermValue *val, void *user) {
    auto &s = *static_cast<Session *>(user);
    if (prop == VTERM_PROP_ALTSCREEN) s.AltScreen = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) s.CursorVisible = val->boolean != 0;
    return 1; // 0 would make libvterm forget the mode
}

// The slots go by position, and settermprop is the fourth. libvterm keeps the pointer to this
// table, so it has to outlive the terminal.
const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, OnSetTermProp, nullptr, nullptr, nullptr, nullptr,
};

// What the terminal answers or what a key produces goes back to the program.
void OnOutput(const char *bytes, std::size_t len, void *user) {
    // Only queues the bytes. It can run in the middle of Feed, so the actual write is left to
    // FlushToChild.
    static_cast<Session *>(user)->ToChild.append(bytes, len);
}

void ColourToVterm(VTermColor &out, Rgb c) { vterm_color_rgb(&out, c.R, c.G, c.B); }

void SetPcPalette(Session &s) {
    VTermState *state = vterm_obtain_state(s.Vt);
    for (int ansi = 0; ansi < 16; ++ansi) {
        VTermColor c;
        // The low three bits choose the hue and the upper half adds 8. ANSI 9, bright red, gives
        // AnsiToPc[1] = 4, plus 8 is 12, light red.
        ColourToVterm(c, VgaPalette[AnsiToPc[ansi % 8] + (ansi >= 8 ? 8 : 0)]);
        vterm_state_set_palette_color(state, ansi, &c);
    }
    VTermColor fg, bg;
    ColourToVterm(fg, VgaPalette[LightGrey]);
    ColourToVterm(bg, VgaPalette[Black]);
    vterm_state_set_default_colors(state, &fg, &bg);
}

// The next character of typed text at text[i], advancing i; a malformed byte stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t &i) {
    const utf8::Decoded d = utf8::DecodeFirst(text.substr(i));
    // Both ways out move i forward by at least one byte, so the loop in Type ends even on
    // malformed input.
    if (d.Length == 0 || d.Code == utf8::Invalid) return static_cast<unsigned char>(text[i++]);
    i += d.Length;
    return d.Code;
}

Cell ReadCell(const Session &s, int row, int col) {
    VTermScreenCell vc;
    vterm_screen_get_cell(s.VScreen, VTermPos{row, col}, &vc);
    Cell c;
    // Zero marks a cell with no character and 0xFFFFFFFF the right half of a wide one. Both keep
    // the default blank glyph.
    if (vc.chars[0] != 0 && vc.chars[0] != 0xFFFFFFFFu) {
        c.Glyph.clear();
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i)
            utf8::Append(c.Glyph, vc.chars[i]);
    }
    c.Width = vc.width;
    c.FgDefault = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg);
    c.BgDefault = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg);
    // The default flags and the index have to be read before the conversion below, which rewrites
    // the colour in place as RGB and loses how the program chose it.
    c.FgIndex = !c.FgDefault && VTERM_COLOR_IS_INDEXED(&vc.fg) ? vc.fg.indexed.idx : -1;
    c.BgIndex = !c.BgDefault && VTERM_COLOR_IS_INDEXED(&vc.bg) ? vc.bg.indexed.idx : -1;
    vterm_screen_convert_color_to_rgb(s.VScreen, &vc.fg);
    vterm_screen_convert_color_to_rgb(s.VScreen, &vc.bg);
    c.Fg = {vc.fg.rgb.red, vc.fg.rgb.green, vc.fg.rgb.blue};
    c.Bg = {vc.bg.rgb.red, vc.bg.rgb.green, vc.bg.rgb.blue};
    c.Bold = vc.attrs.bold != 0;
    c.Blink = vc.attrs.blink != 0;
    c.Reverse = vc.attrs.reverse != 0;
    return c;
}

// Blocks until the child has ended, starting over when a signal interrupts the wait. If waitpid
// fails, for instance because WaitExit has already collected the child, Status keeps its earlier
// value.
void Reap(Session &s) {
    int st = 0;
    pid_t r;
    do r = waitpid(s.Pid, &st, 0);
    while (r < 0 && errno == EINTR);
    if (r != s.Pid) return;
    if (WIFEXITED(st)) s.Status = {Ended::Exited, WEXITSTATUS(st), 0};
    if (WIFSIGNALED(st)) s.Status = {Ended::Signalled, 0, WTERMSIG(st)};
}

// The final byte of the first sequence leaving the alternate screen that starts at or after
// `from` and ends at or after `minEnd` (libvterm acts on a sequence at its final byte).
std::size_t NextLeaveEnd(const std::string &out, std::size_t from, std::size_t minEnd) {
    // npos is the largest size_t, so std::min replaces it with the first real match, and it
    // remains as the result when nothing matches.
    std::size_t best = std::string::npos;
    for (std::string_view seq : AltScreenLeave) {
        for (std::size_t at = out.find(seq, from); at != std::string::npos; at = out.find(seq, at + 1)) {
            // The search starts a little before the new chunk and can find a sequence that was
            // completed earlier. Such a match ends before minEnd and is passed over, so no exit is
            // counted twice.
            if (at + seq.size() - 1 >= minEnd) {
                best = std::min(best, at + seq.size() - 1);
                break;
            }
        }
    }
    return best;
}

// Feeds a chunk to the terminal, taking a copy of the alternate screen just before each
// sequence that leaves it takes effect.
void Feed(Session &s, const char *bytes, std::size_t len) {
    const std::size_t base = s.Output.size(); // where this chunk starts in the whole output
    s.Output.append(bytes, len);
    std::size_t fed = 0;
    // The longest sequence has 8 bytes, so one that ends in this chunk began at most 7 bytes
    // before it. Suppose 100 bytes are stored, the last five being ESC [ ? 1 0, and "49l" arrives:
    // base is 100, from is 92, the match starts at 95 and ends at 102, so k is 2.
    std::size_t from = base >= 8 ? base - 8 : 0; // a sequence may have begun in the last chunk
    for (std::size_t end; (end = NextLeaveEnd(s.Output, from, base + fed)) != std::string::npos;) {
        const std::size_t k = end - base;
        // Everything before the final byte goes in first, because those bytes may still draw on
        // the alternate screen or even switch to it. Only then is AltScreen tested and the copy
        // taken; a leave sequence on the normal screen is not counted.
        vterm_input_write(s.Vt, bytes + fed, k - fed);
        if (s.AltScreen) {
            s.LastAltScreen = ScreenOf(s);
            ++s.AltScreenExits;
        }
        vterm_input_write(s.Vt, bytes + k, 1);
        fed = k + 1;
        from = end + 1;
    }
    // What follows the last leave sequence, or the whole chunk when there was none.
    vterm_input_write(s.Vt, bytes + fed, len - fed);
}

// Reads everything the pty holds now. Sets ChildGone and reaps on EIO.
std::size_t Drain(Session &s) {
    std::size_t total = 0;
    char buf[16384];
    // Runs until the pty is empty, which works only because Start makes the master non-blocking:
    // EAGAIN is the normal way out.
    for (;;) {
        const ssize_t n = read(s.Master, buf, sizeof buf);
        if (n > 0) {
            // The stamp is the moment the harness reads, so it also depends on how often the
            // caller pumps. One entry covers at most 16384 bytes.
            s.Reads.push_back({Clock::now(), static_cast<std::size_t>(n)});
            Feed(s, buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // EIO (or end of file): no process has the slave open any more.
        s.ChildGone = true;
        Reap(s);
        break;
    }
    return total;
}

// Hands the pty what the terminal produced, reading meanwhile so neither side blocks.
void FlushToChild(Session &s) {
    while (!s.ToChild.empty() && !s.ChildGone) {
        const ssize_t n = write(s.Master, s.ToChild.data(), s.ToChild.size());
        if (n > 0) {
            // A write may take only part of the queue, so just the accepted bytes are dropped and
            // the rest keeps its order.
            s.ToChild.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        // Watches both directions, since a child stuck writing to a full pty will not read its
        // input until that output is taken. Drain may add terminal replies to ToChild, or set
        // ChildGone on a hang-up; the loop condition sees both.
        pollfd p{s.Master, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 1000) <= 0) break; // the child reads nothing for a second: keep the rest
        if (p.revents & (POLLIN | POLLHUP)) Drain(s);
    }
}

// Rounded up, so that a wait never turns into a spin over its last fraction of a millisecond.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<Millis>(deadline - Clock::now()).count();
    // The cap keeps the count within the int that poll takes.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

VTermKey VtermKey(Key k) {
    switch (k) {
    case Key::Esc:
        return VTERM_KEY_ESCAPE;
    case Key::Enter:
        return VTERM_KEY_ENTER;
    case Key::Tab:
        return VTERM_KEY_TAB;
    case Key::Backspace:
        return VTERM_KEY_BACKSPACE;
    case Key::Up:
        return VTERM_KEY_UP;
    case Key::Down:
        return VTERM_KEY_DOWN;
    case Key::Left:
        return VTERM_KEY_LEFT;
    case Key::Right:
        return VTERM_KEY_RIGHT;
    case Key::Insert:
        return VTERM_KEY_INS;
    case Key::Delete:
        return VTERM_KEY_DEL;
    case Key::Home:
        return VTERM_KEY_HOME;
    case Key::End:
        return VTERM_KEY_END;
    case Key::PageUp:
        return VTERM_KEY_PAGEUP;
    case Key::PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    // Works because F1 to F12 are consecutive in Key: F5 gives 4 + 1 = 5. A new key that is not a
    // function key needs its own case above, or it would be turned into a function number here.
    const int f = static_cast<int>(k) - static_cast<int>(Key::F1) + 1;
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(f));
}

} // namespace

// Forgets a previous run, so that one Session can run programs one after another.
static void Clear(Session &s) {
    // Overwrites the handles without releasing them, so Close has to come first, as it does in
    // Start.
    s.Pid = -1;
    s.Master = -1;
    s.SlaveName.clear();
    s.Vt = nullptr;
    s.VScreen = nullptr;
    s.Rows = s.Cols = 0;
    s.AltScreen = false;
    s.CursorVisible = true;
    s.ChildGone = false;
    s.Status = {};
    s.ModesBefore = {};
    s.Started = {};
    s.Output.clear();
    s.Reads.clear();
    s.ToChild.clear();
    s.LastAltScreen = {};
    s.AltScreenExits = 0;
}

// True means that the fork succeeded, not that the program could be run: a failed chdir or exec
// shows up later as exit status 126 or 127. When it returns false, no child, descriptor or
// terminal is left in the Session.
bool Start(Session &s, const Options &o, std::string &error) {
    Close(s);
    Clear(s);
    if (o.Argv.empty()) {
        error = "no program";
        return false;
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.Rows);
    ws.ws_col = static_cast<unsigned short>(o.Cols);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Without close-on-exec the program would inherit the master side of its own terminal, and
    // closing it in the harness would no longer hang that terminal up.
    fcntl(master, F_SETFD, FD_CLOEXEC);
    // Taken before the fork, so the child cannot have changed anything yet; this is the baseline
    // for ModesDiff.
    tcgetattr(slave, &s.ModesBefore);
    const char *name = ttyname(slave);
    s.SlaveName = name ? name : "";

    // Everything the child needs is built before fork: after it the child only execs.
    std::vector<std::string> env = o.Env;
    const bool hasPath =
        std::any_of(env.begin(), env.end(), [](const std::string &e) { return e.starts_with("PATH="); });
    const char *path = std::getenv("PATH");
    if (!hasPath) env.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
    // A game that ends keeps its result: in a directory of the harness's, never the user's own.
    const bool hasData = std::any_of(env.begin(), env.end(),
                                     [](const std::string &e) { return e.starts_with("XDG_DATA_HOME="); });
    if (!hasData) env.push_back("XDG_DATA_HOME=" + DataHome());
    // These arrays point into the strings of o.Argv and env, so env must not grow or change from
    // here on. exec wants a null pointer at the end of each.
    std::vector<char *> argv, envp;
    for (const auto &a : o.Argv) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(master);
        ::close(slave);
        return false;
    }
    if (pid == 0) {
        // The new session also makes the child the leader of a process group with its own pid as
        // number, which is what lets Close signal the whole group through -Pid.
        login_tty(slave); // new session, the pty as controlling terminal and as fds 0-2
        sigset_t none;
        // A blocked signal stays blocked across exec, so the mask is emptied explicitly.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Every disposition the default, whatever the test runner ignored: a test that wants a
        // signal ignored says so in the child's shell (trap '' ...).
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &dfl, nullptr);
        if (!o.Cwd.empty() && chdir(o.Cwd.c_str()) != 0) _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec fails. Descriptor 2 is the pty by now, so the message appears on
        // the emulated screen. _exit skips the exit handlers and stdio buffers copied from the
        // parent.
        const char msg[] = "pty harness: exec failed\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    ::close(slave); // from now on a read gives EIO once the child and its children have all gone
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    s.Pid = pid;
    s.Master = master;
    s.Rows = o.Rows;
    s.Cols = o.Cols;
    s.Started = Clock::now();
    // The terminal gets the same size as the pty. The alternate buffer, callbacks and palette are
    // set before the reset, so that the cleared screen starts out with them.
    s.Vt = vterm_new(o.Rows, o.Cols);
    vterm_set_utf8(s.Vt, 1);
    vterm_output_set_callback(s.Vt, OnOutput, &s);
    s.VScreen = vterm_obtain_screen(s.Vt);
    vterm_screen_enable_altscreen(s.VScreen, 1);
    vterm_screen_set_callbacks(s.VScreen, &ScreenCallbacks, &s);
    SetPcPalette(s);
    vterm_screen_reset(s.VScreen, 1);
    return true;
}

void Close(Session &s) {
    // A child that has been reaped is never signalled, since its pid may belong to another process
    // by then. The kill comes before Reap, which would otherwise wait for as long as the program
    // runs. A second Close finds the fields reset and does nothing, while Output, Status and
    // LastAltScreen stay readable.
    if (s.Pid > 0 && s.Status.How == Ended::Running) {
        kill(-s.Pid, SIGKILL); // the child leads its own process group
        Reap(s);
    }
    if (s.Master >= 0) ::close(s.Master);
    if (s.Vt) vterm_free(s.Vt);
    s.Master = -1;
    s.Vt = nullptr;
    s.VScreen = nullptr;
    s.Pid = -1;
}

std::size_t Pump(Session &s, Millis timeout) {
    if (s.Master < 0 || s.ChildGone) return 0;
    FlushToChild(s);
    pollfd p{s.Master, POLLIN, 0};
    // A negative timeout would make poll wait forever, so it becomes 0.
    const int ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 1 << 30));
    if (poll(&p, 1, ms) <= 0) return 0;
    return Drain(s);
}

bool WaitUntil(Session &s, const std::function<bool()> &done, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The condition is tested before the deadline and ChildGone, so output that came with the
        // last read still counts. With a timeout of 0 it is tested once and nothing is read.
        if (done()) return true;
        if (s.ChildGone || Clock::now() >= deadline) return false;
        Pump(s, Millis(RemainingMs(deadline)));
    }
}

bool WaitFor(Session &s, std::string_view text, Millis timeout, int row) {
    return WaitUntil(
        s,
        [&] {
            const Screen sc = ScreenOf(s);
            return row < 0 ? Contains(sc, text) : FindInRow(sc, row, text) >= 0;
        },
        timeout);
}

void Send(Session &s, std::string_view bytes) {
    s.ToChild.append(bytes);
    FlushToChild(s);
}

void Type(Session &s, std::string_view text) {
    // Each character goes through libvterm as one key, so the two bytes C3 A9 become a single
    // U+00E9. The resulting bytes gather in ToChild and are sent together afterwards.
    for (std::size_t i = 0; i < text.size();)
        vterm_keyboard_unichar(s.Vt, NextCodePoint(text, i), VTERM_MOD_NONE);
    FlushToChild(s);
}

void Press(Session &s, Key key) {
    // libvterm picks the sequence from the modes it has seen so far, so a mode switch in output
    // that has not been pumped yet has no influence.
    vterm_keyboard_key(s.Vt, VtermKey(key), VTERM_MOD_NONE);
    FlushToChild(s);
}

void Resize(Session &s, int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(s.Master, TIOCSWINSZ, &ws);
    vterm_set_size(s.Vt, rows, cols);
    // ScreenOf walks the cells by these two numbers, so they must match the size libvterm was
    // given.
    s.Rows = rows;
    s.Cols = cols;
}

bool Signal(Session &s, int sig) {
    // Reaches the child alone, unlike the group-wide kill in Close, and returns false once its end
    // has been recorded.
    return s.Pid > 0 && s.Status.How == Ended::Running && kill(s.Pid, sig) == 0;
}

ExitStatus WaitExit(Session &s, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!s.ChildGone && Clock::now() < deadline) Pump(s, Millis(RemainingMs(deadline)));
    if (!s.ChildGone && s.Status.How == Ended::Running) {
        // A grandchild may still hold the pty although the child itself has ended.
        int st = 0;
        // In that case no EIO arrives and the loop above uses up its whole timeout. WNOHANG then
        // collects a child that has ended, or leaves Status at Running when it has not.
        if (waitpid(s.Pid, &st, WNOHANG) == s.Pid) {
            if (WIFEXITED(st)) s.Status = {Ended::Exited, WEXITSTATUS(st), 0};
            if (WIFSIGNALED(st)) s.Status = {Ended::Signalled, 0, WTERMSIG(st)};
        }
    }
    return s.Status;
}

std::string Describe(const ExitStatus &st) {
    switch (st.How) {
    case Ended::Running:
        return "still running";
    case Ended::Exited:
        return "exited with status " + std::to_string(st.Code);
    case Ended::Signalled:
        return "killed by signal " + std::to_string(st.Signal) + " (" + strsignal(st.Signal) + ")";
    }
    return "?";
}

// Needs a live terminal, so it has to be called between a successful Start and Close. Feed also
// calls it in the middle of a chunk.
Screen ScreenOf(const Session &s) {
    Screen sc;
    sc.Rows = s.Rows;
    sc.Cols = s.Cols;
    sc.Cells.reserve(static_cast<std::size_t>(s.Rows * s.Cols));
    for (int r = 0; r < s.Rows; ++r)
        for (int c = 0; c < s.Cols; ++c) sc.Cells.push_back(ReadCell(s, r, c));
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(s.Vt), &pos);
    sc.Cursor = {pos.row, pos.col};
    sc.AltScreen = s.AltScreen;
    sc.CursorVisible = s.CursorVisible;
    return sc;
}

const Cell &CellAt(const Screen &sc, int row, int col) {
    // Positions off the screen share one blank default cell, so callers need no range check.
    // Inside an 80-column screen, row 2, column 5 is cell 165. The reference points into sc and
    // must not outlive it.
    static const Cell outside;
    if (row < 0 || row >= sc.Rows || col < 0 || col >= sc.Cols) return outside;
    return sc.Cells[static_cast<std::size_t>(row * sc.Cols + col)];
}

// The row's text and, for each byte of it, the column it came from.
static std::string RowWithColumns(const Screen &sc, int row, std::vector<int> *columns) {
    std::string text;
    for (int c = 0; c < sc.Cols; ++c) {
        const Cell &cl = CellAt(sc, row, c);
        text += cl.Glyph;
        // resize fills only the new entries with c, so every byte of a glyph maps to its column: a
        // two-byte character in column 3 adds 3 twice.
        if (columns) columns->resize(text.size(), c);
        // Steps over the right half of a wide character, whose blank would otherwise appear in the
        // text.
        if (cl.Width > 1) c += cl.Width - 1;
    }
    return text;
}

std::string RowText(const Screen &sc, int row) { return RowWithColumns(sc, row, nullptr); }

std::string RowTrimmed(const Screen &sc, int row) {
    std::string t = RowText(sc, row);
    // On a row of nothing but blanks the search returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

int FindInRow(const Screen &sc, int row, std::string_view text) {
    std::vector<int> columns;
    const std::string t = RowWithColumns(sc, row, &columns);
    const std::size_t at = t.find(text);
    // Turns a byte offset into a screen column. In a row starting with a two-byte character and
    // then "x", the "x" is at byte 2 but in column 1.
    return at == std::string::npos ? -1 : columns[at];
}

// Each row is searched by itself, so text that wraps onto the next row is not found.
bool Contains(const Screen &sc, std::string_view text) {
    for (int r = 0; r < sc.Rows; ++r)
        if (RowText(sc, r).find(text) != std::string::npos) return true;
    return false;
}

std::string Dump(const Screen &sc) {
    std::string out;
    char num[16];
    for (int r = 0; r < sc.Rows; ++r) {
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num + RowTrimmed(sc, r) + "\n";
    }
    out += "cursor " + std::to_string(sc.Cursor.Row) + "," + std::to_string(sc.Cursor.Col) +
           (sc.CursorVisible ? " visible" : " hidden") +
           (sc.AltScreen ? ", alternate screen\n" : ", normal screen\n");
    return out;
}

// Keeps the low four bits, so 17 gives blue and no value leaves the table. VgaName answers "none"
// for such numbers instead.
Rgb VgaRgb(int colour) { return VgaPalette[static_cast<std::size_t>(colour & 15)]; }

const char *VgaName(int colour) {
    return colour >= 0 && colour < 16 ? VgaNames[static_cast<std::size_t>(colour)] : "none";
}

int NearestVga(Rgb c) {
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < 16; ++i) {
        const Rgb v = VgaPalette[static_cast<std::size_t>(i)];
        const long dr = c.R - v.R, dg = c.G - v.G, db = c.B - v.B;
        const long d = dr * dr + dg * dg + db * db;
        // The smallest squared distance wins, and on a tie the lower index stays. For (95, 0, 0),
        // black is 95 * 95 = 9025 away and red 75 * 75 = 5625, so the result is 4.
        if (bestD < 0 || d < bestD) best = i, bestD = d;
    }
    return best;
}

static int VisibleFg(const Cell &c) {
    const int base = NearestVga(c.Fg);
    // Only the default colour and indices 0 to 7 are lifted; direct colours and the bright indices
    // stay as they are. Bold with index 3 is brown, 6, and becomes 14, yellow.
    const bool basic = c.FgDefault || (c.FgIndex >= 0 && c.FgIndex < 8);
    return c.Bold && basic && base < 8 ? base + 8 : base;
}

// Bold is applied before the swap, so in a reversed bold cell it is the visible background that
// turns bright.
int PcFg(const Cell &c) { return c.Reverse ? NearestVga(c.Bg) : VisibleFg(c); }
int PcBg(const Cell &c) { return c.Reverse ? VisibleFg(c) : NearestVga(c.Bg); }

termios Modes(const Session &s) {
    // Starts zeroed, so a failed tcgetattr, as after Close when Master is -1, yields all zeros.
    termios t{};
    tcgetattr(s.Master, &t);
    return t;
}

std::string SttyString(const termios &t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(t.c_iflag),
                  static_cast<unsigned long>(t.c_oflag), static_cast<unsigned long>(t.c_cflag),
                  static_cast<unsigned long>(t.c_lflag));
    std::string out = buf;
    for (std::size_t i = 0; i < NCCS; ++i) {
        std::snprintf(buf, sizeof buf, ":%lx", static_cast<unsigned long>(t.c_cc[i]));
        out += buf;
    }
    return out;
}

namespace {
struct FlagName {
    int Field; // 0 iflag, 1 oflag, 2 cflag, 3 lflag
    tcflag_t Bit;
    const char *Name;
};
constexpr FlagName FlagNames[] = {
    {0, BRKINT, "brkint"}, {0, ICRNL, "icrnl"},   {0, INLCR, "inlcr"},   {0, IGNCR, "igncr"},
    {0, IXON, "ixon"},     {0, IXOFF, "ixoff"},   {0, ISTRIP, "istrip"}, {0, INPCK, "inpck"},
    {0, IUTF8, "iutf8"},   {1, OPOST, "opost"},   {1, ONLCR, "onlcr"},   {2, CSIZE, "csize"},
    {2, PARENB, "parenb"}, {2, CREAD, "cread"},   {3, ISIG, "isig"},     {3, ICANON, "icanon"},
    {3, ECHO, "echo"},     {3, ECHOE, "echoe"},   {3, ECHOK, "echok"},   {3, ECHONL, "echonl"},
    {3, IEXTEN, "iexten"}, {3, TOSTOP, "tostop"}, {3, NOFLSH, "noflsh"},
};
} // namespace

std::string ModesDiff(const termios &before, const termios &after) {
    // The order of these arrays is the meaning of FlagName::Field, so they and the table must
    // change together.
    const tcflag_t b[4] = {before.c_iflag, before.c_oflag, before.c_cflag, before.c_lflag};
    const tcflag_t a[4] = {after.c_iflag, after.c_oflag, after.c_cflag, after.c_lflag};
    std::string out;
    // Comparing under the mask also covers CSIZE, which spans several bits: any change of
    // character size is reported once. A program that clears ICANON and ECHO gives " -icanon
    // -echo", in table order.
    for (const FlagName &f : FlagNames)
        if ((b[f.Field] & f.Bit) != (a[f.Field] & f.Bit))
            out += std::string((a[f.Field] & f.Bit) != 0 ? " " : " -") + f.Name;
    for (std::size_t i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != after.c_cc[i])
            out += " c_cc[" + std::to_string(i) + "]=" + std::to_string(after.c_cc[i]) + " (was " +
                   std::to_string(before.c_cc[i]) + ")";
    // Catches a changed bit that the table has no name for, so that a difference in the four flag
    // words is never reported as equal.
    if (out.empty() && SttyString(before) != SttyString(after)) out = " other flags";
    if (out.empty()) return out;
    return "changed:" + out + "\n  before " + SttyString(before) + "\n  after  " + SttyString(after);
}

std::size_t BytesWritten(const Session &s) { return s.Output.size(); }

} // namespace pty
