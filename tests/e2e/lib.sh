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
#   kam_find_window TITLE [TIMEOUT]  the id of a viewable window named exactly TITLE
#   kam_window_geometry WID          "X Y WIDTH HEIGHT": the window's inside, in screen coordinates
#   kam_window_title WID             the window's title (UTF-8)
#   kam_window_class WID             the instance name of the window's WM_CLASS
#   kam_message_boxes                ids of the message boxes on the screen, one a line
#   kam_wait_message_box [TIMEOUT]   the id of the first message box to appear
#   kam_dismiss_box WID [TIMEOUT]    presses Return in the box and waits until it is gone
#   kam_dismiss_all_boxes [QUIET] [TIMEOUT]  dismisses boxes until none has come for QUIET seconds
#                                    (default 2); prints "[TITLE]" for each box it dismissed
#   kam_click X Y                    a real left click at a screen position
#   kam_wm_close WID                 asks the window manager to close the window (its close button)
#   kam_screenshot FILE              the whole screen as an exact PNG
#   kam_pixel FILE X Y               "R G B" (decimal) of one pixel of a PNG
#   kam_fail MESSAGE                 prints the message and the programs' output, ends the test
#   kam_expect_eq WHAT EXPECTED ACTUAL
#   kam_note MESSAGE                 a line on stderr

set -u

KAM_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kamorin-e2e.XXXXXX")
KAM_SERVER_PIDS=()
KAM_WM_PIDS=()
KAM_SPAWNED_PIDS=()
KAM_SPAWNED_NAMES=()
# shellcheck disable=SC2034  # read by the test scripts
KAM_EXIT=''
KAM_DEPTH=24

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

kam_cleanup() {
    local pid
    for pid in "${KAM_SPAWNED_PIDS[@]}" "${KAM_WM_PIDS[@]}" "${KAM_SERVER_PIDS[@]}"; do
        kam_stop_pid "$pid"
    done
    rm -rf "$KAM_TMP"
}
trap kam_cleanup EXIT
trap 'exit 130' INT TERM

kam_fail() {
    echo "FAIL: $*" >&2
    local i name
    for i in "${!KAM_SPAWNED_NAMES[@]}"; do
        name=${KAM_SPAWNED_NAMES[$i]}
        echo "---- output of $name ----" >&2
        cat "$KAM_TMP/$name.out" "$KAM_TMP/$name.err" 2>/dev/null | tail -n 40 >&2
    done
    exit 1
}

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
    "$@" >"$KAM_TMP/$name.out" 2>"$KAM_TMP/$name.err" &
    local pid=$!
    KAM_SPAWNED_PIDS+=("$pid")
    KAM_SPAWNED_NAMES+=("$name")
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
    local title=$1 timeout=${2:-10}
    local deadline=$((SECONDS + timeout)) id name
    while :; do
        while read -r id name; do
            if [[ "$name" == "$title" ]] && kam_is_viewable "$id"; then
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
    line=$(xprop -id "$1" _NET_WM_NAME 2>/dev/null)
    [[ "$line" == *" ="* ]] || line=$(xprop -id "$1" WM_NAME 2>/dev/null)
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

# Message boxes are the viewable dialog windows (SDL marks its boxes so; a box may have no title).
kam_message_boxes() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
        if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' &&
            kam_is_viewable "$id"; then
            echo "$id"
        fi
    done
}

kam_wait_message_box() {
    local timeout=${1:-10}
    local deadline=$((SECONDS + timeout)) boxes
    while :; do
        boxes=$(kam_message_boxes)
        if [[ -n "$boxes" ]]; then
            echo "${boxes%%$'\n'*}"
            return 0
        fi
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

kam_dismiss_box() {
    local id=$1 timeout=${2:-5}
    local deadline=$((SECONDS + timeout))
    xdotool key --window "$id" Return 2>/dev/null
    while kam_is_viewable "$id"; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
    return 0
}

kam_dismiss_all_boxes() {
    local quiet=${1:-2} timeout=${2:-30}
    local deadline=$((SECONDS + timeout)) id
    while ((SECONDS < deadline)); do
        id=$(kam_wait_message_box "$quiet") || return 0
        echo "[$(kam_window_title "$id")]"
        kam_dismiss_box "$id" || return 1
    done
    return 1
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
    if [[ "$KAM_DEPTH" == 16 ]]; then
        # xwd gives wrong colours at depth 16.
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
