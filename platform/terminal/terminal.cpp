// The terminal's check and its standard output.
#include "platform/terminal/terminal.h"

#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/common/device.h"
#include "platform/terminal/frame.h"

namespace terminal {
namespace {

TerminalSetup Found;
bool Checked = false;

} // namespace

std::string CheckTerminal() {
    // Only a success is remembered: TakeScreen calls this again after main's check and must not
    // load terminfo twice, while a failed check runs afresh.
    if (Checked) return {};
    if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
    if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
    const char *name = std::getenv("TERM");
    if (name == nullptr || *name == '\0') return "TERM is not set";
    int err = 0;
    // Given a place for its error code, setupterm returns on failure instead of printing a message
    // and exiting.
    if (setupterm(nullptr, STDOUT_FILENO, &err) != 0) { // terminfo's OK
        if (err == -1) return "no terminfo database found";
        return std::string("TERM=") + name +
               (err == 1 ? " is a hardcopy terminal" : " is not known to terminfo");
    }
    Capabilities caps = LoadCapabilities();
    if (!CanRender(caps)) {
        del_curterm(cur_term);
        return std::string("TERM=") + name + " cannot place the cursor";
    }
    // Has to come before GlyphsForLocale: nl_langinfo and wcwidth answer for the locale loaded
    // here, and without this call that is the C locale.
    std::setlocale(LC_ALL, "");
    Found.Caps = std::move(caps);
    Found.Glyphs = GlyphsForLocale();
    Found.Kind = KindOfTerm(name);
    const char *kbs = tigetstr(const_cast<char *>("kbs"));
    termios modes{};
    const int erase = tcgetattr(STDIN_FILENO, &modes) == 0 ? modes.c_cc[VERASE] : -1;
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
    // capability; both become an empty string.
    Found.Backspace = BackspaceOf(kbs == nullptr || kbs == reinterpret_cast<char *>(-1) ? "" : kbs, erase);
    Checked = true;
    return {};
}

const TerminalSetup &Setup() { return Found; }

} // namespace terminal

namespace device {

void WriteLine(std::string_view line) {
    std::string text = terminal::TerminalText(terminal::Setup().Glyphs, line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace device
