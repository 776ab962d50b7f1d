// The command line of every build: the options all builds share, the build's own flags, and the
// help made from them, so that no two builds hold the same lines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "generated/languages.h"
#include "platform/common/frontend.h"
#include "platform/common/score_file.h"
#include "platform/common/seed.h"
#include "platform/common/session.h"

namespace frontend {
namespace {

constexpr std::string_view VersionText = "1.00";

// Help text only, unlike a build's Flag, which holds a pointer that ParseArguments writes through.
// A row added to the table below also needs a branch in ParseArguments, or it is listed by --help
// yet refused as unknown. Usage spells these options out in a literal of its own.
struct Shared {
    std::string_view Name;
    std::string_view Help;
};

constexpr Shared SharedOptions[] = {
    {"--help", "show this help and exit"},
    {"--version", "show the version and exit"},
    {"--scores", "list the ten best games kept and exit (with --verify: check every kept game's replay)"},
    {"--seed=N", "draw the game's chance from the number N, to replay a game"},
    {"--lang=LANG", "the language of the texts: fi, the game's own (Finnish), or en (English)"},
    {"--no-record", "keep no replay of this game"},
    {"--replay=FILE",
     "play the replay FILE at its own pace (Space pauses, + and - change the speed, Esc stops)"},
    {"--replay=N", "play the game at place N of --scores"},
    {"--resume", "continue the last game that was cut off (a hang-up, a crash, a closed window)"},
    {"--verify=FILE", "replay FILE with no screen, as fast as it goes, and check its score"},
};

// Help measures these names together with the shop's and the build's own, so a longer key name
// here moves the text column of each key table.
constexpr KeyHelp MenuKeys[] = {
    {"1", "visit VivuDiri's shop (when you hold no ware)"},
    {"2", "crack the ware's copy protection"},
    {"3", "fix the bugs the crack left"},
    {"4", "sell the ware"},
    {"5", "upload the ware to a distribution site"},
    {"6", "dump the ware"},
    {"7", "sell your fame (when you hold no ware)"},
    {"8", "buy a hint on the police (600 mk)"},
    {"9", "move house, the police lose your trail (2000 mk)"},
    {"Esc", "quit the game"},
};

constexpr KeyHelp ShopKeys[] = {
    {"1-5", "buy the ware in that slot"},
    {"Esc", "leave the shop"},
};

// "  name" padded to `width`, then the text.
void AddRow(std::string &out, std::string_view name, std::size_t width, std::string_view text) {
    out += "  ";
    out += name;
    // `width` must not be less than the name's length: the subtraction is unsigned and would wrap
    // to a huge count. Help passes the longest name plus 2. With "--verify=FILE" (13) as the
    // longest the width is 15, and "--seed=N" (8) gets 7 blanks.
    out.append(width - name.size(), ' ');
    out += text;
    out += '\n';
}

void AddKeys(std::string &out, std::string_view heading, std::span<const KeyHelp> keys, std::size_t width) {
    out += '\n';
    out += heading;
    out += '\n';
    for (const KeyHelp &key : keys) AddRow(out, key.Key, width, key.Help);
}

// The seed is set only once the text has parsed, so a refused one leaves the seed as it was.
bool ParseSeedArgument(std::string_view text) {
    std::uint64_t seed = 0;
    if (!ParseSeed(text, seed)) return false;
    SetSeed(seed);
    return true;
}

// A language there is a catalogue of (or the game's own) becomes the game's; any other is refused
// in one line that names those there are.
std::optional<int> TakeLanguage(const Build &build, std::string_view code) {
    // The comparison is exact, so case counts. The first match takes hold at once, before the
    // arguments after it are checked.
    for (std::string_view known : texts::generated::LanguageCodes)
        if (code == known) {
            SetLanguage(code);
            scores::UseLanguage(code);
            return std::nullopt;
        }
    std::string there;
    // The separator goes before each code but the first: fi and en would give "fi, en".
    for (std::string_view known : texts::generated::LanguageCodes)
        there += (there.empty() ? "" : ", ") + std::string(known);
    return Refuse(build, "no language '" + scores::Printable(code) + "'; there are " + there);
}

// For a command line that is itself wrong: the problem, then the usage, on stderr. Refuse gives
// the same status 2 without the usage. The views are printed with their lengths because a
// string_view need not end in a null.
int BadArgument(const Build &build, std::string_view what) {
    std::fprintf(stderr, "%.*s: %.*s\n%s", static_cast<int>(build.Program.size()), build.Program.data(),
                 static_cast<int>(what.size()), what.data(), Usage(build).c_str());
    return 2;
}

// As coreutils do: output that did not reach its reader (a full disk, a closed pipe) is an error.
int Flushed(const Build &build) {
    // Output is buffered, so a failed write may show only at the flush; ferror also catches one
    // that failed earlier, when the flush itself has nothing left to report.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    // The stream can be marked bad while errno is 0; EIO then keeps strerror from describing a
    // success.
    const int why = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(build.Program.size()),
                 build.Program.data(), std::strerror(why));
    return 1;
}

} // namespace

