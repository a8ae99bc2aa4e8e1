#!/usr/bin/env bash
# Makes UTF-8 locales in a folder of one's own, without root, for programs run with LOCPATH set
# to that folder:   make-locales.sh FOLDER LOCALE...   (LOCALE as en_US; FOLDER/en_US.UTF-8 is made)
# A locale that cannot be made (no localedef, or no source for it) is left out with a line on
# the error stream; the exit code is 0 either way.
set -u
folder=${1:?usage: make-locales.sh FOLDER LOCALE...}
shift
mkdir -p "$folder" || exit 0
for locale in "$@"; do
    [[ -d "$folder/$locale.UTF-8" ]] && continue
    if ! command -v localedef >/dev/null 2>&1; then
        echo "make-locales: localedef is not installed: $locale.UTF-8 left out" >&2
        continue
    fi
    # localedef writes its result even when it warns (exit code 1); only a failure (above 1) counts.
    localedef --quiet -i "$locale" -f UTF-8 "$folder/$locale.UTF-8" 2>"$folder/$locale.log"
    status=$?
    if ((status > 1)) || [[ ! -f "$folder/$locale.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES" ]]; then
        echo "make-locales: $locale.UTF-8 cannot be made: $(head -n 2 "$folder/$locale.log")" >&2
        rm -rf "${folder:?}/$locale.UTF-8"
    fi
    rm -f "$folder/$locale.log"
done
exit 0
