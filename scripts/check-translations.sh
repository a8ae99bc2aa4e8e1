#!/usr/bin/env bash
# The translations are current: po/kamorin.pot is what scripts/update-translations.sh makes from
# the sources today, every po/*.po has an entry for each of its texts and compiles cleanly, and
# the translations of the system's own texts (drawn and shown as Shift-JIS) hold only characters
# that Windows code page 932 has. Says what is wrong and how to mend it.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "check-translations: $*" >&2
    failures=$((failures + 1))
}

bash scripts/update-translations.sh --pot "$tmp/kamorin.pot" || fail "the template could not be made"
if ! diff -u po/kamorin.pot "$tmp/kamorin.pot" >"$tmp/pot.diff"; then
    fail "po/kamorin.pot is not current: run scripts/update-translations.sh and translate what it adds"
    cat "$tmp/pot.diff" >&2
fi
for po in po/*.po; do
    msgcmp --use-untranslated "$po" po/kamorin.pot 2>"$tmp/cmp.log" ||
        fail "$po lacks texts of the template: run scripts/update-translations.sh ($(head -n 3 "$tmp/cmp.log"))"
    msgfmt --check --output-file=/dev/null "$po" 2>"$tmp/fmt.log" || fail "$po does not compile: $(cat "$tmp/fmt.log")"
    msggrep --location=engine/texts.cpp "$po" 2>/dev/null | msgconv --to-code=CP932 >/dev/null 2>"$tmp/conv.log" ||
        fail "$po: a translation of a Japanese text has a character code page 932 lacks: $(grep -v warning "$tmp/conv.log" | head -n 2)"
done

if ((failures > 0)); then
    echo "check-translations: $failures fault(s)" >&2
    exit 1
fi
echo "check-translations: the template and every translation are current"
