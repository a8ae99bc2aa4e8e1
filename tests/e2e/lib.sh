# shellcheck shell=bash
# Shell helpers for the end-to-end tests: X servers without a screen, a window manager, finding
# windows, screenshots and their pixels, message boxes, programs and their exit codes.
#
# Source it from a test script (bash): `source "$(dirname "$0")/lib.sh"`. Every server and program
# started through these helpers is stopped when the script ends (a trap on EXIT), and the temporary
# folder $KAM_TMP is removed. Helpers that answer print their answer on stdout; helpers that wait
# take a timeout in whole seconds and return non-zero when it runs out.
#
#   kam_start_xvfb [DEPTH] [SIZE]    Xvfb (0 Hz), depth 24 (default) or 16, size 1280x1024; sets DISPLAY
#   kam_start_xorg_dummy [SIZE]      Xorg with the dummy driver reporting 60 Hz, depth 24; sets DISPLAY;
#                                    returns 1 (and says why) when it cannot start here
#   kam_start_wm                     openbox on $DISPLAY, waits until it manages windows
#   kam_stop_server                  stops the X server started last (and its window manager)
#   kam_spawn NAME CMD...            starts CMD in the background; sets NAME_pid, NAME_out, NAME_err
#   kam_wait_exit PID [TIMEOUT]      waits for a spawned program; sets KAM_EXIT to its exit code;
#                                    returns 1 (KAM_EXIT=timeout) and kills it when it takes longer
#   kam_wait_line FILE REGEX [TIMEOUT]   waits until a line of FILE matches the extended REGEX
#   kam_find_window TITLE [TIMEOUT] [PID]  the id of a viewable window named exactly TITLE, a shell
#                                    pattern (and, with PID, whose _NET_WM_PID is PID)
#   kam_window_geometry WID          "X Y WIDTH HEIGHT": the window's inside, in screen coordinates
#   kam_window_title WID             the window's title (UTF-8)
#   kam_window_class WID             the instance name of the window's WM_CLASS
#   kam_running PID                  whether the process still runs (a zombie has ended)
#   kam_box_lines FILE               how many "message box [TITLE]: TEXT" lines a program's stderr holds
#   kam_box_windows PID              ids of the program's viewable message boxes
#   kam_next_box NAME [TIMEOUT]      waits for the next message box of the spawned program NAME: sets
#                                    KAM_BOX_NUMBER (1 for its first box), KAM_BOX_WID, KAM_BOX_TITLE
#                                    and KAM_BOX_TEXT (from its stderr line)
#   kam_close_box NAME [TIMEOUT]     presses Return in that box and waits until that box has closed
#   kam_dismiss_boxes NAME COUNT [TIMEOUT]  the next COUNT boxes of NAME in turn; KAM_BOX_TITLES is
#                                    "[TITLE]" for each, in order
#   kam_expect_boxes NAME COUNT      NAME has shown COUNT boxes in all, and none of them is open
#   (the box helpers run in the test's own shell, not inside $(...): they keep a count per program)
#   kam_click X Y                    a real left click at a screen position
#   kam_wm_close WID                 asks the window manager to close the window (its close button)
#   kam_screenshot FILE              the whole screen as an exact PNG
#   kam_pixel FILE X Y               "R G B" (decimal) of one pixel of a PNG
#   kam_fail MESSAGE                 prints the message and the programs' output, ends the test
#   kam_expect_eq WHAT EXPECTED ACTUAL
#   kam_note MESSAGE                 a line on stderr
#   kam_use_build BUILD              (done when lib.sh is sourced, for the script's first argument)
#                                    when BUILD is a sanitizer build, the sanitizers' options for every
#                                    program started from now on: a leak (but SDL's one in libdbus,
#                                    lsan.supp) or any other report makes the program fail, and a
#                                    report in a spawned program's output fails the test at its end;
#                                    for the thread sanitizer's build, its options
#   kam_unpack PACK IN.mmm OUT.png   turns one of the game's pictures into a PNG with the packer PACK
#   kam_shows_picture SHOT X Y PNG   succeeds when the screenshot SHOT holds exactly the pixels of PNG
#                                    with PNG's top-left corner at (X, Y)
#   kam_wait_picture X Y PNG [TIMEOUT]   waits until the screen shows PNG at (X, Y) (screenshots)
#   kam_is_black SHOT X Y W H        succeeds when every pixel of that rectangle of SHOT is black

