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

namespace pty {

// One scratch data directory for the whole test process, made on first use.
static std::string data_home() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/zoltari-pty-XXXXXX";
        const char *made = mkdtemp(tmpl);
        return std::string(made ? made : "/nonexistent");
    }();
    return dir;
}
namespace {

constexpr std::array<Rgb, 16> vga_palette{{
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

constexpr std::array<const char *, 16> vga_names{"black",     "blue",          "green",       "cyan",
                                                 "red",       "magenta",       "brown",       "light grey",
                                                 "dark grey", "light blue",    "light green", "light cyan",
                                                 "light red", "light magenta", "yellow",      "white"};

// ANSI colour order (red before blue) to the PC's.
constexpr std::array<int, 8> ansi_to_pc{0, 4, 2, 6, 1, 5, 3, 7};

// The sequences that leave the alternate screen; libvterm acts on them at their final byte.
constexpr std::array<std::string_view, 3> altscreen_leave{"\x1b[?1049l", "\x1b[?1047l", "\x1b[?47l"};

int on_settermprop(VTermProp prop, VTermValue *val, void *user) {
    auto &s = *static_cast<Session *>(user);
    if (prop == VTERM_PROP_ALTSCREEN) s.altscreen = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) s.cursor_visible = val->boolean != 0;
    return 1; // 0 would make libvterm forget the mode
}

const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, on_settermprop, nullptr, nullptr, nullptr, nullptr,
};

// What the terminal answers or what a key produces goes back to the program.
void on_output(const char *bytes, std::size_t len, void *user) {
    static_cast<Session *>(user)->to_child.append(bytes, len);
}

void colour_to_vterm(VTermColor &out, Rgb c) { vterm_color_rgb(&out, c.r, c.g, c.b); }

void set_pc_palette(Session &s) {
    VTermState *state = vterm_obtain_state(s.vt);
    for (int ansi = 0; ansi < 16; ++ansi) {
        VTermColor c;
        colour_to_vterm(c, vga_palette[ansi_to_pc[ansi % 8] + (ansi >= 8 ? 8 : 0)]);
        vterm_state_set_palette_color(state, ansi, &c);
    }
    VTermColor fg, bg;
    colour_to_vterm(fg, vga_palette[LightGrey]);
    colour_to_vterm(bg, vga_palette[Black]);
    vterm_state_set_default_colors(state, &fg, &bg);
}

void append_utf8(std::string &out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; a malformed byte stands for itself.
std::uint32_t next_codepoint(std::string_view text, std::size_t &i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    std::uint32_t cp = more == 3 ? lead & 0x07u : more == 2 ? lead & 0x0Fu : more == 1 ? lead & 0x1Fu : lead;
    for (; more > 0 && i < text.size(); --more)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    return cp;
}

Cell read_cell(const Session &s, int row, int col) {
    VTermScreenCell vc;
    vterm_screen_get_cell(s.vscreen, VTermPos{row, col}, &vc);
    Cell c;
    if (vc.chars[0] != 0 && vc.chars[0] != 0xFFFFFFFFu) {
        c.glyph.clear();
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i)
            append_utf8(c.glyph, vc.chars[i]);
    }
    c.width = vc.width;
    c.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg);
    c.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg);
    c.fg_index = !c.fg_default && VTERM_COLOR_IS_INDEXED(&vc.fg) ? vc.fg.indexed.idx : -1;
    c.bg_index = !c.bg_default && VTERM_COLOR_IS_INDEXED(&vc.bg) ? vc.bg.indexed.idx : -1;
    vterm_screen_convert_color_to_rgb(s.vscreen, &vc.fg);
    vterm_screen_convert_color_to_rgb(s.vscreen, &vc.bg);
    c.fg = {vc.fg.rgb.red, vc.fg.rgb.green, vc.fg.rgb.blue};
    c.bg = {vc.bg.rgb.red, vc.bg.rgb.green, vc.bg.rgb.blue};
    c.bold = vc.attrs.bold != 0;
    c.blink = vc.attrs.blink != 0;
    c.reverse = vc.attrs.reverse != 0;
    return c;
}

void reap(Session &s) {
    int st = 0;
    pid_t r;
    do r = waitpid(s.pid, &st, 0);
    while (r < 0 && errno == EINTR);
    if (r != s.pid) return;
    if (WIFEXITED(st)) s.status = {Ended::Exited, WEXITSTATUS(st), 0};
    if (WIFSIGNALED(st)) s.status = {Ended::Signalled, 0, WTERMSIG(st)};
}

