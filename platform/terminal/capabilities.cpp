/*
 * Fills a Capabilities from the terminfo entry in cur_term by walking two tables that pair a
 * capability's name with the field it goes to, then adds sequences that some entries lack.
 * LoadCapabilities needs setupterm to have run first; LoadCapabilitiesOf runs it itself and leaves
 * the additions out. Strings lose their padding as they are read, and keep their parameters until
 * Expand fills them in.
 */
#include "platform/terminal/capabilities.h"

#include <term.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace terminal {
namespace {

struct StringCap {
    const char *Name;
    std::string Capabilities::*Field;
};

using C = Capabilities;
constexpr std::array<StringCap, 32> StringCaps{{
    {"smcup", &C::smcup}, {"rmcup", &C::rmcup}, {"cup", &C::cup},     {"home", &C::home},
    {"hpa", &C::hpa},     {"cuf", &C::cuf},     {"cr", &C::cr},       {"sc", &C::sc},
    {"rc", &C::rc},       {"civis", &C::civis}, {"cnorm", &C::cnorm}, {"cvvis", &C::cvvis},
    {"Ss", &C::Ss},       {"Se", &C::Se},       {"sgr0", &C::sgr0},   {"bold", &C::bold},
    {"blink", &C::blink}, {"rev", &C::rev},     {"setaf", &C::setaf}, {"setab", &C::setab},
    {"setf", &C::setf},   {"setb", &C::setb},   {"clear", &C::clear}, {"ed", &C::ed},
    {"el", &C::el},       {"csr", &C::csr},     {"ind", &C::ind},     {"ri", &C::ri},
    {"indn", &C::indn},   {"rin", &C::rin},     {"smkx", &C::smkx},   {"rmkx", &C::rmkx},
}};
// A size larger than the list would leave null names at the end for tigetstr to be called with; a
// list longer than the size does not compile.
static_assert(StringCaps.back().Name != nullptr, "every entry filled in");

struct FlagCap {
    const char *Name;
    bool Capabilities::*Field;
};

constexpr std::array<FlagCap, 4> FlagCaps{{
    {"bce", &C::bce},
    {"am", &C::am},
    {"xenl", &C::xenl},
    {"msgr", &C::msgr},
}};
static_assert(FlagCaps.back().Name != nullptr, "every entry filled in");

std::string StringOf(const char *name) {
    // tigetstr takes a char * in older headers.
    char *s = tigetstr(const_cast<char *>(name));
    // Null means absent or cancelled, -1 not a string capability; both become "", so callers need
    // only test empty().
    if (s == nullptr || s == reinterpret_cast<char *>(-1)) return {};
    return StripPadding(s);
}

int NumberOf(const char *name) {
    int n = tigetnum(const_cast<char *>(name));
    return n < 0 ? -1 : n; // -1 absent, -2 not a number
}

Capabilities FromTerminfo();

} // namespace

Capabilities LoadCapabilities() {
    Capabilities caps = FromTerminfo();
    const char *term = std::getenv("TERM");
    AddKnownCursorShape(caps, term == nullptr ? "" : term,
                        [](const char *name) -> const char * { return std::getenv(name); });
    AddConsoleKeypad(caps, term == nullptr ? "" : term);
    return caps;
}

void AddConsoleKeypad(Capabilities &caps, std::string_view term) {
    // Either string in the entry leaves both alone, so an entry's own sequence is never paired
    // with one from here.
    if (!term.starts_with("linux") || !caps.smkx.empty() || !caps.rmkx.empty()) return;
    caps.smkx = "\x1b="; // the console honours DECKPAM though its entry has no smkx
    caps.rmkx = "\x1b>";
}

void AddKnownCursorShape(Capabilities &caps, std::string_view term, EnvLookup env) {
    if (!caps.Ss.empty()) return;
    constexpr std::string_view Families[] = {"rxvt-unicode", "screen", "tmux",   "gnome",       "vte",
                                             "konsole",      "putty",  "mlterm", "xterm-kitty", "kitty"};
    bool known = false;
    // Prefixes, so that "screen.xterm-256color" and "tmux-256color" match too.
    for (std::string_view family : Families) known = known || term.starts_with(family);
    for (const char *variable : {"VTE_VERSION", "KONSOLE_VERSION", "TMUX", "KITTY_WINDOW_ID"}) {
        const char *value = env(variable);
        // A variable that is set but empty does not count.
        known = known || (value != nullptr && *value != '\0');
    }
    if (!known) return;
    // %p1%d writes the first parameter in decimal: Expand(Ss, 3) gives ESC [ 3 SP q.
    caps.Ss = "\x1b[%p1%d q";
    if (caps.Se.empty()) caps.Se = "\x1b[0 q";
}

namespace {

Capabilities FromTerminfo() {
    Capabilities caps;
    for (const StringCap &s : StringCaps) caps.*s.Field = StringOf(s.Name);
    // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, hence the test above
    // 0.
    for (const FlagCap &f : FlagCaps) caps.*f.Field = tigetflag(const_cast<char *>(f.Name)) > 0;
    caps.colors = NumberOf("colors");
    caps.pairs = NumberOf("pairs");
    return caps;
}

} // namespace

bool LoadCapabilitiesOf(const char *term, Capabilities &out) {
    TERMINAL *previous = cur_term;
    int err = 0;
    // With a place for the error code setupterm returns on failure; given a null pointer it would
    // print a message and exit the program.
    if (setupterm(term, -1, &err) != 0) {
        set_curterm(previous);
        return false;
    }
    out = FromTerminfo(); // terminfo's alone: the environment is the running terminal's
    // set_curterm returns the terminal it replaces, here the one just loaded. It is freed only
    // after cur_term points elsewhere.
    TERMINAL *loaded = set_curterm(previous);
    del_curterm(loaded);
    return true;
}

std::string Expand(const std::string &cap, int p1, int p2) {
    if (cap.empty()) return {};
    // tiparm interprets the string afresh each time, some microseconds: the renderer weighs
    // several cursor moves for every run of cells it draws, so the answers are kept.
    static std::unordered_map<std::string, std::string> Known;
    std::string key = cap;
    // The NUL and the comma keep the parts apart: without them "a1" with 2 and "a" with 12 would
    // share a key.
    key += '\0';
    key += std::to_string(p1);
    key += ',';
    key += std::to_string(p2);
    if (auto it = Known.find(key); it != Known.end()) return it->second;
    const char *s = tiparm(cap.c_str(), p1, p2);
    std::string out = s == nullptr ? std::string() : std::string(s);
    // Once full, the table keeps what it has, and new strings are worked out on each call.
    if (Known.size() < 65536) Known.emplace(std::move(key), out);
    return out;
}

std::string StripPadding(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
            // $<5>, $<2.5*>, $<20/>: a delay in milliseconds; anything else is text.
            std::size_t j = i + 2;
            bool digits = false;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) != 0 || s[j] == '.')) {
                digits = true;
                ++j;
            }
            while (j < s.size() && (s[j] == '*' || s[j] == '/')) ++j;
            if (digits && j < s.size() && s[j] == '>') {
                // i stops on the '>' and the loop steps past it, so "a$<5>b" gives "ab". "$<x>"
                // has no digits and is copied whole.
                i = j;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace terminal