std::string_view Version() { return VersionText; }

// Ends in a newline, so Help and BadArgument can put it straight into their text.
std::string Usage(const Build &build) {
    std::string out =
        "usage: " + std::string(build.Program) +
        " [--help | --version | --scores [--verify] | --verify=FILE | --replay=FILE|N | --resume]"
        " [--seed=N] [--lang=LANG] [--no-record]";
    for (const Flag &flag : build.Flags) out += " [" + std::string(flag.Name) + "]";
    return out + "\n";
}

std::string Help(const Build &build) {
    // Each table's texts start two columns after its longest name.
    std::size_t optionWidth = 0, keyWidth = 0;
    // Shared options and the build's flags are printed as one table, so both must be measured
    // before the first row is added.
    for (const Shared &option : SharedOptions) optionWidth = std::max(optionWidth, option.Name.size() + 2);
    for (const Flag &flag : build.Flags) optionWidth = std::max(optionWidth, flag.Name.size() + 2);
    for (std::span<const KeyHelp> keys :
         {std::span<const KeyHelp>(MenuKeys), std::span<const KeyHelp>(ShopKeys), build.AnyTime})
        for (const KeyHelp &key : keys) keyWidth = std::max(keyWidth, key.Key.size() + 2);

    std::string out = Usage(build) + "To play in English: " + std::string(build.Program) + " --lang=en\n\n" +
                      std::string(build.About) + "\nOptions:\n";
    for (const Shared &option : SharedOptions) AddRow(out, option.Name, optionWidth, option.Help);
    for (const Flag &flag : build.Flags) AddRow(out, flag.Name, optionWidth, flag.Help);
    AddKeys(out, "Keys in the main menu (the digits of the main row, not the keypad):", MenuKeys, keyWidth);
    AddKeys(out, "Keys in the shop:", ShopKeys, keyWidth);
    if (!build.AnyTime.empty()) AddKeys(out, "At any time:", build.AnyTime, keyWidth);
    out += '\n';
    out += build.SeeAlso;
    out += '\n';
    return out;
}

