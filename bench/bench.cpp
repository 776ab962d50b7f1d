// zoltari_bench: what the game costs a player's machine, side by side with a baseline built in
// the same run from the same sources, that polls without pause in every wait loop and sends the
// whole screen whenever anything on it changed. Both run as a player runs them: the real binary
// in a pseudo-terminal, its screen read by libvterm.
//
//   zoltari_bench [--quick] [--only FIGURES] [--game PATH] [--baseline PATH] [--probe PATH]
//                 [--probe-baseline PATH] [--scripted PATH]
//
// --only 13 measures figures 1 and 3 alone. Prints a markdown table of every figure with its
// target. It fails when the benchmark itself cannot run (a binary that does not start or never
// shows its screens), and when a figure measured is not what any machine must show: a ratio
// against the baseline or the bound of the same run, with room to spare, never a time (see
// Checks below).
#include <poll.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/diff_model.h"
#include "bench/player.h"
#include "bench/process_usage.h"
#include "tools/pty/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using pty::Clock;
using pty::Millis;

// One tick is about 0.0549 s, or 18.2 ticks a second. The next two constants follow from it: 201
// ticks make about 11.04 s and 11 ticks about 0.604 s, so a change here moves both schedules
// together.
constexpr double TickSeconds = 65536.0 / 1193182.0;
constexpr double PressureSeconds = 201 * TickSeconds;
constexpr double QuoteSeconds = 11 * TickSeconds;
// Launch hands this to each program as ESCDELAY, and the latency table subtracts it again from the
// Esc times. Both uses must come from this one constant, or the subtraction would be off.
constexpr int EscDelayMs = 25;
constexpr const char *TitleText = "- VERSIO 1.00 FINAL -";
// The waits search for the whole line, so it matches when its last character has been typed and
// not before. That makes it the mark for the end of the typewriter, both in MeasureIdle and in
// MeasureOutput. It must agree with the game's text character for character.
constexpr const char *LastStoryLine = "(67 ) minaitte   : YUADSFSADFFAAAAAAAAAAAAAAAAAAAHHH!!!!";

// The defaults describe the full run; ParseArgs overwrites the durations and counts for --quick.
// The five default paths are macros that the build must define.
struct Config {
    bool Quick = false;
    std::string Game = BENCH_GAME;
    std::string Baseline = BENCH_BASELINE;
    std::string Probe = BENCH_PROBE;
    std::string ProbeBaseline = BENCH_PROBE_BASELINE;
    std::string Scripted = BENCH_SCRIPTED;
    double IdleSeconds = 30;      // each idle state
    double TypewriterSeconds = 5; // inside the ending's typing, which lasts about 11 s
    int Commands = 1000;          // the scripted game through the terminal
    int TypedChars = 0;           // 0: the whole story
    int LatencyKeys = 1000;       // of each kind
    int Starts = 20;
    double ProbeSeconds = 600;
    int ProbeStep = 201;
    int CallgrindCommands = 1000; // N; the second run plays 2N
    std::set<int> Only;           // the figures to measure; empty: all
};

// The order of sides matters more than the name: main puts the game at index 0 and the baseline at
// index 1, and the checks and table rows read the results by those indices.
struct Side {
    const char *Name;
    std::string Binary;
};

// Exit status 1 is also what main returns when a check was not met, so the line on standard error
// is what tells a run that could not finish from one with a bad figure.
[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "zoltari_bench: %s\n", what.c_str());
    std::exit(1);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Nearest rank on a sorted copy, with no interpolation: for 20 start-ups and p = 0.5, ceil(10) - 1
// gives index 9, the tenth smallest. With 10 values and p = 0.99, ceil(9.9) - 1 gives index 9, the
// largest. An empty list gives NaN, which Fmt prints as n/a.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// ---- Sessions -------------------------------------------------------------------------------

void Launch(pty::Session &s, const std::vector<std::string> &argv) {
    // The static makes one directory at the first launch, and later sessions share it as home and
    // working directory. mkdtemp writes the final name over the X characters in place, hence the
    // mutable buffer.
    static const std::string home = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zoltari-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) Fail("cannot make a temporary directory");
        return tmpl;
    }();
    pty::Options o;
    o.Argv = argv;
    // Both builds get the same terminal type, locale and Esc delay, so a difference in the figures
    // cannot come from the caller's own environment.
    o.Env = {"TERM=xterm-256color", "LANG=C.UTF-8", "ESCDELAY=" + std::to_string(EscDelayMs), "HOME=" + home};
    o.Cwd = home;
    std::string error;
    if (!pty::Start(s, o, error)) Fail("cannot start " + argv[0] + ": " + error);
}

// Reads until the program has been silent for `quiet`.
void Quiet(pty::Session &s, Millis quiet) {
    // Each arrival of bytes starts the silence window afresh, so the call lasts as long as the
    // program keeps printing at shorter intervals than this. Callers must choose a window shorter
    // than the pause between the updates they want to tell apart.
    while (pty::Pump(s, quiet) > 0) {
    }
}

// When Bytes is 0 nothing came back and Last was never set, so a latency may be computed only from
// a burst that has bytes.
struct Burst {
    Clock::time_point Sent, Last; // the key written; the last read of what it caused
    std::size_t Bytes = 0;
};

// Sends `bytes`, then reads what comes until `quiet` passes without output (nothing in
// `first`: the key changed nothing on the screen).
Burst SendAndSettle(pty::Session &s, std::string_view bytes, Millis first, Millis quiet) {
    Burst b;
    std::size_t start = s.Output.size();
    b.Sent = Clock::now();
    pty::Send(s, bytes);
    // This deadline covers the wait for the first byte alone. The time left is worked out again
    // for each Pump and rounded up, so that a remaining fraction of a millisecond still waits
    // instead of becoming a zero timeout.
    auto deadline = b.Sent + first;
    while (s.Output.size() == start && !s.ChildGone && Clock::now() < deadline)
        pty::Pump(s, std::chrono::ceil<Millis>(deadline - Clock::now()));
    if (s.Output.size() == start) return b;
    Quiet(s, quiet);
    b.Bytes = s.Output.size() - start;
    // Taken from the harness's log of reads, because the clock by now also includes the silence
    // that Quiet waited for.
    b.Last = s.Reads.back().When;
    return b;
}

bench::View ViewOf(const pty::Screen &sc) {
    return bench::Read([&](int row) { return pty::RowText(sc, row); });
}

// Reads the place off the text on the screen at each call, so it is only as current as the output
// already pumped into the session.
bench::Place PlaceOf(const pty::Session &s) { return ViewOf(pty::ScreenOf(s)).Where; }

bool WaitPlace(pty::Session &s, bench::Place place, Millis timeout) {
    return pty::WaitUntil(
        s, [&] { return PlaceOf(s) == place; }, timeout);
}

// Starts the game and takes it past the title to the main menu, completely drawn.
void ToMenu(pty::Session &s, const std::string &binary) {
    Launch(s, {binary});
    if (!pty::WaitFor(s, TitleText, 10s, 21)) Fail(binary + " shows no title screen");
    pty::Type(s, " ");
    if (!WaitPlace(s, bench::Place::Menu, 5s)) Fail(binary + " shows no main menu");
    // The menu is recognised as soon as its text is there, while the rest of the drawing may still
    // be on its way. Waiting for silence lets callers take the screen, pen and cursor from a
    // finished state.
    Quiet(s, 30ms);
}