set -u

KAM_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kamorin-e2e.XXXXXX")
# The programs under test look for data in the player's folder too, and keep their records in the
# player's state folder: give them empty ones of their own, so that nothing a player of this
# machine made is read or written. A script may set others.
export XDG_DATA_HOME="$KAM_TMP/player-data"
export XDG_STATE_HOME="$KAM_TMP/player-state"
# The same for the cache, where the game keeps the hint's solver tables; kam_use_build puts the
# build's own tables there (the solver_tables test makes them), so a game need not build them.
export XDG_CACHE_HOME="$KAM_TMP/player-cache"
# The game speaks the player's language: the tests read its own texts unless one asks for another.
unset LANGUAGE LC_ALL
export LC_MESSAGES=C
KAM_SERVER_PIDS=()
KAM_WM_PIDS=()
KAM_SPAWNED_PIDS=()
KAM_SPAWNED_NAMES=()
# Per spawned program: how many of its message boxes have closed, and the id of the last one.
declare -A KAM_BOXES_CLOSED=()
declare -A KAM_BOX_LAST_WID=()
# shellcheck disable=SC2034  # read by the test scripts
KAM_EXIT=''
KAM_DEPTH=24
# shellcheck disable=SC2034  # read by the test scripts
KAM_SANITIZED=0

kam_note() { echo "[$(basename "$0")] $*" >&2; }

