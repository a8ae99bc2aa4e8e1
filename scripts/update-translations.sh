#!/usr/bin/env bash
# The template translators work from, po/kamorin.pot, made from the sources: every text of
# engine/texts.cpp (the system's own, in Japanese; the font's face name is no text a player
# reads) and every text given to TranslateText or GameText in game/ and platform/ (the game's
# own, in English). Then each po/*.po is brought up to date with it (msgmerge).
#
#   update-translations.sh            writes po/kamorin.pot and updates every po/*.po
#   update-translations.sh --pot FILE writes the template to FILE only (the check compares it)
set -euo pipefail
cd "$(dirname "$0")/.."

pot=po/kamorin.pot
merge=1
if [[ "${1:-}" == --pot ]]; then
    pot=${2:?usage: update-translations.sh [--pot FILE]}
    merge=0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Locations name files, not lines, so that the template changes only when a text does.
common=(--from-code=UTF-8 --add-location=file --sort-by-file --package-name=kamorin
        --msgid-bugs-address=kamorin@example.org --copyright-holder="The Kamorin developers")

xgettext "${common[@]}" --extract-all --output="$tmp/system.pot" engine/texts.cpp
msggrep --invert-match --msgid --fixed-strings --regexp='MS ゴシック' --output-file="$tmp/system-texts.pot" \
    "$tmp/system.pot"
mapfile -t sources < <(find game platform -name '*.cpp' | LC_ALL=C sort)
xgettext "${common[@]}" --language=C++ --keyword --keyword=TranslateText --keyword=GameText \
    --output="$tmp/game.pot" "${sources[@]}"
msgcat --add-location=file --sort-by-file --output-file="$tmp/all.pot" "$tmp/system-texts.pot" "$tmp/game.pot"
# The creation date would make every run differ; the header's first lines say what this is.
sed -e '/^"POT-Creation-Date:/d' \
    -e '1s/.*/# The texts of Kamorin a player reads, for translators: a language is po\/LANGUAGE.po./' \
    -e 's/^# Copyright (C) YEAR /# Copyright (C) 2026 /' -e '/^# FIRST AUTHOR/d' "$tmp/all.pot" >"$pot"

if ((merge)); then
    for po in po/*.po; do
        [[ -e "$po" ]] || continue
        msgmerge --quiet --update --backup=none --add-location=file --sort-by-file "$po" "$pot"
    done
fi
