// What the renderer needs to know of a terminal, read from terminfo (libtinfo only). The fields
// carry terminfo's own names; a test can fill one in by hand, as infocmp prints the entry.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

struct Capabilities {
    // Strings as terminfo has them, parameters still in their % codes, padding ($<..>) taken
    // out (the renderer writes to a terminal emulator, never a real serial line); "" when the
    // terminal has none.
    std::string smcup, rmcup;             // the alternate screen
    std::string cup, home, hpa, cuf, cr;  // cursor moves
    std::string sc, rc;                   // save and restore the cursor (and the pen)
    std::string civis, cnorm, cvvis;      // cursor visibility
    std::string Ss, Se;                   // cursor shape (DECSCUSR), user capabilities
    std::string sgr0, bold, blink, rev;   // attributes
    std::string setaf, setab, setf, setb; // colours; setf and setb number them as the PC
    std::string clear, ed, el;            // erasing
    std::string csr, ind, ri, indn, rin;  // scrolling
    std::string smkx, rmkx;               // the keypad's own sequences on and off
    int colors = -1, pairs = -1;          // -1: none
    bool bce = false;                     // erasing paints the pen's background
    bool am = false;                      // writing past the last column goes on at the next row's start
    bool xenl = false;                    // ... but only once the next character comes
    bool msgr = false;                    // the cursor may move with attributes on
};

// From the terminal that setupterm has loaded (cur_term), with AddKnownCursorShape for $TERM
// and the environment.
Capabilities LoadCapabilities();

// Looks up a variable of the environment, as std::getenv does.
using EnvLookup = const char *(*)(const char *);

// Terminals that take DECSCUSR (CSI n SP q) though their terminfo entries have no Ss: named by
// TERM (rxvt-unicode 9.22 on, GNU screen's and tmux's, VTE's, konsole's, PuTTY's, mlterm's and
// kitty's own entries) or told by the variables that VTE, konsole, tmux and kitty set. Where caps has no Ss
// for such a terminal, Ss is filled in, and Se as CSI 0 SP q: the shape that the terminal's user chose.
void AddKnownCursorShape(Capabilities &caps, std::string_view term, EnvLookup env);

// setupterm for a terminal by its name (no terminal is needed), its capabilities, and the
// previous cur_term back. False when terminfo does not know the name.
bool LoadCapabilitiesOf(const char *term, Capabilities &out);

// A parameterised string with its parameters filled in (tiparm); "" for "".
std::string Expand(const std::string &cap, int p1 = 0, int p2 = 0);

std::string StripPadding(std::string_view s);

// The Linux console's application keypad (ESC = and ESC >) where its terminfo has no smkx.
void AddConsoleKeypad(Capabilities &caps, std::string_view term);

} // namespace terminal