// The pen libvterm writes with now: where the perfect presenter starts from.
bench::Colour ColourOfPen(const VTermColor &c, bool foreground) {
    // The default test has to come first: in libvterm a default colour also carries an indexed or
    // RGB form, and would otherwise be taken for a colour set explicitly.
    bool isDefault = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
    if (isDefault) return {};
    if (VTERM_COLOR_IS_INDEXED(&c)) return {1, c.indexed.idx, {}};
    return {2, 0, {c.rgb.red, c.rgb.green, c.rgb.blue}};
}

// Starts the model of MinimalDiff with the same pen and cursor as the real terminal, so the bound
// pays for the same changes of attribute and position as the game does. Take it when output has
// settled and again after each new launch.
bench::ModelTerminal TerminalState(const pty::Session &s) {
    const VTermState *state = vterm_obtain_state(s.Vt);
    // A union reused for each query: libvterm fills the boolean member for bold, blink and
    // reverse, and the colour member for the two colours. Each value must be copied out before the
    // next call overwrites it.
    VTermValue v{};
    bench::Pen pen;
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
    pen.Bold = v.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
    pen.Blink = v.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
    pen.Reverse = v.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
    pen.Fg = ColourOfPen(v.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
    pen.Bg = ColourOfPen(v.color, false);
    VTermPos pos{};
    vterm_state_get_cursorpos(state, &pos);
    return {pen, pos.row, pos.col};
}

// ---- The process as the kernel sees it ------------------------------------------------------

using procusage::Usage;
using procusage::UsageOf;

// Looks the process up by its pid, so it has to be called while that process still exists.
long PeakRss(pid_t pid) { return static_cast<long>(procusage::PeakRssKib(pid)); }

// ---- Figure 1: idle ------------------------------------------------------------------------

enum class IdleState { Menu, Shop, Typewriter, StoryPause };
// In the order of IdleState, whose values also index the sessions, the results and the table's
// targets. The story pause must stay last, because the quick run leaves it out by stopping at
// three states.
constexpr std::array<const char *, 4> IdleNames{"main menu", "shop", "typewriter", "story pause"};

// Figures add up over the windows a state was measured in. In the full run the menu and the shop
// are in both windows, so they reach about 5 + 30 = 35 s. Seconds left at 0 means the state was
// not measured, and both the checks and the table test for that before dividing.
struct IdleResult {
    double Seconds = 0;
    double CpuSeconds = 0;
    // Voluntary context switches count as wakeups, since a process that sleeps gives up its core
    // by itself. Involuntary ones are the times the kernel took the core away.
    std::uint64_t Wakeups = 0, Preemptions = 0;
    std::vector<Clock::time_point> Bursts; // the starts of the screen updates in the window
};

// Reads whatever any session has written, waiting up to `timeout` for something.
void Service(const std::vector<pty::Session *> &all, Millis timeout) {
    std::vector<pollfd> fds;
    for (pty::Session *s : all)
        if (s->Master >= 0 && !s->ChildGone) fds.push_back({s->Master, POLLIN, 0});
    if (fds.empty()) return;
    // The result does not matter, because the loop below pumps each session with no wait anyway.
    // Draining them all together keeps a program from blocking on a full pty while the harness
    // looks at another one.
    poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
    for (pty::Session *s : all) pty::Pump(*s, 0ms);
}

// Waits on a condition while the output of all sessions keeps flowing. Called with a condition
// that is never true it serves as a plain pause that still drains the ptys, and its false result
// is then ignored.
bool WaitAll(const std::vector<pty::Session *> &all, const std::function<bool()> &done, Millis timeout) {
    auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        Service(all, 20ms);
    }
    return true;
}

// The screen updates among the reads from `from` on: a read after 20 ms of silence starts one.
std::vector<Clock::time_point> BurstStarts(const pty::Session &s, std::size_t from, Clock::time_point until) {
    std::vector<Clock::time_point> starts;
    // The first read is compared with the one before the window, so an update already under way
    // when the window opens does not count as new. Reads at 0, 3 and 604 ms give two starts, 0 and
    // 604, because the 3 ms gap belongs to the first update.
    for (std::size_t i = from; i < s.Reads.size() && s.Reads[i].When <= until; ++i)
        if (i == 0 || s.Reads[i].When - s.Reads[i - 1].When > 20ms) starts.push_back(s.Reads[i].When);
    return starts;
}

// Quotes covers the whole time the shop was open, across both windows and the wait between them,
// whereas the bursts in States stay within the measured windows. The longer series is what figure
// 5 checks for drift.
struct IdleRun {
    std::vector<std::array<IdleResult, 4>> States;      // by side, by state
    std::vector<std::vector<Clock::time_point>> Quotes; // by side: every quote the shop said
};

