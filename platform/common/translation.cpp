// The player's language: the game's texts looked up with gettext in the translations installed
// with the program, the same for both backends.
#include <dirent.h>
#include <libintl.h>
#include <sys/stat.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/common/backend.h"

namespace platform {
namespace {

constexpr char kDomain[] = "kamorin";

struct Translations {
    bool localeChosen = false;
    bool translating = false;   // the messages locale is one translations are read in
    bool folderLooked = false;  // the folder has been looked for, for the program at `program`
    std::string program;
    bool folderFound = false;
};

Translations& State() {
    static Translations state;
    return state;
}

// The locales whose texts are the program's own: C and POSIX, and C with a character set.
bool IsPlainLocale(const char* name) {
    return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
}

// Whether `folder` holds the game's translations for at least one language.
bool HoldsTranslations(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string catalog = folder + "/" + entry->d_name + "/LC_MESSAGES/kamorin.mo";
        struct stat info;
        if (::stat(catalog.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether texts are to be looked up now: the locale is chosen (from the environment at the first
// lookup) and the domain is bound to the translations of the program where it runs from.
bool Translating() {
    Translations& state = State();
    if (!state.localeChosen) detail::ChooseMessagesLocale("");
    if (!state.translating) return false;
    const std::string program = detail::ExecutablePath();
    if (!state.folderLooked || program != state.program) {
        state.folderLooked = true;
        state.program = program;
        state.folderFound = false;
        for (const std::string& folder : detail::InstalledLocaleFolders(program)) {
            if (!HoldsTranslations(folder)) continue;
            ::bindtextdomain(kDomain, folder.c_str());
            // Whatever the player's character type, the texts come back as UTF-8.
            ::bind_textdomain_codeset(kDomain, "UTF-8");
            state.folderFound = true;
            break;
        }
    }
    return state.folderFound;
}

}  // namespace

namespace detail {

bool ChooseMessagesLocale(const char* name) {
    Translations& state = State();
    state.localeChosen = true;
    const char* chosen = std::setlocale(LC_MESSAGES, name);
    state.translating = chosen != nullptr && !IsPlainLocale(chosen);
    return chosen != nullptr;
}

}  // namespace detail

const char* TranslateText(const char* text) {
    // The empty text is the catalogue's header in gettext: it is never looked up.
    if (text == nullptr || text[0] == '\0' || !Translating()) return text;
    return ::dgettext(kDomain, text);
}

std::string TranslateShiftJis(const char* text) {
    if (text == nullptr) return {};
    const std::string original(text);
    if (original.empty() || !Translating()) return original;
    const std::string source = detail::ShiftJisToUtf8(original.data(), original.size());
    const char* translated = ::dgettext(kDomain, source.c_str());
    if (translated == source.c_str() || source == translated) return original;
    return detail::Utf8ToShiftJis(translated);
}

}  // namespace platform
