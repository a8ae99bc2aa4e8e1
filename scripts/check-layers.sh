#!/usr/bin/env bash
# The layer check: fails, naming file and line, on any #include in the product code that goes
# against the layers. Run from anywhere; `make test` runs it.
#
#   game/      may include game/, engine/, assets/, tools/, solver/ and platform/platform.h
#   tools/     may include tools/, engine/, assets/, solver/ and platform/platform.h
#   solver/    may include solver/ and the standard C++ library only
#   assets/    may include assets/, engine/ and platform/platform.h
#   engine/    may include engine/, platform/platform.h and the two leaf headers assets/dib.h and
#              assets/bytes.h
#   platform/  may include platform/ only
#
# Only platform/ includes the system's own libraries and interfaces: SDL, FreeType, fontconfig,
# iconv, gettext and the C locale headers, X11 and the POSIX headers. Standard C++ headers,
# compiler intrinsics and, in tools/, the picture libraries are allowed everywhere. tests/, bench/
# and fuzz/ may include anything.
set -u
cd "$(dirname "$0")/.." || exit 2

allowed_quoted() {  # folder, included path
    case "$1:$2" in
        game:game/* | game:engine/* | game:assets/* | game:tools/* | game:solver/* | game:platform/platform.h) return 0 ;;
        tools:tools/* | tools:engine/* | tools:assets/* | tools:solver/* | tools:platform/platform.h) return 0 ;;
        solver:solver/*) return 0 ;;
        assets:assets/* | assets:engine/* | assets:platform/platform.h) return 0 ;;
        engine:engine/* | engine:platform/platform.h | engine:assets/dib.h | engine:assets/bytes.h) return 0 ;;
        platform:platform/*) return 0 ;;
    esac
    return 1
}

# System headers that only platform/ may include.
system_only() {
    case "$1" in
        SDL.h | SDL_*.h | SDL2/*) return 0 ;;
        ft2build.h | freetype/* | freetype2/*) return 0 ;;
        fontconfig/* | iconv.h | libintl.h | locale.h | langinfo.h | X11/*) return 0 ;;
        unistd.h | fcntl.h | dirent.h | pthread.h | signal.h | poll.h | dlfcn.h | sched.h | spawn.h) return 0 ;;
        termios.h | pwd.h | grp.h | glob.h | fnmatch.h | libgen.h | semaphore.h | syslog.h) return 0 ;;
        sys/* | arpa/* | netinet/* | net/* | linux/*) return 0 ;;
    esac
    return 1
}

failures=0
report() {
    echo "$1: $2" >&2
    failures=$((failures + 1))
}

for folder in game engine assets tools solver platform; do
    [[ -d $folder ]] || continue
    while IFS= read -r -d '' file; do
        line_number=0
        while IFS= read -r line; do
            line_number=$((line_number + 1))
            [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$ ]] || continue
            target=${BASH_REMATCH[1]}
            where="$file:$line_number"
            if [[ $target =~ ^\"([^\"]+)\" ]]; then
                allowed_quoted "$folder" "${BASH_REMATCH[1]}" ||
                    report "$where" "$folder/ may not include \"${BASH_REMATCH[1]}\""
            elif [[ $target =~ ^\<([^\>]+)\> ]]; then
                header=${BASH_REMATCH[1]}
                if [[ $folder != platform ]] && system_only "$header"; then
                    report "$where" "only platform/ may include <$header>"
                elif [[ $folder == solver && ! $header =~ ^[a-z_]+$ ]]; then
                    report "$where" "solver/ may include only the standard C++ library, not <$header>"
                fi
            elif [[ $folder != platform ]]; then
                # A header named by a macro is how FreeType's headers are included.
                report "$where" "an include by macro ($target) belongs in platform/"
            fi
        done <"$file"
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) -print0 | sort -z)
done

if ((failures > 0)); then
    echo "check-layers: $failures include(s) against the layers" >&2
    exit 1
fi
echo "check-layers: every include follows the layers"