// The final byte of the first sequence leaving the alternate screen that starts at or after
// `from` and ends at or after `min_end` (libvterm acts on a sequence at its final byte).
std::size_t next_leave_end(const std::string &out, std::size_t from, std::size_t min_end) {
    std::size_t best = std::string::npos;
    for (std::string_view seq : altscreen_leave) {
        for (std::size_t at = out.find(seq, from); at != std::string::npos; at = out.find(seq, at + 1)) {
            if (at + seq.size() - 1 >= min_end) {
                best = std::min(best, at + seq.size() - 1);
                break;
            }
        }
    }
    return best;
}

// Feeds a chunk to the terminal, taking a copy of the alternate screen just before each
// sequence that leaves it takes effect.
void feed(Session &s, const char *bytes, std::size_t len) {
    const std::size_t base = s.output.size(); // where this chunk starts in the whole output
    s.output.append(bytes, len);
    std::size_t fed = 0;
    std::size_t from = base >= 8 ? base - 8 : 0; // a sequence may have begun in the last chunk
    for (std::size_t end; (end = next_leave_end(s.output, from, base + fed)) != std::string::npos;) {
        const std::size_t k = end - base;
        vterm_input_write(s.vt, bytes + fed, k - fed);
        if (s.altscreen) {
            s.last_altscreen = screen(s);
            ++s.altscreen_exits;
        }
        vterm_input_write(s.vt, bytes + k, 1);
        fed = k + 1;
        from = end + 1;
    }
    vterm_input_write(s.vt, bytes + fed, len - fed);
}

// Reads everything the pty holds now. Sets child_gone and reaps on EIO.
std::size_t drain(Session &s) {
    std::size_t total = 0;
    char buf[16384];
    for (;;) {
        const ssize_t n = read(s.master, buf, sizeof buf);
        if (n > 0) {
            s.reads.push_back({Clock::now(), static_cast<std::size_t>(n)});
            feed(s, buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // EIO (or end of file): no process has the slave open any more.
        s.child_gone = true;
        reap(s);
        break;
    }
    return total;
}

// Hands the pty what the terminal produced, reading meanwhile so neither side blocks.
void flush_to_child(Session &s) {
    while (!s.to_child.empty() && !s.child_gone) {
        const ssize_t n = write(s.master, s.to_child.data(), s.to_child.size());
        if (n > 0) {
            s.to_child.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        pollfd p{s.master, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 1000) <= 0) break; // the child reads nothing for a second: keep the rest
        if (p.revents & (POLLIN | POLLHUP)) drain(s);
    }
}

// Rounded up, so that a wait never turns into a spin over its last fraction of a millisecond.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<Millis>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

VTermKey vterm_key(Key k) {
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
    const int f = static_cast<int>(k) - static_cast<int>(Key::F1) + 1;
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(f));
}

} // namespace

// Forgets a previous run, so that one Session can run programs one after another.
static void clear(Session &s) {
    s.pid = -1;
    s.master = -1;
    s.slave_name.clear();
    s.vt = nullptr;
    s.vscreen = nullptr;
    s.rows = s.cols = 0;
    s.altscreen = false;
    s.cursor_visible = true;
    s.child_gone = false;
    s.status = {};
    s.modes_before = {};
    s.started = {};
    s.output.clear();
    s.reads.clear();
    s.to_child.clear();
    s.last_altscreen = {};
    s.altscreen_exits = 0;
}

bool start(Session &s, const Options &o, std::string &error) {
    close(s);
    clear(s);
    if (o.argv.empty()) {
        error = "no program";
        return false;
    }
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_col = static_cast<unsigned short>(o.cols);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave, &s.modes_before);
    const char *name = ttyname(slave);
    s.slave_name = name ? name : "";

    // Everything the child needs is built before fork: after it the child only execs.
    std::vector<std::string> env = o.env;
    const bool has_path =
        std::any_of(env.begin(), env.end(), [](const std::string &e) { return e.starts_with("PATH="); });
    const char *path = std::getenv("PATH");
    if (!has_path) env.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
    // A game that ends keeps its result: in a directory of the harness's, never the user's own.
    const bool has_data = std::any_of(env.begin(), env.end(),
                                      [](const std::string &e) { return e.starts_with("XDG_DATA_HOME="); });
    if (!has_data) env.push_back("XDG_DATA_HOME=" + data_home());
    std::vector<char *> argv, envp;
    for (const auto &a : o.argv) argv.push_back(const_cast<char *>(a.c_str()));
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
        login_tty(slave); // new session, the pty as controlling terminal and as fds 0-2
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig :
             {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU})
            std::signal(sig, SIG_DFL);
        if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        const char msg[] = "pty harness: exec failed\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    ::close(slave); // from now on a read gives EIO once the child and its children have all gone
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    s.pid = pid;
    s.master = master;
    s.rows = o.rows;
    s.cols = o.cols;
    s.started = Clock::now();
    s.vt = vterm_new(o.rows, o.cols);
    vterm_set_utf8(s.vt, 1);
    vterm_output_set_callback(s.vt, on_output, &s);
    s.vscreen = vterm_obtain_screen(s.vt);
    vterm_screen_enable_altscreen(s.vscreen, 1);
    vterm_screen_set_callbacks(s.vscreen, &screen_callbacks, &s);
    set_pc_palette(s);
    vterm_screen_reset(s.vscreen, 1);
    return true;
}