// Every build in every idle state at once, in the same wall-clock windows: first the typewriter
// (its story lasts about 11 s) beside the menu and the shop, then the story pause beside them.
IdleRun MeasureIdle(const std::vector<Side> &sides, const Config &cfg) {
    // Held by pointer so that the addresses gathered in the second list stay valid while this
    // vector grows. There are four places per side even in the quick run, where the fourth is
    // never launched, so that side * 4 + state finds a session in either mode.
    std::vector<std::unique_ptr<pty::Session>> sessions;
    std::vector<pty::Session *> all;
    // The quick run has no time for a whole story: it leaves the story pause out.
    const std::size_t states = cfg.Quick ? 3 : 4;
    for (std::size_t i = 0; i < sides.size() * 4; ++i) {
        sessions.push_back(std::make_unique<pty::Session>());
        all.push_back(sessions.back().get());
    }
    auto at = [&](std::size_t side, IdleState st) -> pty::Session & {
        return *sessions[side * 4 + static_cast<std::size_t>(st)];
    };
    // Sessions start one after another, but each wait services all of them, so those already at
    // their menu are not held up by undrained output.
    for (std::size_t i = 0; i < sides.size(); ++i)
        for (std::size_t st = 0; st < states; ++st) {
            pty::Session &s = *sessions[i * 4 + st];
            Launch(s, {sides[i].Binary});
            if (!WaitAll(
                    all, [&] { return pty::Contains(pty::ScreenOf(s), TitleText); }, 10s))
                Fail(sides[i].Binary + " shows no title screen");
            pty::Type(s, " ");
            if (!WaitAll(
                    all, [&] { return PlaceOf(s) == bench::Place::Menu; }, 5s))
                Fail(sides[i].Binary + " shows no main menu");
        }
    WaitAll(
        all, [] { return false; }, 100ms);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        // The three keys lead out of the main menu: 1 opens the shop, and Esc starts the ending
        // with its typed story. The pause session gets its Esc together with the typewriter's, so
        // its story types itself out while the first window is measured.
        pty::Type(at(i, IdleState::Shop), "1");
        pty::Send(at(i, IdleState::Typewriter), "\x1b");
        if (!cfg.Quick) pty::Send(at(i, IdleState::StoryPause), "\x1b");
    }
    // Marks where each shop's log of reads stands once the shop is seen on the screen, so that the
    // drawing before that point is not taken for a quote.
    std::vector<std::size_t> shopFrom(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        if (!WaitAll(
                all, [&] { return PlaceOf(at(i, IdleState::Shop)) == bench::Place::Shop; }, 5s))
            Fail(sides[i].Binary + " does not open the shop");
        shopFrom[i] = at(i, IdleState::Shop).Reads.size();
    }
    // The story's first characters are out: the typewriter runs.
    WaitAll(
        all, [] { return false; }, 800ms);

    IdleRun run;
    run.States.resize(sides.size());
    // Takes kernel counters and read positions before the window, services every session until it
    // ends, then adds the differences to the results. Adding rather than assigning is what lets
    // the menu and the shop take part in two windows.
    auto measure = [&](const std::vector<std::pair<std::size_t, IdleState>> &which, double seconds) {
        std::vector<Usage> before;
        std::vector<std::size_t> reads;
        for (auto [i, st] : which) {
            before.push_back(UsageOf(at(i, st).Pid));
            reads.push_back(at(i, st).Reads.size());
        }
        auto start = Clock::now();
        auto end =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < end) Service(all, std::chrono::ceil<Millis>(end - Clock::now()));
        // The time that really passed, not the time asked for, since the last service may return
        // late and the counters run on until they are read.
        double elapsed = Seconds(Clock::now() - start);
        for (std::size_t k = 0; k < which.size(); ++k) {
            auto [i, st] = which[k];
            Usage after = UsageOf(at(i, st).Pid);
            IdleResult &r = run.States[i][static_cast<std::size_t>(st)];
            r.Seconds += elapsed;
            r.CpuSeconds += after.CpuSeconds - before[k].CpuSeconds;
            r.Wakeups += after.Voluntary - before[k].Voluntary;
            r.Preemptions += after.Involuntary - before[k].Involuntary;
            std::vector<Clock::time_point> bursts = BurstStarts(at(i, st), reads[k], end);
            r.Bursts.insert(r.Bursts.end(), bursts.begin(), bursts.end());
        }
    };

    std::vector<std::pair<std::size_t, IdleState>> first, second;
    for (std::size_t i = 0; i < sides.size(); ++i)
        for (IdleState st : {IdleState::Menu, IdleState::Shop}) {
            first.push_back({i, st});
            second.push_back({i, st});
        }
    for (std::size_t i = 0; i < sides.size(); ++i) {
        first.push_back({i, IdleState::Typewriter});
        if (!cfg.Quick) second.push_back({i, IdleState::StoryPause});
    }
    // The typewriter sets the length here: min(5, 30) gives 5 s, which together with the 0.8 s
    // pause above fits inside its typing of about 11 s. A longer window would run into the story
    // pause and mix the two states.
    measure(first, std::min(cfg.TypewriterSeconds, cfg.IdleSeconds));
    // The typewriter is done. Closing it now keeps its processes, above all the baseline's
    // spinning one, from taking a core during the second window.
    for (std::size_t i = 0; i < sides.size(); ++i) pty::Close(at(i, IdleState::Typewriter));
    for (std::size_t i = 0; i < sides.size() && !cfg.Quick; ++i)
        if (!WaitAll(
                all,
                [&] { return pty::Contains(pty::ScreenOf(at(i, IdleState::StoryPause)), LastStoryLine); },
                30s))
            Fail(sides[i].Binary + " does not finish typing its story");
    // Lets the last output of the typing pass, so that the pause is measured from a screen at
    // rest.
    WaitAll(
        all, [] { return false; }, 200ms);
    measure(second, cfg.IdleSeconds);
    // The read logs must be evaluated before the sessions are closed below.
    for (std::size_t i = 0; i < sides.size(); ++i)
        run.Quotes.push_back(BurstStarts(at(i, IdleState::Shop), shopFrom[i], Clock::now()));
    // This closes the typewriter sessions a second time and, in the quick run, the ones never
    // launched, so Close has to accept both.
    for (pty::Session *s : all) pty::Close(*s);
    return run;
}

// ---- Figure 2: output ----------------------------------------------------------------------

struct OutputResult {
    std::size_t Commands = 0, Silent = 0, Restarts = 0;
    // Bytes, Bound and Repaint are summed over the same commands, so their ratios are the ratios
    // of the averages per command. Bytes is what the game really sent; the other two are worked
    // out by the model from the screens before and after.
    std::size_t Bytes = 0, Bound = 0, Cells = 0, Repaint = 0;  // Repaint: every cell, each time
    std::size_t Typed = 0, TypedBytes = 0, TypedBound = 0;     // updates that type one character
    std::size_t Scrolls = 0, ScrollBytes = 0, ScrollBound = 0; // the story's other updates
    long PeakRssKb = 0;
    bool Exited = false; // the game ended with status 0 after its final key
};

// The game ended on its own (broke, caught or a master): keys until it exits.
void FinishGame(pty::Session &s) {
    // The number of screens left is not known, so it goes on sending a space, each time waiting
    // for the answer, until the child is gone or a minute has passed.
    auto deadline = Clock::now() + 60s;
    while (!s.ChildGone && Clock::now() < deadline) SendAndSettle(s, " ", 300ms, 50ms);
    pty::WaitExit(s, 5s);
}