kam_stop_pid() {
    local pid=$1
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    local i
    for i in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

KAM_SANITIZER_REPORT='ERROR: (Address|Leak)Sanitizer|runtime error:|UndefinedBehaviorSanitizer|WARNING: ThreadSanitizer'

kam_cleanup() {
    local status=$? pid reports
    set +e
    for pid in "${KAM_SPAWNED_PIDS[@]}" "${KAM_WM_PIDS[@]}" "${KAM_SERVER_PIDS[@]}"; do
        kam_stop_pid "$pid"
    done
    reports=$(grep -El "$KAM_SANITIZER_REPORT" "$KAM_TMP"/*.err 2>/dev/null)
    if [[ -n "$reports" ]]; then
        echo "FAIL: a sanitizer report in the output of $(basename -a -s .err $reports | tr '\n' ' ')" >&2
        # shellcheck disable=SC2086
        grep -E -A 30 "$KAM_SANITIZER_REPORT" $reports | head -n 80 >&2
        status=1
    fi
    rm -rf "$KAM_TMP"
    exit "$status"
}
trap kam_cleanup EXIT
trap 'exit 130' INT TERM

kam_fail() {
    echo "FAIL: $*" >&2
    local i name pid task
    for i in "${!KAM_SPAWNED_NAMES[@]}"; do
        name=${KAM_SPAWNED_NAMES[$i]}
        pid=${KAM_SPAWNED_PIDS[$i]}
        echo "---- output of $name ----" >&2
        cat "$KAM_TMP/$name.out" "$KAM_TMP/$name.err" 2>/dev/null | tail -n 40 >&2
        # A program that still runs: what each of its threads waits in (name, state, system call).
        if kam_running "$pid"; then
            for task in /proc/"$pid"/task/*; do
                echo "  thread $(cat "$task/comm" 2>/dev/null): state $(awk '{print $3}' "$task/stat" 2>/dev/null)," \
                    "in $(cat "$task/wchan" 2>/dev/null), system call $(cut -d' ' -f1 "$task/syscall" 2>/dev/null)" >&2
            done
        fi
    done
    exit 1
}

# A script under `set -e` that stops at a failing command says which one (in functions too).
set -o errtrace
trap '[[ $- == *e* ]] && echo "FAIL: stopped at line $LINENO of $(basename "$0") by a failing command: $BASH_COMMAND" >&2' ERR

kam_expect_eq() {
    local what=$1 expected=$2 actual=$3
    [[ "$actual" == "$expected" ]] || kam_fail "$what: expected '$expected', got '$actual'"
}

kam_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || kam_fail "$tool is not installed (make test installs it)"
    done
}

# Waits for a server started with -displayfd to write its display number into FILE.
kam_await_display() {
    local file=$1 pid=$2 i
    for i in $(seq 1 100); do
        if [[ -s "$file" ]] && grep -q '^[0-9]' "$file"; then
            DISPLAY=":$(head -n 1 "$file" | tr -d '[:space:]')"
            export DISPLAY
            if xwininfo -root >/dev/null 2>&1; then return 0; fi
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

kam_use_build() {
    local build=$1
    if [[ -f "$build/solver-tables.bin" ]]; then
        mkdir -p "$XDG_CACHE_HOME/kamorin"
        ln -sf "$build/solver-tables.bin" "$XDG_CACHE_HOME/kamorin/solver-tables-1.bin"
    fi
    [[ "$KAM_SANITIZED" == 1 ]] && return 0
    if grep -q '^KAMORIN_SANITIZE_THREAD:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
        # Every report counts: none is suppressed. Both stacks of a lock-order report.
        export TSAN_OPTIONS="second_deadlock_stack=1"
        KAM_SANITIZED=1
        kam_note "thread sanitizer build: TSAN_OPTIONS=$TSAN_OPTIONS"
        return 0
    fi
    grep -q '^KAMORIN_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null || return 0
    # Full stacks on every allocation, so the one suppressed leak is known by its libdbus frame.
    export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:halt_on_error=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    KAM_SANITIZED=1
    kam_note "sanitizer build: ASAN_OPTIONS=$ASAN_OPTIONS"
}

kam_start_xvfb() {
    local depth=${1:-24} size=${2:-1280x1024}
    kam_require Xvfb xwininfo
    local fdfile="$KAM_TMP/xvfb.$RANDOM.display"
    Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset 3>"$fdfile" \
        >"$KAM_TMP/xvfb.log" 2>&1 &
    local pid=$!
    KAM_SERVER_PIDS+=("$pid")
    kam_await_display "$fdfile" "$pid" || kam_fail "Xvfb did not start: $(tail -n 5 "$KAM_TMP/xvfb.log")"
    KAM_DEPTH=$depth
    kam_note "Xvfb on $DISPLAY, ${size}x${depth}"
}

kam_start_xorg_dummy() {
    local size=${1:-1280x1024}
    if ! command -v Xorg >/dev/null 2>&1 || [[ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
        kam_note "Xorg or its dummy driver is not installed"
        return 1
    fi
    local dir="$KAM_TMP/xorg.$RANDOM"
    mkdir -p "$dir/conf.d"
    local width=${size%x*} height=${size#*x}
    # A CVT-style 60 Hz mode for the size: 108 MHz over 1688 x 1066 for 1280x1024.
    local modeline="\"${size}_60\" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync"
    if [[ "$size" != 1280x1024 ]]; then
        local htotal=$((width * 13 / 10)) vtotal=$((height + 40))
        local clock=$((htotal * vtotal * 60 / 10000))
        modeline="\"${size}_60\" $((clock / 100)).$(printf %02d $((clock % 100))) $width $((width + 48)) $((width + 160)) $htotal $height $((height + 1)) $((height + 4)) $vtotal +hsync +vsync"
    fi
    cat >"$dir/xorg.conf" <<EOF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline $modeline
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "${size}_60"
  EndSubSection
EndSection
EOF
    local fdfile="$dir/display"
    Xorg -displayfd 3 -noreset -nolisten tcp -config "$dir/xorg.conf" -configdir "$dir/conf.d" \
        -logfile "$dir/xorg.log" 3>"$fdfile" >"$dir/out" 2>&1 &
    local pid=$!
    if ! kam_await_display "$fdfile" "$pid"; then
        kam_note "Xorg with the dummy driver did not start here: $(grep -h '(EE)' "$dir/xorg.log" "$dir/out" 2>/dev/null | head -n 3)"
        kam_stop_pid "$pid"
        return 1
    fi
    KAM_SERVER_PIDS+=("$pid")
    KAM_DEPTH=24
    kam_note "Xorg (dummy driver, 60 Hz) on $DISPLAY"
    return 0
}

kam_start_wm() {
    kam_require openbox xprop
    openbox --sm-disable >"$KAM_TMP/openbox.log" 2>&1 &
    local pid=$! i
    KAM_WM_PIDS+=("$pid")
    for i in $(seq 1 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            kam_note "openbox manages $DISPLAY"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kam_fail "openbox did not start: $(tail -n 5 "$KAM_TMP/openbox.log")"
}

kam_stop_server() {
    local pid
    for pid in "${KAM_SPAWNED_PIDS[@]}" "${KAM_WM_PIDS[@]}"; do kam_stop_pid "$pid"; done
    KAM_WM_PIDS=()
    local last=$((${#KAM_SERVER_PIDS[@]} - 1))
    if ((last >= 0)); then
        kam_stop_pid "${KAM_SERVER_PIDS[$last]}"
        unset "KAM_SERVER_PIDS[$last]"
        KAM_SERVER_PIDS=("${KAM_SERVER_PIDS[@]}")
    fi
}

kam_spawn() {
    local name=$1
    shift
    # Emptied here, before the program starts: a wait on its output must never read the lines of
    # an earlier program spawned under the same name.
    : >"$KAM_TMP/$name.out"
    : >"$KAM_TMP/$name.err"
    "$@" >>"$KAM_TMP/$name.out" 2>>"$KAM_TMP/$name.err" &
    local pid=$!
    KAM_SPAWNED_PIDS+=("$pid")
    KAM_SPAWNED_NAMES+=("$name")
    KAM_BOXES_CLOSED[$name]=0
    KAM_BOX_LAST_WID[$name]=''
    printf -v "${name}_pid" %s "$pid"
    printf -v "${name}_out" %s "$KAM_TMP/$name.out"
    printf -v "${name}_err" %s "$KAM_TMP/$name.err"
}

# Must run in the test's own shell (not inside $(...)): only the parent can collect an exit code.
kam_wait_exit() {
    local pid=$1 timeout=${2:-10}
    local deadline=$((SECONDS + timeout))
    while kill -0 "$pid" 2>/dev/null; do
        # A finished child that is not yet collected still answers kill -0; ps tells it apart.
        if [[ "$(ps -o stat= -p "$pid" 2>/dev/null)" == Z* ]]; then break; fi
        if ((SECONDS >= deadline)); then
            kam_stop_pid "$pid"
            KAM_EXIT=timeout
            return 1
        fi
        sleep 0.1
    done
    wait "$pid"
    # shellcheck disable=SC2034  # read by the test scripts
    KAM_EXIT=$?
    return 0
}

kam_wait_line() {
    local file=$1 regex=$2 timeout=${3:-10}
    local deadline=$((SECONDS + timeout))
    until grep -Eq -- "$regex" "$file" 2>/dev/null; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
    return 0
}

kam_is_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# "ID NAME" for every named window, NAME as xwininfo quotes it.
kam_window_list() {
    xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "\(.*\)": (.*$/\1 \2/p'
}

kam_find_window() {
    local title=$1 timeout=${2:-10} pid=${3:-}
    local deadline=$((SECONDS + timeout)) id name
    while :; do
        while read -r id name; do
            # shellcheck disable=SC2053  # the title may be a pattern ("Kamorin*")
            if [[ "$name" == $title ]] && kam_is_viewable "$id" &&
                { [[ -z "$pid" ]] || [[ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null)" == *" = $pid" ]]; }; then
                echo "$id"
                return 0
            fi
        done < <(kam_window_list)
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

kam_window_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $4 }
        /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 }
        /^ *Height:/ { h = $2 }
        END { if (w != "") print x, y, w, h }'
}

# An empty title prints as an empty line.
kam_window_title() {
    local line
    # In UTF-8 whatever the test's own locale: in the C locale xprop writes other characters as
    # octal escapes.
    line=$(LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME 2>/dev/null)
    [[ "$line" == *" ="* ]] || line=$(LC_ALL=C.UTF-8 xprop -id "$1" WM_NAME 2>/dev/null)
    [[ "$line" == *" ="* ]] || return 1
    line=${line#* =}
    line=${line# }
    line=${line#\"}
    echo "${line%\"}"
}

kam_window_class() {
    local line
    line=$(xprop -id "$1" WM_CLASS 2>/dev/null)
    [[ "$line" == *" = "* ]] || return 1
    line=${line#* = \"}
    echo "${line%%\"*}"
}

# ---- message boxes ----------------------------------------------------------------------------
# A program says each box it opens with one stderr line, "message box [TITLE]: TEXT", and the box
# is the viewable dialog window whose _NET_WM_PID is the program's. One program never gives a
# closed box's X id to its next box; across programs ids are not to be trusted (the server gives a
# closed client's ids to the next one), so a box is always known by its program and its number.

KAM_BOX_WID=''
KAM_BOX_NUMBER=0
KAM_BOX_TITLE=''
KAM_BOX_TEXT=''
KAM_BOX_TITLES=''

kam_box_lines() {
    local count
    count=$(grep -c '^message box \[' "$1" 2>/dev/null) || true
    echo "${count:-0}"
}

# A process that still runs (a zombie has ended).
kam_running() {
    kill -0 "$1" 2>/dev/null || return 1
    [[ "$(ps -o stat= -p "$1" 2>/dev/null)" != Z* ]]
}

kam_box_windows() {
    local pid=$1 id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' || continue
        if [[ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null)" == *" = $pid" ]] && kam_is_viewable "$id"; then
            echo "$id"
        fi
    done
}

kam_next_box() {
    local name=$1 timeout=${2:-20}
    local pid_var="${name}_pid" err_var="${name}_err"
    local pid=${!pid_var} err=${!err_var}
    local number=$((${KAM_BOXES_CLOSED[$name]:-0} + 1)) last=${KAM_BOX_LAST_WID[$name]:-}
    local deadline=$((SECONDS + timeout)) lines wid line
    while :; do
        lines=$(kam_box_lines "$err")
        wid=''
        if ((lines >= number)); then
            # Not the last box's window, should it still be on its way out.
            wid=$(kam_box_windows "$pid")
            if [[ -n "$last" ]]; then wid=$(grep -vx -- "$last" <<<"$wid") || true; fi
            wid=${wid%%$'\n'*}
        fi
        [[ -n "$wid" ]] && break
        if ! kam_running "$pid"; then
            kam_note "$name ended while its message box $number was awaited"
            return 1
        fi
        if ((SECONDS >= deadline)); then
            kam_note "no message box $number of $name within $timeout s: $lines box lines," \
                "its dialogs: '$(kam_box_windows "$pid" | tr '\n' ' ')'"
            return 1
        fi
        sleep 0.1
    done
    KAM_BOX_WID=$wid
    KAM_BOX_NUMBER=$number
    line=$(grep '^message box \[' "$err" | sed -n "${number}p")
    line=${line#message box [}
    KAM_BOX_TITLE=${line%%]: *}
    KAM_BOX_TEXT=${line#*]: }
    return 0
}

kam_close_box() {
    local name=$1 timeout=${2:-20}
    local pid_var="${name}_pid"
    local pid=${!pid_var} deadline=$((SECONDS + timeout)) again=$((SECONDS + 5)) said
    # (A box that has closed by itself, after a close request, is no window to send a key to.)
    if ! said=$(xdotool key --window "$KAM_BOX_WID" Return 2>&1) && kam_is_viewable "$KAM_BOX_WID"; then
        kam_note "xdotool could not press Return in message box $KAM_BOX_NUMBER of $name: $said"
    fi
    while kam_running "$pid" && kam_is_viewable "$KAM_BOX_WID"; do
        # A box that missed the key (seen now and then on a loaded machine) gets it once more; the
        # id is that box's for as long as its program runs, so no other box can get it.
        if ((again > 0 && SECONDS >= again)); then
            kam_note "message box $KAM_BOX_NUMBER of $name still open 5 s after Return: Return once more"
            xdotool key --window "$KAM_BOX_WID" Return 2>/dev/null || true
            again=0
        fi
        if ((SECONDS >= deadline)); then
            kam_note "message box $KAM_BOX_NUMBER of $name ($KAM_BOX_WID) still open after $timeout s"
            return 1
        fi
        sleep 0.1
    done
    KAM_BOXES_CLOSED[$name]=$KAM_BOX_NUMBER
    KAM_BOX_LAST_WID[$name]=$KAM_BOX_WID
    return 0
}

kam_dismiss_boxes() {
    local name=$1 count=$2 timeout=${3:-20} i
    KAM_BOX_TITLES=''
    for ((i = 0; i < count; i++)); do
        kam_next_box "$name" "$timeout" || return 1
        KAM_BOX_TITLES+="[$KAM_BOX_TITLE]"
        kam_close_box "$name" "$timeout" || return 1
    done
    return 0
}

kam_expect_boxes() {
    local name=$1 count=$2
    local pid_var="${name}_pid" err_var="${name}_err"
    local lines
    kam_expect_eq "message boxes of $name closed" "$count" "${KAM_BOXES_CLOSED[$name]:-0}"
    lines=$(kam_box_lines "${!err_var}")
    kam_expect_eq "message boxes $name opened" "$count" "$lines"
    if kam_running "${!pid_var}"; then
        [[ -z "$(kam_box_windows "${!pid_var}")" ]] || kam_fail "a message box of $name is still open"
    fi
    return 0
}

kam_click() {
    xdotool mousemove "$1" "$2" click 1
}

kam_wm_close() {
    kam_require wmctrl
    wmctrl -i -c "$1"
}

kam_screenshot() {
    local file=$1
    if [[ "$KAM_DEPTH" == 16 || "$KAM_DEPTH" == 15 ]]; then
        # xwd gives wrong colours at depth 16 (and rounds 5-bit channels otherwise than import).
        import -window root "png:$file" 2>/dev/null
    else
        xwd -root -silent | convert xwd:- "png:$file"
    fi
}

kam_pixel() {
    local file=$1 x=$2 y=$3
    convert "$file" -format "%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)]" info:-
}

kam_require xdotool xwininfo xprop xwd convert import
# A test script's first argument is its build folder: a sanitizer build gets its options whether or
# not the script asks for them.
if [[ -d "${1:-}" ]]; then kam_use_build "$1"; fi

kam_unpack() {
    local pack=$1 in=$2 out=$3
    "$pack" unpack "$in" "$out" >"$KAM_TMP/unpack.log" 2>&1 ||
        kam_fail "$pack unpack $in $out failed: $(cat "$KAM_TMP/unpack.log")"
}

kam_shows_picture() {
    local shot=$1 x=$2 y=$3 png=$4 size
    size=$(identify -format '%wx%h' "$png") || return 2
    [[ "$(convert "$shot" -crop "$size+$x+$y" +repage -alpha off png:- |
        compare -metric AE png:- "$png" null: 2>&1)" == 0 ]]
}

kam_wait_picture() {
    local x=$1 y=$2 png=$3 timeout=${4:-10}
    local deadline=$((SECONDS + timeout)) shot="$KAM_TMP/wait_picture.png"
    while :; do
        kam_screenshot "$shot"
        kam_shows_picture "$shot" "$x" "$y" "$png" && return 0
        ((SECONDS >= deadline)) && return 1
        sleep 0.2
    done
}

kam_is_black() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5
    [[ "$(convert "$shot" -crop "${w}x$h+$x+$y" +repage -alpha off -format '%[fx:maxima]' info:-)" == 0 ]]
}