void close(Session &s) {
    if (s.pid > 0 && s.status.how == Ended::Running) {
        kill(-s.pid, SIGKILL); // the child leads its own process group
        reap(s);
    }
    if (s.master >= 0) ::close(s.master);
    if (s.vt) vterm_free(s.vt);
    s.master = -1;
    s.vt = nullptr;
    s.vscreen = nullptr;
    s.pid = -1;
}

std::size_t pump(Session &s, Millis timeout) {
    if (s.master < 0 || s.child_gone) return 0;
    flush_to_child(s);
    pollfd p{s.master, POLLIN, 0};
    const int ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 1 << 30));
    if (poll(&p, 1, ms) <= 0) return 0;
    return drain(s);
}

bool wait_until(Session &s, const std::function<bool()> &done, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (s.child_gone || Clock::now() >= deadline) return false;
        pump(s, Millis(remaining_ms(deadline)));
    }
}

bool wait_for(Session &s, std::string_view text, Millis timeout, int row) {
    return wait_until(
        s,
        [&] {
            const Screen sc = screen(s);
            return row < 0 ? contains(sc, text) : find_in_row(sc, row, text) >= 0;
        },
        timeout);
}

void send(Session &s, std::string_view bytes) {
    s.to_child.append(bytes);
    flush_to_child(s);
}

void type(Session &s, std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();)
        vterm_keyboard_unichar(s.vt, next_codepoint(utf8, i), VTERM_MOD_NONE);
    flush_to_child(s);
}

void press(Session &s, Key key) {
    vterm_keyboard_key(s.vt, vterm_key(key), VTERM_MOD_NONE);
    flush_to_child(s);
}

void resize(Session &s, int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(s.master, TIOCSWINSZ, &ws);
    vterm_set_size(s.vt, rows, cols);
    s.rows = rows;
    s.cols = cols;
}

bool signal(Session &s, int sig) {
    return s.pid > 0 && s.status.how == Ended::Running && kill(s.pid, sig) == 0;
}

ExitStatus wait_exit(Session &s, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!s.child_gone && Clock::now() < deadline) pump(s, Millis(remaining_ms(deadline)));
    if (!s.child_gone && s.status.how == Ended::Running) {
        // A grandchild may still hold the pty although the child itself has ended.
        int st = 0;
        if (waitpid(s.pid, &st, WNOHANG) == s.pid) {
            if (WIFEXITED(st)) s.status = {Ended::Exited, WEXITSTATUS(st), 0};
            if (WIFSIGNALED(st)) s.status = {Ended::Signalled, 0, WTERMSIG(st)};
        }
    }
    return s.status;
}

std::string describe(const ExitStatus &st) {
    switch (st.how) {
    case Ended::Running:
        return "still running";
    case Ended::Exited:
        return "exited with status " + std::to_string(st.code);
    case Ended::Signalled:
        return "killed by signal " + std::to_string(st.signal) + " (" + strsignal(st.signal) + ")";
    }
    return "?";
}

Screen screen(const Session &s) {
    Screen sc;
    sc.rows = s.rows;
    sc.cols = s.cols;
    sc.cells.reserve(static_cast<std::size_t>(s.rows * s.cols));
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c) sc.cells.push_back(read_cell(s, r, c));
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
    sc.cursor = {pos.row, pos.col};
    sc.altscreen = s.altscreen;
    sc.cursor_visible = s.cursor_visible;
    return sc;
}

const Cell &cell(const Screen &sc, int row, int col) {
    static const Cell outside;
    if (row < 0 || row >= sc.rows || col < 0 || col >= sc.cols) return outside;
    return sc.cells[static_cast<std::size_t>(row * sc.cols + col)];
}

// The row's text and, for each byte of it, the column it came from.
static std::string row_with_columns(const Screen &sc, int row, std::vector<int> *columns) {
    std::string text;
    for (int c = 0; c < sc.cols; ++c) {
        const Cell &cl = cell(sc, row, c);
        text += cl.glyph;
        if (columns) columns->resize(text.size(), c);
        if (cl.width > 1) c += cl.width - 1;
    }
    return text;
}