// Plays the game by script and sets what each key sent against the minimal diff of the screens
// around it, then lets the ending type its story and does the same for each update. Screens and
// model must advance together: each step starts from the state in which the last one ended.
OutputResult MeasureOutput(const Side &side, const Config &cfg) {
    OutputResult r;
    pty::Session s;
    ToMenu(s, side.Binary);
    bench::Player player;
    bench::ModelTerminal model = TerminalState(s);
    while (r.Commands < static_cast<std::size_t>(cfg.Commands)) {
        pty::Screen before = pty::ScreenOf(s);
        // The player reads the screen and names the next key. A 0 means the game has ended by
        // itself, so it is finished, started anew and the model taken again from the fresh
        // terminal. Such a round is a restart and not a command.
        char key = bench::NextKey(ViewOf(before), player);
        if (key == 0) {
            FinishGame(s);
            ++r.Restarts;
            ToMenu(s, side.Binary);
            model = TerminalState(s);
            continue;
        }
        // An Esc gets longer for its first byte, since the game answers it only after the Esc
        // delay. The 15 ms of silence that follow end the update for either kind of key.
        Burst b = SendAndSettle(s, std::string(1, key), key == bench::Esc ? 400ms : 150ms, 15ms);
        pty::Screen after = pty::ScreenOf(s);
        // Kept because MinimalDiff moves the model on to the state after the update, while the
        // full repaint has to be priced from the same starting pen and cursor.
        bench::ModelTerminal start = model;
        bench::DiffCost d = bench::MinimalDiff(before, after, model);
        ++r.Commands;
        r.Bytes += b.Bytes;
        r.Bound += d.Bytes;
        r.Cells += d.Cells;
        // A command that changed no cell adds nothing here, so the comparison with a full repaint
        // does not gain from screens that stayed the same.
        if (d.Cells > 0) r.Repaint += bench::FullRepaint(after, start).Bytes;
        if (b.Bytes == 0) ++r.Silent;
    }
    r.PeakRssKb = PeakRss(s.Pid);

    // Back to the menu, then Esc: the ending's picture, then its story one character a tick.
    for (int i = 0; i < 10 && PlaceOf(s) == bench::Place::Shop; ++i) SendAndSettle(s, "\x1b", 400ms, 15ms);
    // The Esc below starts the ending only from the main menu; from elsewhere the loop would count
    // the wrong updates as story.
    if (PlaceOf(s) != bench::Place::Menu)
        Fail(side.Binary + ": not in the main menu after the scripted game");
    pty::Screen previous = pty::ScreenOf(s);
    model = TerminalState(s);
    pty::Send(s, "\x1b");
    // The first update after Esc is the ending's picture. It goes into neither group, but its diff
    // is still computed, because the model and the previous screen must move past it.
    bool picture = true;
    auto deadline = Clock::now() + 40s;
    while (Clock::now() < deadline) {
        std::size_t start = s.Output.size();
        if (pty::Pump(s, 2s) == 0) break; // two seconds of silence: the story waits for its key
        // The 20 ms are well below a tick of about 55 ms, so each typed character is closed off as
        // an update of its own. A window longer than a tick would run them together.
        Quiet(s, 20ms);
        std::size_t bytes = s.Output.size() - start;
        pty::Screen now = pty::ScreenOf(s);
        bench::DiffCost d = bench::MinimalDiff(previous, now, model);
        if (picture) {
            picture = false;
        } else if (d.Cells == 1 && d.Row == now.Rows - 1) {
            // One changed cell on the bottom row is taken as one typed character. Anything else,
            // such as the lines moving up, falls into the group below.
            ++r.Typed;
            r.TypedBytes += bytes;
            r.TypedBound += d.Bytes;
        } else {
            ++r.Scrolls;
            r.ScrollBytes += bytes;
            r.ScrollBound += d.Bytes;
        }
        previous = std::move(now);
        if (cfg.TypedChars > 0 && r.Typed >= static_cast<std::size_t>(cfg.TypedChars)) break;
        if (pty::FindInRow(previous, previous.Rows - 1, LastStoryLine) >= 0) break;
    }
    // Only a run through the whole story gets to the final key. With a limit on typed characters
    // the game is closed in the middle and Exited stays false, which main words as not played to
    // its end.
    if (cfg.TypedChars == 0) {
        Quiet(s, 300ms);
        // Read before the final key, as the process is gone after it. The ending may have raised
        // the peak since the scripted commands.
        r.PeakRssKb = std::max(r.PeakRssKb, PeakRss(s.Pid));
        pty::Type(s, " "); // to the final score, and out
        pty::ExitStatus st = pty::WaitExit(s, 10s);
        r.Exited = st.How == pty::Ended::Exited && st.Code == 0;
    }
    pty::Close(s);
    return r;
}

// ---- Figure 3: latency ---------------------------------------------------------------------

struct LatencyResult {
    // Both lists grow together: a round is recorded when both of its keys led to the expected
    // screen, so they have the same length and the table can quote one count for both.
    std::vector<double> Digit, Escape; // ms
    int Wrong = 0;                     // keys after which the screen was not the one expected
};

