// The game's command line: parsing, the usage text and the version.
#include "game/options.h"

#include <cstring>

#include "platform/platform.h"

#ifndef KAMORIN_VERSION
// Stands in only when the build passes no KAMORIN_VERSION of its own; GameVersion returns
// whichever is set.
#define KAMORIN_VERSION "0.0.0"
#endif

namespace {
// "--name=value" or "--name value": the value, or null when there is none.
const char* ValueOf(const char* arg, const char* name, int argc, const char* const* argv, int* i) {
    // The two spellings part at the character after the name: '=' puts the value in the same
    // argument, the end of the string puts it in the next one.
    const size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return nullptr;
    if (arg[length] == '=') return arg + length + 1;
    // A longer word that merely begins with the name, such as "--scaled" for "--scale", is another
    // option.
    if (arg[length] != '\0') return nullptr;
    // The name was the last argument. The empty string stands for the missing value, and each
    // caller refuses it with its own message.
    if (*i + 1 >= argc) return "";
    // Stepping the caller's index makes its loop pass over the value. The next argument is taken
    // whatever it looks like: "--picture --mute" names a file "--mute" and does not mute.
    return argv[++*i];
}

// A translated message with `argument` in place of its "%s".
std::string WithArgument(const char* message, const std::string& argument) {
    std::string text = message;
    const size_t at = text.find("%s");
    // The argument goes in as plain text, so a percent sign typed by the player is not read as a
    // format. A translation that lacks the "%s" is kept as it is.
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

// Tells whether arg is this option in either spelling, before ValueOf may move the index. Reading
// arg[length] is in bounds because the comparison before it has matched that many characters.
bool Is(const char* arg, const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}
}  // namespace

// The flags are compared whole, so "--mute=1" is an unknown option. A repeated --scale or --slot
// keeps the last value, while a second picture is an error. Since main looks at the error first,
// "--help --bogus" reports the unknown option and prints no help page to stdout.
GameOptions ParseGameOptions(int argc, const char* const* argv) {
    GameOptions options;
    // The slot field already holds 2 by default, so its value cannot show whether the player gave
    // one.
    bool slotGiven = false, optionsEnded = false;
    // Stopping at the first error keeps its message from being replaced by a later one.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const char* arg = argv[i];
        if (optionsEnded || arg[0] != '-') {
            // A file named alone is played as --picture plays it.
            if (arg[0] == '\0') {
                // An empty picture field means none was given, so an empty name would otherwise
                // pass unnoticed.
                options.error = platform::TranslateText("an empty file name");
            } else if (!options.picture.empty()) {
                options.error = platform::TranslateText("only one picture file can be played at a time");
            } else {
                options.picture = arg;
            }
        } else if (std::strcmp(arg, "--") == 0) {
            // From here on each argument is a file name, even one that starts with a dash.
            optionsEnded = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (std::strcmp(arg, "--mute") == 0) {
            options.mute = true;
        } else if (std::strcmp(arg, "--normal-window") == 0) {
            options.normalWindow = true;
        } else if (Is(arg, "--scale")) {
            const char* value = ValueOf(arg, "--scale", argc, argv, &i);
            // Exactly one digit passes: "3" does, while "", "0", "5", "03" and "12" do not. The
            // second character is read only once the first is known to be a digit, so an empty
            // value is not read past its end.
            if (value != nullptr && value[0] >= '1' && value[0] <= '4' && value[1] == '\0') {
                options.scale = value[0] - '0';
            } else {
                options.error = platform::TranslateText("--scale takes a whole number from 1 to 4");
            }
        } else if (Is(arg, "--picture")) {
            const char* value = ValueOf(arg, "--picture", argc, argv, &i);
            if (value == nullptr || value[0] == '\0') {
                options.error = platform::TranslateText("--picture takes the name of a picture file");
            } else if (!options.picture.empty()) {
                options.error = platform::TranslateText("only one picture file can be played at a time");
            } else {
                options.picture = value;
            }
        } else if (Is(arg, "--slot")) {
            const char* value = ValueOf(arg, "--slot", argc, argv, &i);
            if (value != nullptr && value[0] >= '1' && value[0] <= '3' && value[1] == '\0') {
                // Kept counting from 1 as the player types it; RunGame subtracts 1 for the
                // thumbnail index.
                options.slot = value[0] - '0';
                slotGiven = true;
            } else {
                options.error = platform::TranslateText("--slot takes a whole number from 1 to 3");
            }
        } else {
            options.error = WithArgument(platform::TranslateText("unknown option '%s'"), arg);
        }
    }
    // Checked after the loop because the file may follow the slot: "--slot 3 photo.png" is
    // accepted, "--slot 3" alone is not. An earlier error keeps its own message.
    if (options.error.empty() && slotGiven && options.picture.empty()) {
        options.error = platform::TranslateText("--slot goes with a picture file (--picture FILE, or FILE)");
    }
    return options;
}

const char* GameUsage() {
    // In the player's language, each option on its own, so that a new one needs only its own
    // translation.
    static std::string usage;
    // The first piece is made a std::string so that each + joins text; two plain character
    // pointers cannot be added.
    usage = std::string(platform::TranslateText("Usage: kamorin [OPTION]... [FILE]\n"
                                                "A 4 x 4 picture sliding puzzle.\n")) +
            "\n" +
            platform::TranslateText("  FILE, --picture FILE  play FILE (PNG, JPEG or BMP) as a puzzle, kept for next time\n") +
            platform::TranslateText("  --slot N        the thumbnail (1 to 3, default 2) whose puzzle FILE becomes\n") +
            platform::TranslateText("  --scale N       show every pixel as an N x N block, N from 1 to 4\n"
                                    "                  (default: the desktop's scale)\n") +
            platform::TranslateText("  --mute          play no sound\n") +
            platform::TranslateText("  --normal-window an ordinary window: not kept above the others, and left\n"
                                    "                  where it is put when the game changes screen\n") +
            platform::TranslateText("  -h, --help      show this help and exit\n") +
            platform::TranslateText("  --version       show the version and exit\n") + "\n" +
            platform::TranslateText("Keys on the title screen:\n"
                                    "  1, 2, 3         start the puzzle of the first, second or third picture\n"
                                    "  Return, Space   start the puzzle of the second picture\n") +
            platform::TranslateText("Keys on the board:\n"
                                    "  arrow keys      slide the piece next to the gap that way into the gap\n"
                                    "  Backspace, Ctrl+Z       take the last move back\n"
                                    "  Ctrl+Y, Ctrl+Shift+Z    make a move taken back again\n"
                                    "  R               start the same shuffle over\n"
                                    "  Escape          back to the title screen\n") +
            platform::TranslateText("Anywhere:\n"
                                    "  F11             switch between a window and the full screen\n") + "\n" +
            platform::TranslateText("The window title shows the moves and the time of a game, and its result.\n"
                                    "Records (fewest moves, fastest time) are kept in $XDG_STATE_HOME/kamorin/records\n"
                                    "(~/.local/state/kamorin/records by default).\n") +
            platform::TranslateText("The texts are in the player's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).\n") +
            "On the board, H slides the piece that begins a shortest solution; the title then also\n"
            "shows the shuffle's shortest length. The solver's tables are kept in\n"
            "$XDG_CACHE_HOME/kamorin (~/.cache/kamorin).\n";
    // The pointer leads into the static string, so it outlives this call but holds only until the
    // next one rebuilds the text.
    return usage.c_str();
}

const char* GameVersion() { return KAMORIN_VERSION; }

// One object for the whole program, made at the first call. It must be filled before RunGame,
// which leads to the reading of mute during window creation and of picture and slot once the
// window is shown.
GameOptions& CurrentGameOptions() {
    static GameOptions options;
    return options;
}