// Returns nothing when the game should start, else the exit status to leave with. Arguments act
// from left to right as they are read: with --seed=1 --seed=2 the second stays, and an error
// further on does not undo a language, seed or flag already set.
std::optional<int> ParseArguments(const Build &build, int argc, char **argv) {
    // A reference to the request that Asked() hands out, cleared first so that nothing from an
    // earlier call remains.
    Request &asked = Asked();
    asked = Request{};
    bool seedGiven = false;
    // "--name=VALUE" or "--name VALUE": the value, else nothing.
    auto valueOf = [&](int &i, std::string_view name) -> std::optional<std::string_view> {
        const std::string_view arg = argv[i];
        // The length test comes before the index. "--seed=" gives an empty value, which is not the
        // same as none, and "--seeds=3" does not match since an 's' stands where '=' must.
        if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=')
            return arg.substr(name.size() + 1);
        // Stepping `i` over the value keeps the loop from reading it as an argument. A name that
        // comes last, with no value after it, falls through to "unknown argument".
        if (arg == name && i + 1 < argc) return std::string_view(argv[++i]);
        return std::nullopt;
    };
    // This pair must be caught before the loop, which would refuse --scores for not being alone,
    // or take "--scores" as the file that --verify names.
    if (argc == 3 && ((std::string_view(argv[1]) == "--scores" && std::string_view(argv[2]) == "--verify") ||
                      (std::string_view(argv[1]) == "--verify" && std::string_view(argv[2]) == "--scores")))
        return VerifyKept(build);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "--version" || arg == "--scores") {
            // The listing may come in a language of its own: --scores --lang=en.
            const std::string_view other = argc == 3 ? argv[3 - i] : "";
            // With two arguments the other one is argv[3 - i]: argv[2] for i = 1, argv[1] for i =
            // 2. Only the "--lang=" form counts; "--lang en" makes three arguments and is refused
            // below.
            const bool listing = arg == "--scores" && other.starts_with("--lang=");
            if (argc > 2 && !listing) return BadArgument(build, std::string(arg) + " goes alone");
            if (listing)
                if (auto status = TakeLanguage(build, other.substr(7))) return status;
            if (arg == "--scores") {
                const int status = scores::PrintScores(std::string(build.Program).c_str());
                if (status == 0) TellCutOff(build);
                return status == 0 ? Flushed(build) : status;
            }
            // Cleared so that Flushed does not blame this output for an older error.
            errno = 0;
            if (arg == "--help") std::fputs(Help(build).c_str(), stdout);
            if (arg == "--version")
                std::printf("%.*s %.*s\n", static_cast<int>(build.Program.size()), build.Program.data(),
                            static_cast<int>(VersionText.size()), VersionText.data());
            return Flushed(build);
        }
        if (auto seed = valueOf(i, "--seed")) {
            if (!ParseSeedArgument(*seed))
                return BadArgument(build, "not a seed: '" +
                                              scores::Printable(arg.starts_with("--seed=") ? arg : *seed) +
                                              "'");
            // Only noted here, since --replay or --resume may still follow; the clash is checked
            // after the loop.
            seedGiven = true;
            continue;
        }
        if (auto code = valueOf(i, "--lang")) {
            if (auto status = TakeLanguage(build, *code)) return status;
            continue;
        }
        if (auto file = valueOf(i, "--verify")) {
            // "--verify=FILE" alone makes argc 2 and "--verify FILE" makes it 3. So an argc of 3
            // with '=' in this argument means that something else was given too.
            if (argc > 3 || (argc == 3 && arg.find('=') != std::string_view::npos))
                return BadArgument(build, "--verify goes alone");
            return VerifyFile(build, std::string(*file));
        }
        if (auto what = valueOf(i, "--replay")) {
            std::uint64_t place = 0;
            if (what->empty()) return BadArgument(build, "--replay needs a file or a place");
            // A number below 1000 is a place in the score list, anything else a file name: 12 is a
            // place, 1000 a file.
            if (ParseSeed(*what, place) && place < 1000)
                asked.ReplayPlace = static_cast<std::size_t>(place);
            else
                asked.ReplayFile = std::string(*what);
            continue;
        }
        if (arg == "--resume" || arg == "--no-record") {
            (arg == "--resume" ? asked.Resume : asked.NoRecord) = true;
            continue;
        }
        bool known = false;
        // The build's flags are tried last, so one named like a shared option, say --resume, would
        // never be reached.
        for (const Flag &flag : build.Flags)
            if (arg == flag.Name) {
                *flag.Set = true;
                known = true;
            }
        // An argument is shown with its control characters escaped, as a path is.
        if (!known) return BadArgument(build, "unknown argument '" + scores::Printable(arg) + "'");
    }
    // These checks wait for the end of the loop so that the order of the arguments does not
    // matter.
    const bool replaying = asked.ReplayFile || asked.ReplayPlace;
    if (replaying && asked.Resume) return BadArgument(build, "--replay and --resume go apart");
    if ((replaying || asked.Resume) && seedGiven)
        return BadArgument(build, std::string(replaying ? "--replay" : "--resume") +
                                      " takes the seed from the replay");
    // A replay that cannot be played, or no game to continue, is told before anything is shown.
    if (replaying)
        if (std::string why = LoadAskedReplay(); !why.empty()) return Refuse(build, why);
    if (asked.Resume && !CanResume()) {
        // Refuse serves only to print here: its 2 is dropped, and having no game to continue gives
        // status 1.
        Refuse(build, "no game was cut off: there is none to continue");
        return 1;
    }
    return std::nullopt;
}

int Refuse(const Build &build, std::string_view problem) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(build.Program.size()), build.Program.data(),
                 static_cast<int>(problem.size()), problem.data());
    return 2;
}

} // namespace frontend