// Sends `bytes` and times what comes back by reading the pty itself: no read is handed to
// libvterm before the last one has come, so the harness's own work stays out of the figure.
Burst SendAndTime(pty::Session &s, std::string_view bytes, Millis first, Millis quiet) {
    Burst b;
    std::string got;
    b.Sent = Clock::now();
    pty::Send(s, bytes);
    auto deadline = b.Sent + first;
    std::array<char, 65536> buf{};
    for (;;) {
        // Until the first byte comes, the timeout is what is left of the first deadline; after
        // that it is the fixed silence that ends the update. If nothing comes, Bytes stays 0.
        int ms = got.empty() ? static_cast<int>(std::chrono::ceil<Millis>(deadline - Clock::now()).count())
                             : static_cast<int>(quiet.count());
        pollfd p{s.Master, POLLIN, 0};
        if (ms <= 0 || poll(&p, 1, ms) <= 0) break;
        ssize_t n = read(s.Master, buf.data(), buf.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        got.append(buf.data(), static_cast<std::size_t>(n));
        // Stamped right after each read, so the last stamp is the arrival of the last byte and
        // leaves out the silence waited for afterwards.
        b.Last = Clock::now();
    }
    b.Bytes = got.size();
    // These reads bypass Pump, so the output and libvterm's screen are brought up to date by hand,
    // or PlaceOf would still see the old screen. The session's log of reads gets no entry for
    // them.
    s.Output += got;
    vterm_input_write(s.Vt, got.data(), got.size());
    return b;
}

// Sends `key` and checks that the game went to `place`; a wrong screen is counted, then mended
// (never an Esc in the main menu, which would end the game).
bool Step(pty::Session &s, const char *key, bench::Place place, Burst &b, const std::string &binary) {
    b = SendAndTime(s, key, 1000ms, 10ms);
    if (PlaceOf(s) == place) return true;
    // Late output may still bring the right screen, so it gets this time before any mending key is
    // sent.
    Quiet(s, 300ms);
    if (PlaceOf(s) == bench::Place::Shop && place == bench::Place::Menu)
        SendAndSettle(s, "\x1b", 1000ms, 30ms);
    if (PlaceOf(s) == bench::Place::Menu && place == bench::Place::Shop) SendAndSettle(s, "1", 1000ms, 30ms);
    if (PlaceOf(s) != place) Fail(binary + ": lost its way in the latency run");
    // False even when the mending worked: the game is where the next key needs it, but the time
    // measured for this key must not be used.
    return false;
}

LatencyResult MeasureLatency(const Side &side, const Config &cfg) {
    LatencyResult r;
    pty::Session s;
    ToMenu(s, side.Binary);
    // Negative rounds play the same keys but are not recorded, so LatencyKeys rounds are timed
    // after the warm-up. A wrong screen among them still counts in Wrong.
    for (int i = -5; i < cfg.LatencyKeys; ++i) { // five rounds to warm up
        Burst d, e;
        bool right = Step(s, "1", bench::Place::Shop, d, side.Binary);
        // The call stands before the && so that the Esc is sent even if the digit went wrong; the
        // other way round it would be skipped and the game left in the shop.
        right = Step(s, "\x1b", bench::Place::Menu, e, side.Binary) && right;
        if (!right) ++r.Wrong;
        if (!right || i < 0) continue;
        r.Digit.push_back(Ms(d.Last - d.Sent));
        r.Escape.push_back(Ms(e.Last - e.Sent));
    }
    pty::Close(s);
    return r;
}

// The floor under every latency: a key through the pty to a program that only echoes it
// (cat on a raw terminal) and back.
std::vector<double> MeasurePtyFloor(const Config &cfg) {
    pty::Session s;
    // Raw mode without echo makes the byte come back from cat and not from the terminal driver.
    // The word ready is printed after stty has done its work, so no key is sent while the old
    // settings still hold.
    Launch(s, {"/bin/sh", "-c", "stty raw -echo && printf ready && exec cat"});
    if (!pty::WaitFor(s, "ready", 10s)) Fail("cannot run cat on a raw pty");
    Quiet(s, 50ms);
    std::vector<double> ms;
    for (int i = -5; i < cfg.LatencyKeys; ++i) {
        Burst b = SendAndTime(s, "1", 1000ms, 10ms);
        if (b.Bytes == 0) Fail("cat on a raw pty does not echo");
        if (i >= 0) ms.push_back(Ms(b.Last - b.Sent));
    }
    pty::Close(s);
    return ms;
}

// ---- Figure 4: start-up --------------------------------------------------------------------

double MeasureStartup(const Side &side) {
    pty::Session s;
    auto start = Clock::now();
    Launch(s, {side.Binary});
    if (!pty::WaitFor(s, TitleText, 10s, 21)) Fail(side.Binary + " shows no title screen");
    Quiet(s, 30ms);
    // The clock starts before the launch and stops at the last read of the title, so creating the
    // process is included and the 30 ms of silence are not.
    double ms = Ms(s.Reads.back().When - start);
    pty::Close(s);
    return ms;
}

// ---- Figure 5: ticks -----------------------------------------------------------------------

using Fields = std::map<std::string, double>;

// Turns the line after the tag into numbers by name: seconds=600 drift=0 gives 600 under seconds
// and 0 under drift. Words without an equals sign are passed over. An absent tag gives an empty
// map, which main treats as a failed probe.
Fields ParseFields(const std::string &output, const char *tag) {
    Fields f;
    std::size_t at = output.find(tag);
    if (at == std::string::npos) return f;
    std::istringstream words(output.substr(at + std::strlen(tag), output.find('\n', at) - at));
    std::string word;
    while (words >> word)
        if (std::size_t eq = word.find('='); eq != std::string::npos)
            f[word.substr(0, eq)] = std::strtod(word.c_str() + eq + 1, nullptr);
    return f;
}

struct QuoteSpacing {
    std::size_t Quotes = 0;
    double WorstMs = NAN; // the largest |quote k - (quote 0 + k quote periods)|
};

// Holds each quote against a schedule fixed by the first one, so small delays that add up show as
// well as a single late quote. Quotes at 0, 604.2 and 1220 ms are due at 0, 604.18 and 1208.36,
// which makes the worst 11.64 ms.
QuoteSpacing SpacingOf(const std::vector<Clock::time_point> &bursts) {
    QuoteSpacing q;
    q.Quotes = bursts.size();
    if (bursts.size() < 2) return q;
    // NaN has to go before the loop, because std::max with NaN as its first argument would keep it
    // whatever follows.
    q.WorstMs = 0;
    for (std::size_t k = 1; k < bursts.size(); ++k) {
        double expected = static_cast<double>(k) * QuoteSeconds * 1e3;
        q.WorstMs = std::max(q.WorstMs, std::abs(Ms(bursts[k] - bursts[0]) - expected));
    }
    return q;
}

// ---- Figure 6: instructions ----------------------------------------------------------------

std::string Quoted(const std::string &s) {
    // Wraps a path for the shell in single quotes. A quote inside it closes the string, adds an
    // escaped quote and opens the string again, so spaces and dollar signs reach the program
    // unchanged.
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Plays N and 2N commands and divides the difference by N, so what both runs share, such as
// start-up, drops out: 5,000,000 and 8,000,000 instructions for N = 1000 give 3000 per command. An
// empty result with a note means the figure is skipped; other failures end the benchmark.
std::optional<double> InstructionsPerCommand(const Config &cfg, std::string &note) {
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        note = "valgrind is not installed";
        return std::nullopt;
    }
    // Both runs are started before either is read, so they go side by side. That does not disturb
    // the figure, which counts instructions and not time.
    std::array<FILE *, 2> runs{};
    std::array<std::string, 2> outputs;
    for (std::size_t k = 0; k < 2; ++k) {
        // Callgrind reports its total on standard error, so that is joined to the pipe. The
        // profile itself is not needed and goes to /dev/null.
        std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + Quoted(cfg.Scripted) +
                          " " + std::to_string(cfg.CallgrindCommands * static_cast<int>(k + 1)) + " 2>&1";
        runs[k] = popen(cmd.c_str(), "r");
        if (runs[k] == nullptr) Fail("cannot run valgrind");
    }
    std::array<std::optional<double>, 2> ir;
    for (std::size_t k = 0; k < 2; ++k) {
        char buf[4096];
        while (std::fgets(buf, sizeof buf, runs[k]) != nullptr) outputs[k] += buf;
        // A count is accepted only with exit status 0, since a run that broke off may still have
        // printed a total.
        int status = pclose(runs[k]);
        std::size_t at = outputs[k].find("Collected :");
        if (status == 0 && at != std::string::npos)
            ir[k] = std::strtod(outputs[k].c_str() + at + std::strlen("Collected :"), nullptr);
    }
    if (!ir[0] || !ir[1]) {
        // valgrind cannot run a build made with the sanitizers (the asan preset).
        if (outputs[0].find("ASan runtime") != std::string::npos) {
            note = "valgrind cannot run a sanitizer build";
            return std::nullopt;
        }
        Fail("callgrind did not run the scripted player:\n" + outputs[0] + outputs[1]);
    }
    return (*ir[1] - *ir[0]) / cfg.CallgrindCommands;
}

// ---- The table -----------------------------------------------------------------------------

// Bytes per unit, or NaN (shown as n/a) when there was none.
double PerUnit(std::size_t bytes, std::size_t units) {
    return units == 0 ? NAN : static_cast<double>(bytes) / static_cast<double>(units);
}

// The format must take exactly one double. For NaN the whole text becomes n/a, including any words
// the format has around the number.
std::string Fmt(const char *format, double v) {
    if (std::isnan(v)) return "n/a";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Keeps about three digits: 1.234 gives 1.23, 12.34 gives 12.3 and 123.4 gives 123. Zero against
// zero counts as equal, and anything else over zero shows as infinity instead of being divided.
std::string Ratio(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return "n/a";
    if (b == 0) return a == 0 ? "1" : "∞";
    double r = a / b;
    return Fmt(r >= 100 ? "%.0f" : r >= 10 ? "%.1f" : "%.2f", r);
}

struct Row {
    std::string Figure, Ours, Baseline, Bound, Ratios, Target, Met;
};

// A figure the run must show on any machine, loaded or not: each compares the game with what
// was measured beside it in the same run.
struct Check {
    std::string Figure, Needed, Seen;
    bool Met;
};

// Idle, the game sleeps where the baseline spins: a tenth of its CPU time at the very most (the
// full runs measured between 373 and 91965 times less).
std::vector<Check> IdleChecks(const std::vector<std::array<IdleResult, 4>> &idle) {
    std::vector<Check> checks;
    for (std::size_t st = 0; st < 4; ++st) {
        const IdleResult &o = idle[0][st], &b = idle[1][st];
        if (o.Seconds == 0) continue; // not measured in this run
        // CPU seconds per second of wall clock, a share of one core. With the baseline at 98 %,
        // ours passes at 9.8 % or less. The baseline must be above zero, or two empty measurements
        // would pass as 0 <= 0.
        double cpu = o.CpuSeconds / o.Seconds, cpuBase = b.CpuSeconds / b.Seconds;
        checks.push_back({std::string("idle CPU, ") + IdleNames[st], "ours <= baseline / 10",
                          Fmt("ours %.4f %%", 100 * cpu) + Fmt(", baseline %.1f %%", 100 * cpuBase),
                          cpuBase > 0 && cpu * 10 <= cpuBase});
    }
    return checks;
}

// The bytes of a key command within the table's target, 1.2 times the minimal diff of the same
// screens (the full runs measured 0.47 to 0.61 of it).
Check OutputCheck(const OutputResult &ours) {
    // With a bound of 50 bytes per command the limit is 60. Without any commands both values are
    // NaN, the comparisons are false and the check is not met.
    double perCommand = PerUnit(ours.Bytes, ours.Commands), bound = PerUnit(ours.Bound, ours.Commands);
    return {"bytes per key command", "ours <= 1.2 x bound",
            Fmt("ours %.1f", perCommand) + Fmt(", bound %.1f", bound),
            bound > 0 && perCommand <= 1.2 * bound};
}

// Prints every check; false when one was not met, each told on standard error in one line.
bool ReportChecks(const std::vector<Check> &checks) {
    // Goes through the whole list even after a failure, so one run tells all that is wrong. An
    // empty list, as with --only 3, counts as met.
    bool allMet = true;
    if (!checks.empty()) std::puts("\nChecks (ratios within the same run):");
    for (const Check &c : checks) {
        std::printf("- %s: %s (%s): %s\n", c.Figure.c_str(), c.Needed.c_str(), c.Seen.c_str(),
                    c.Met ? "met" : "NOT MET");
        if (!c.Met)
            std::fprintf(stderr, "zoltari_bench: %s: needed %s, saw %s\n", c.Figure.c_str(), c.Needed.c_str(),
                         c.Seen.c_str());
        allMet = allMet && c.Met;
    }
    return allMet;
}

// Wording for the table alone: a missed target does not change the exit status, which depends on
// the checks.
std::string Verdict(bool met) { return met ? "met" : "**missed**"; }

void PrintTable(const std::vector<Row> &rows) {
    std::puts("| Figure | Ours | Baseline | Bound | Ratios | Target | |");
    std::puts("|---|---:|---:|---:|---|---|---|");
    for (const Row &r : rows)
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", r.Figure.c_str(), r.Ours.c_str(),
                    r.Baseline.c_str(), r.Bound.c_str(), r.Ratios.c_str(), r.Target.c_str(), r.Met.c_str());
}

std::string Machine() {
    // Stays empty when lscpu is not there or prints no such line, and the heading then says
    // unknown CPU. The 11 used below is the length of the label, which is skipped before the
    // blanks around the name are trimmed.
    std::string model;
    if (FILE *p = popen("lscpu 2>/dev/null", "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p) != nullptr)
            if (std::strncmp(buf, "Model name:", 11) == 0) {
                model = buf + 11;
                model.erase(0, model.find_first_not_of(" \t"));
                model.erase(model.find_last_not_of(" \t\n") + 1);
            }
        pclose(p);
    }
    utsname u{};
    uname(&u);
    return (model.empty() ? std::string("unknown CPU") : model) + ", " +
           std::to_string(std::thread::hardware_concurrency()) + " cores, Linux " + u.release;
}

// From here on this name means the text and hides the type of the same name brought in further up.
// Code below that needs the type must write procusage::Usage.
constexpr const char *Usage =
    "usage: zoltari_bench [--quick] [--only FIGURES] [--game PATH] [--baseline PATH]"
    " [--probe PATH] [--probe-baseline PATH] [--scripted PATH]";

// "135": figures 1, 3 and 5.
std::set<int> Figures(const std::string &digits) {
    // A set, so order and repeats do not matter: 311 gives figures 1 and 3. An empty set is what
    // main reads as all figures.
    std::set<int> figures;
    for (char c : digits) {
        if (c < '1' || c > '6')
            Fail("--only takes figure numbers 1 to 6, e.g. --only 13\n" + std::string(Usage));
        figures.insert(c - '0');
    }
    return figures;
}

Config ParseArgs(int argc, char **argv) {
    Config cfg;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop's own index on, so the value is not looked at again as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--quick")
            cfg.Quick = true;
        else if (a == "--game")
            cfg.Game = value();
        else if (a == "--baseline")
            cfg.Baseline = value();
        else if (a == "--probe")
            cfg.Probe = value();
        else if (a == "--probe-baseline")
            cfg.ProbeBaseline = value();
        else if (a == "--scripted")
            cfg.Scripted = value();
        else if (a == "--only")
            cfg.Only = Figures(value());
        else
            Fail("unknown argument " + a + "\n" + Usage);
    }
    // Applied after the loop, so --quick works at any place on the command line. Paths and the
    // choice of figures are left as given. The shorter probe step matters: 201 ticks take about 11
    // s and would not fit into 2 s, while 11 ticks fit three times.
    if (cfg.Quick) {
        cfg.IdleSeconds = 1;
        cfg.TypewriterSeconds = 1;
        cfg.Commands = 30;
        cfg.TypedChars = 10;
        cfg.LatencyKeys = 10;
        cfg.Starts = 5;
        cfg.ProbeSeconds = 2;
        cfg.ProbeStep = 11;
        cfg.CallgrindCommands = 20;
    }
    return cfg;
}

} // namespace