std::string row_text(const Screen &sc, int row) { return row_with_columns(sc, row, nullptr); }

std::string row_trimmed(const Screen &sc, int row) {
    std::string t = row_text(sc, row);
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

int find_in_row(const Screen &sc, int row, std::string_view text) {
    std::vector<int> columns;
    const std::string t = row_with_columns(sc, row, &columns);
    const std::size_t at = t.find(text);
    return at == std::string::npos ? -1 : columns[at];
}

bool contains(const Screen &sc, std::string_view text) {
    for (int r = 0; r < sc.rows; ++r)
        if (row_text(sc, r).find(text) != std::string::npos) return true;
    return false;
}

std::string dump(const Screen &sc) {
    std::string out;
    char num[16];
    for (int r = 0; r < sc.rows; ++r) {
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num + row_trimmed(sc, r) + "\n";
    }
    out += "cursor " + std::to_string(sc.cursor.row) + "," + std::to_string(sc.cursor.col) +
           (sc.cursor_visible ? " visible" : " hidden") +
           (sc.altscreen ? ", alternate screen\n" : ", normal screen\n");
    return out;
}

Rgb vga_rgb(int colour) { return vga_palette[static_cast<std::size_t>(colour & 15)]; }

const char *vga_name(int colour) {
    return colour >= 0 && colour < 16 ? vga_names[static_cast<std::size_t>(colour)] : "none";
}

int nearest_vga(Rgb c) {
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 16; ++i) {
        const Rgb v = vga_palette[static_cast<std::size_t>(i)];
        const long dr = c.r - v.r, dg = c.g - v.g, db = c.b - v.b;
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

static int visible_fg(const Cell &c) {
    const int base = nearest_vga(c.fg);
    const bool basic = c.fg_default || (c.fg_index >= 0 && c.fg_index < 8);
    return c.bold && basic && base < 8 ? base + 8 : base;
}

int pc_fg(const Cell &c) { return c.reverse ? nearest_vga(c.bg) : visible_fg(c); }
int pc_bg(const Cell &c) { return c.reverse ? visible_fg(c) : nearest_vga(c.bg); }

termios modes(const Session &s) {
    termios t{};
    tcgetattr(s.master, &t);
    return t;
}

std::string stty_string(const termios &t) {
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
    int field; // 0 iflag, 1 oflag, 2 cflag, 3 lflag
    tcflag_t bit;
    const char *name;
};
constexpr FlagName flag_names[] = {
    {0, BRKINT, "brkint"}, {0, ICRNL, "icrnl"},   {0, INLCR, "inlcr"},   {0, IGNCR, "igncr"},
    {0, IXON, "ixon"},     {0, IXOFF, "ixoff"},   {0, ISTRIP, "istrip"}, {0, INPCK, "inpck"},
    {0, IUTF8, "iutf8"},   {1, OPOST, "opost"},   {1, ONLCR, "onlcr"},   {2, CSIZE, "csize"},
    {2, PARENB, "parenb"}, {2, CREAD, "cread"},   {3, ISIG, "isig"},     {3, ICANON, "icanon"},
    {3, ECHO, "echo"},     {3, ECHOE, "echoe"},   {3, ECHOK, "echok"},   {3, ECHONL, "echonl"},
    {3, IEXTEN, "iexten"}, {3, TOSTOP, "tostop"}, {3, NOFLSH, "noflsh"},
};
} // namespace

std::string modes_diff(const termios &before, const termios &after) {
    const tcflag_t b[4] = {before.c_iflag, before.c_oflag, before.c_cflag, before.c_lflag};
    const tcflag_t a[4] = {after.c_iflag, after.c_oflag, after.c_cflag, after.c_lflag};
    std::string out;
    for (const FlagName &f : flag_names)
        if ((b[f.field] & f.bit) != (a[f.field] & f.bit))
            out += std::string((a[f.field] & f.bit) != 0 ? " " : " -") + f.name;
    for (std::size_t i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != after.c_cc[i])
            out += " c_cc[" + std::to_string(i) + "]=" + std::to_string(after.c_cc[i]) + " (was " +
                   std::to_string(before.c_cc[i]) + ")";
    if (out.empty() && stty_string(before) != stty_string(after)) out = " other flags";
    if (out.empty()) return out;
    return "changed:" + out + "\n  before " + stty_string(before) + "\n  after  " + stty_string(after);
}

std::size_t bytes_written(const Session &s) { return s.output.size(); }

} // namespace pty