int main(int argc, char **argv) {
    Config cfg = ParseArgs(argc, argv);
    auto want = [&](int figure) { return cfg.Only.empty() || cfg.Only.count(figure) > 0; };
    std::vector<Side> sides{{"ours", cfg.Game}, {"baseline", cfg.Baseline}};
    auto began = Clock::now();

    // The tick probes run beside everything else: ours sleeps, the baseline spins on one core.
    // The quick run starts them after the idle states, so that fewer cores spin at once.
    std::array<pty::Session, 2> probes;
    auto startProbes = [&] {
        if (!want(5)) return;
        Launch(probes[0], {cfg.Probe, Fmt("%.1f", cfg.ProbeSeconds), std::to_string(cfg.ProbeStep)});
        Launch(probes[1], {cfg.ProbeBaseline, Fmt("%.1f", cfg.ProbeSeconds), std::to_string(cfg.ProbeStep)});
    };
    if (!cfg.Quick) startProbes();
    IdleRun idleRun;
    // Figure 5 needs the idle run too, because the spacing of the real game's quotes comes from
    // its shop sessions.
    if (want(1) || want(5)) {
        std::fprintf(stderr, "idle states (%.0f s)...\n", cfg.IdleSeconds);
        idleRun = MeasureIdle(sides, cfg);
    }
    const std::vector<std::array<IdleResult, 4>> &idle = idleRun.States;
    if (cfg.Quick) startProbes();
    std::array<OutputResult, 2> output;
    std::array<LatencyResult, 2> latency;
    std::vector<double> floor;
    std::array<std::vector<double>, 2> startups;
    // Figure 4 needs this run as well, since its peak memory row is taken from the scripted game.
    for (std::size_t i = 0; i < 2 && (want(2) || want(4)); ++i) {
        std::fprintf(stderr, "output, %s (%d commands)...\n", sides[i].Name, cfg.Commands);
        output[i] = MeasureOutput(sides[i], cfg);
    }
    if (want(3)) {
        for (std::size_t i = 0; i < 2; ++i) {
            std::fprintf(stderr, "latency, %s (%d keys of each kind)...\n", sides[i].Name, cfg.LatencyKeys);
            latency[i] = MeasureLatency(sides[i], cfg);
        }
        std::fprintf(stderr, "latency of the pty itself...\n");
        floor = MeasurePtyFloor(cfg);
    }
    if (want(4)) {
        std::fprintf(stderr, "start-up (%d starts each)...\n", cfg.Starts);
        // The two builds take turns start by start, so a change in the machine's load during the
        // run falls on both alike.
        for (int k = 0; k < cfg.Starts; ++k)
            for (std::size_t i = 0; i < 2; ++i) startups[i].push_back(MeasureStartup(sides[i]));
    }
    std::string callgrindNote;
    std::optional<double> instructions;
    if (want(6)) {
        std::fprintf(stderr, "instructions per command (callgrind, %d and %d commands)...\n",
                     cfg.CallgrindCommands, 2 * cfg.CallgrindCommands);
        instructions = InstructionsPerCommand(cfg, callgrindNote);
    }
    std::array<Fields, 2> ticks;
    if (want(5)) {
        std::fprintf(stderr, "waiting for the tick probes (%.0f s)...\n", cfg.ProbeSeconds);
        for (std::size_t i = 0; i < 2; ++i) {
            pty::WaitExit(probes[i],
                          std::chrono::ceil<Millis>(std::chrono::duration<double>(cfg.ProbeSeconds + 60)));
            // Parsed after the wait for the probe's exit, so that its result line has been read.
            ticks[i] = ParseFields(probes[i].Output, "TICKS ");
            pty::Close(probes[i]);
            if (ticks[i].empty()) Fail("the tick probe printed nothing:\n" + probes[i].Output);
        }
    }

    // ---- The table ----
    std::vector<Row> rows;
    auto both = [&](const std::function<double(std::size_t)> &f) {
        return std::array<double, 2>{f(0), f(1)};
    };
    if (want(1)) {
        for (std::size_t st = 0; st < 4; ++st) {
            const IdleResult &o = idle[0][st], &b = idle[1][st];
            if (o.Seconds == 0) {
                rows.push_back(
                    {std::string("1. Idle, ") + IdleNames[st], "full run only", "", "", "", "", ""});
                continue;
            }
            std::string window = Fmt(" (%.0f s)", o.Seconds);
            double cpu = 100 * o.CpuSeconds / o.Seconds, cpuBase = 100 * b.CpuSeconds / b.Seconds;
            rows.push_back({std::string("1. Idle CPU, ") + IdleNames[st] + window, Fmt("%.4f %%", cpu),
                            Fmt("%.1f %%", cpuBase), "—", "baseline ÷ ours " + Ratio(cpuBase, cpu),
                            st == 0 ? "< 0.05 %" : "", st == 0 ? Verdict(cpu < 0.05) : ""});
            auto rate = [](const IdleResult &r, std::uint64_t n) {
                return static_cast<double>(n) / r.Seconds;
            };
            // What each state needs to wake for in the window: steps, quotes, ticks, nothing.
            double due = st == 0   ? o.Seconds / PressureSeconds
                         : st == 1 ? static_cast<double>(o.Bursts.size())
                         : st == 2 ? o.Seconds / TickSeconds
                                   : 0;
            // The number due comes from the window: 35 s at the menu are about 3.17 pressure
            // steps, and in the shop it is the count of screen updates seen.
            const char *unit = st == 0 ? "step" : st == 1 ? "quote" : "tick";
            std::string ours = Fmt("%.3f /s", rate(o, o.Wakeups));
            // Dividing by at least 1 keeps a short window from inflating the figure: the quick
            // run's 2 s at the menu contain only about 0.18 of a step.
            if (st < 3)
                ours += Fmt(" = %.2f per ", static_cast<double>(o.Wakeups) / std::max(due, 1.0)) + unit;
            else
                ours = std::to_string(o.Wakeups) + " in all";
            ours += Fmt("; preempted %.2f /s", rate(o, o.Preemptions));
            std::string base =
                Fmt("%.1f /s", rate(b, b.Wakeups)) + Fmt("; preempted %.1f /s", rate(b, b.Preemptions));
            const std::array<const char *, 4> targets{"≤ 1 per pressure step (0.091 /s)", "≤ 1 per quote",
                                                      "≤ 1 per tick", "none without a key"};
            // The number due is rounded up, as a step may fall just inside the window: 3.17 steps
            // allow 4 wakeups, and even a very short window allows one. The story pause has
            // nothing due and allows none.
            bool met =
                st < 3 ? static_cast<double>(o.Wakeups) <= std::max(std::ceil(due), 1.0) : o.Wakeups == 0;
            // Both kinds of switch are added for the ratio, since a process that spins loses its
            // core mostly by being preempted and its wakeups alone would say little.
            rows.push_back({std::string("1. Wakeups, ") + IdleNames[st] + window, ours, base, "—",
                            "all switches baseline ÷ ours " +
                                Ratio(rate(b, b.Wakeups + b.Preemptions), rate(o, o.Wakeups + o.Preemptions)),
                            targets[st], Verdict(met)});
        }
    }
    if (want(2)) {
        auto perCommand = both([&](std::size_t i) {
            return static_cast<double>(output[i].Bytes) / static_cast<double>(output[i].Commands);
        });
        // Each build is held against the bound of its own game, as the two are played separately
        // and need not show the same screens.
        double bound = static_cast<double>(output[0].Bound) / static_cast<double>(output[0].Commands);
        double boundBase = static_cast<double>(output[1].Bound) / static_cast<double>(output[1].Commands);
        double repaint = static_cast<double>(output[0].Repaint) / static_cast<double>(output[0].Commands);
        rows.push_back({"2. Bytes per key command (" + std::to_string(output[0].Commands) + " commands)",
                        Fmt("%.1f", perCommand[0]), Fmt("%.0f", perCommand[1]),
                        Fmt("%.1f", bound) + " (baseline's game " + Fmt("%.1f)", boundBase),
                        "ours ÷ bound " + Ratio(perCommand[0], bound) + ", baseline ÷ its bound " +
                            Ratio(perCommand[1], boundBase) + ", ours ÷ baseline " +
                            Fmt("%.1f %%", 100 * perCommand[0] / perCommand[1]),
                        "≤ 1.2 × bound", Verdict(perCommand[0] <= 1.2 * bound)});
        // The target has to hold twice: against the bytes the baseline really sent, and against
        // the model's price for writing every cell.
        rows.push_back({"2. The same against every cell written each time (model)",
                        Fmt("%.1f", perCommand[0]), Fmt("%.0f", perCommand[1]),
                        Fmt("%.0f", repaint) + " every cell",
                        "ours ÷ every cell " + Fmt("%.1f %%", 100 * perCommand[0] / repaint) +
                            ", bound ÷ every cell " + Fmt("%.1f %%", 100 * bound / repaint),
                        "< 10 % of a full repaint",
                        Verdict(perCommand[0] < 0.1 * perCommand[1] && perCommand[0] < 0.1 * repaint)});
        auto perChar = both([&](std::size_t i) { return PerUnit(output[i].TypedBytes, output[i].Typed); });
        double charBound = PerUnit(output[0].TypedBound, output[0].Typed);
        rows.push_back(
            {"2. Bytes per typed story character (" + std::to_string(output[0].Typed) + " characters)",
             Fmt("%.1f", perChar[0]), Fmt("%.0f", perChar[1]), Fmt("%.1f", charBound),
             "ours ÷ bound " + Ratio(perChar[0], charBound) + ", ours ÷ baseline " +
                 Fmt("%.2f %%", 100 * perChar[0] / perChar[1]),
             "< 24", Verdict(perChar[0] < 24)});
        auto perScroll =
            both([&](std::size_t i) { return PerUnit(output[i].ScrollBytes, output[i].Scrolls); });
        double scrollBound = PerUnit(output[0].ScrollBound, output[0].Scrolls);
        rows.push_back({"2. Bytes per story line scroll (" + std::to_string(output[0].Scrolls) + ")",
                        Fmt("%.1f", perScroll[0]), Fmt("%.0f", perScroll[1]), Fmt("%.1f", scrollBound),
                        "ours ÷ bound " + Ratio(perScroll[0], scrollBound), "", ""});
    }
    if (want(3)) {
        for (int kind = 0; kind < 2; ++kind) {
            const char *name = kind == 0 ? "digit (1: to the shop)" : "Esc (out of the shop)";
            for (double p : {0.5, 0.99}) {
                auto v = both([&](std::size_t i) {
                    return Percentile(kind == 0 ? latency[i].Digit : latency[i].Escape, p);
                });
                std::string target, met;
                // Only the 99th percentile of the digit has a verdict. The Esc rows state their
                // target in words, and their ratio column shows what is left without the delay:
                // 25.4 ms becomes 0.400 ms.
                if (kind == 0 && p > 0.9) {
                    target = "< 2 ms";
                    met = Verdict(v[0] < 2);
                } else if (kind == 1) {
                    target = "the Esc delay (" + std::to_string(EscDelayMs) + " ms) + as for a digit";
                }
                rows.push_back({std::string("3. Latency ") + (p < 0.9 ? "p50, " : "p99, ") + name + " (" +
                                    std::to_string(latency[0].Digit.size()) + " keys)",
                                Fmt("%.3f ms", v[0]), Fmt("%.3f ms", v[1]), "—",
                                kind == 1 ? Fmt("ours − Esc delay %.3f ms", v[0] - EscDelayMs) : "", target,
                                met});
            }
        }
        if (latency[0].Wrong + latency[1].Wrong > 0)
            rows.push_back({"3. Latency rounds with an unexpected screen", std::to_string(latency[0].Wrong),
                            std::to_string(latency[1].Wrong), "—", "", "0", Verdict(latency[0].Wrong == 0)});

        rows.push_back({"3. Floor: the pty's own round trip (cat on a raw pty), p50 / p99",
                        Fmt("%.3f", Percentile(floor, 0.5)) + Fmt(" / %.3f ms", Percentile(floor, 0.99)), "",
                        "—", "", "", ""});
    }
    if (want(4)) {
        auto startP50 = both([&](std::size_t i) { return Percentile(startups[i], 0.5); });
        rows.push_back({"4. Start-up to the complete title, p50 of " + std::to_string(startups[0].size()),
                        Fmt("%.2f ms", startP50[0]), Fmt("%.2f ms", startP50[1]), "—", "", "< 20 ms",
                        Verdict(startP50[0] < 20)});
        // A peak of 0 means nothing was measured, so it must not pass as being under the limit.
        rows.push_back({"4. Peak RSS", Fmt("%.2f MB", static_cast<double>(output[0].PeakRssKb) / 1024),
                        Fmt("%.2f MB", static_cast<double>(output[1].PeakRssKb) / 1024), "—", "", "< 8 MB",
                        Verdict(output[0].PeakRssKb > 0 && output[0].PeakRssKb < 8 * 1024)});
    }
    if (want(5)) {
        std::string tickName =
            cfg.ProbeStep == 201 ? "pressure step" : std::to_string(cfg.ProbeStep) + "-tick step";
        // Judged by the worst drift at any step and not by the final one, because ticks lost and
        // gained could cancel out by the end.
        rows.push_back({Fmt("5. Ticks delivered − ticks due after %.0f s", ticks[0]["seconds"]),
                        Fmt("%+.0f", ticks[0]["drift"]), Fmt("%+.0f", ticks[1]["drift"]), "—",
                        Fmt("worst at any step: ours %.0f", ticks[0]["worst_drift"]) +
                            Fmt(", baseline %.0f", ticks[1]["worst_drift"]),
                        "within 1 tick", Verdict(std::abs(ticks[0]["worst_drift"]) <= 1)});
        rows.push_back({"5. Each " + tickName + " after its moment (" + Fmt("%.0f steps", ticks[0]["steps"]) +
                            "), p50 / max",
                        Fmt("%.0f", ticks[0]["late_p50"]) + Fmt(" / %.0f µs", ticks[0]["late_max"]),
                        Fmt("%.0f", ticks[1]["late_p50"]) + Fmt(" / %.0f µs", ticks[1]["late_max"]), "—",
                        Fmt("steps off their tick: ours %.0f", ticks[0]["wrong_steps"]) +
                            Fmt(", baseline %.0f", ticks[1]["wrong_steps"]),
                        "", ""});
        rows.push_back({"5. Worst step interval − " + Fmt("%.4f s", cfg.ProbeStep * TickSeconds),
                        Fmt("%.0f µs", ticks[0]["interval_err_max"]),
                        Fmt("%.0f µs", ticks[1]["interval_err_max"]), "—", "", "", ""});
        auto quotes = both([&](std::size_t i) { return SpacingOf(idleRun.Quotes[i]).WorstMs; });
        rows.push_back({"5. Real binary: worst shop quote off its 11-tick schedule (" +
                            std::to_string(idleRun.Quotes[0].size()) + " quotes)",
                        Fmt("%.2f ms", quotes[0]), Fmt("%.2f ms", quotes[1]), "—", "", "", ""});
    }
    if (want(6)) {
        if (instructions)
            rows.push_back({"6. Instructions per key command (callgrind, scripted platform)",
                            Fmt("%.0f", *instructions), "same code", "—", "", "", ""});
        else
            rows.push_back(
                {"6. Instructions per key command", "skipped: " + callgrindNote, "", "", "", "", ""});
    }

    // The report goes to standard output after all measuring is done, while progress goes to
    // standard error, so the table can be redirected without stray lines.
    std::printf("### zoltari_bench%s: %s\n\n", cfg.Quick ? " --quick" : "", Machine().c_str());
    PrintTable(rows);
    if (want(2))
        std::printf(
            "\nOutput run: %zu and %zu commands gave no output (ours, baseline); the game ended on its own "
            "%zu and %zu times; after its final key the game %s.\n",
            output[0].Silent, output[1].Silent, output[0].Restarts, output[1].Restarts,
            cfg.TypedChars > 0                     ? "was not played to its end (quick mode)"
            : output[0].Exited && output[1].Exited ? "exited with status 0 (both builds)"
                                                   : "did NOT exit with status 0");
    std::vector<Check> checks;
    if (want(1)) checks = IdleChecks(idle);
    if (want(2)) checks.push_back(OutputCheck(output[0]));
    // Only figures 1 and 2 have checks. They alone decide the exit status, so a run of other
    // figures returns 0 once it has completed, whatever its table says.
    const bool allMet = ReportChecks(checks);
    std::printf("Whole run: %.0f s.\n", Seconds(Clock::now() - began));
    return allMet ? 0 : 1;
}
