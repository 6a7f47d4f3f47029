#!/usr/bin/env bash
# One end-to-end case of the scanner window on its own virtual X display.
#
#   run_e2e.sh CASE PAVONIS PROBE
#
#   scan_types_text  a Code 39 frame from the virtual camera; F10 types its text
#                    and Enter into the focused receiver; the log pane holds it
#   no_symbol_fails  frames without a symbol; about one second after F10 the
#                    failure line is logged and the error sound requested
#   typing_is_exact  a QR Code frame (UTF-8) holding lower case, punctuation and
#                    non-ASCII text; F10 types it unchanged and Enter
#   hot_key_taken    a second window cannot take F10 and says so in its log pane;
#                    F10 still scans in the first one
#   multi_line       a QR Code holding line breaks and a tab: they arrive as Enter
#                    and Tab key presses in the receiver
#   suffix_tab       with --suffix tab the text is followed by Tab, not Enter
#   hot_key_f9       with --hot-key F9, F9 scans and F10 does nothing
#   modified_hot_key Shift+F10 while the scanner window has the focus starts nothing
#   preview_while_typing  while a 200-character text is typed, the preview's frame
#                    count (_PAVONIS_FRAMES) keeps going up
#   five_presses     five F10 presses 1.5 s apart on good and damaged frames, each
#                    text taking 2 s to type: five result or failure lines, every
#                    text typed whole
#   formats_subset   with --formats QR_CODE a Code 39 frame is not read; with
#                    --formats CODE_39,QR_CODE it is
#   empty_folder     an empty virtual-camera folder opens the window as with no
#                    camera, with one line about the folder; F10 then fails
#
# The window's log pane and sound requests are read from the X properties
# _PAVONIS_LOG, _PAVONIS_SOUNDS and _PAVONIS_FRAMES of its window. Saved
# settings are kept out: each case has its own configuration folder.
# Exit 77 = skipped.
set -euo pipefail

case_name=$1
pavonis=$2
probe=$3

for tool in Xvfb xdotool xprop zint; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/deps installs xvfb, xdotool, x11-utils and zint)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

# Polls a command every 50 ms until it succeeds or the seconds run out.
wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

now_ms() { date +%s%3N; }

# The time-out timer shares its thread with the scans: when they are slow (sanitizer
# builds, a busy machine) it fires late. PAVONIS_E2E_SLOW widens the allowance.
late_ms=3000
[ -n "${PAVONIS_E2E_SLOW-}" ] && late_ms=8000

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
# The number may come before the server takes clients: wait until one connects.
display_takes_clients() { xprop -root >/dev/null 2>&1; }
wait_for 20 display_takes_clients || fail "Xvfb on $DISPLAY takes no clients"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_CONFIG_HOME="$work/config"
export LC_ALL=C.UTF-8

window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
pane() { "$probe" property "$pavonis_window" _PAVONIS_LOG; }
sounds() { "$probe" property "$pavonis_window" _PAVONIS_SOUNDS; }
instructions_shown() { pane | grep -q 'キーを押します。'; }

frames() { "$probe" property "$pavonis_window" _PAVONIS_FRAMES; }

# Starts a window (log file name in $2, default pavonis; further arguments go to the program) and makes it
# the one pane/sounds read.
start_pavonis() {
    local folder=$1 log=${2:-pavonis}
    shift $(($# < 2 ? $# : 2))
    local pid attempt
    pavonis_of_pid() { [ -n "$(xdotool search --all --pid "$pid" --name '^ZelPavonis$' 2>/dev/null)" ]; }
    window_or_exit() { pavonis_of_pid || ! kill -0 "$pid" 2>/dev/null; }
    # A second launch only when the first could not reach the display (the test's
    # X server, not the program, failed); any other early exit is the program's fault.
    for attempt in 1 2; do
        "$pavonis" --virtual-camera "$folder" "$@" >"$work/$log.log" 2>&1 &
        pid=$!
        pids+=($pid)
        wait_for 30 window_or_exit || true
        pavonis_of_pid && break
        kill -0 "$pid" 2>/dev/null && fail "the scanner window did not appear"
        grep -q 'could not connect to display' "$work/$log.log" && [ "$attempt" = 1 ] ||
            fail "the scanner window exited before it appeared"
        echo "the window could not reach $DISPLAY: launched again"
        wait_for 20 display_takes_clients || fail "Xvfb on $DISPLAY takes no clients"
    done
    pavonis_pid=$pid
    pavonis_window=$(xdotool search --all --pid "$pid" --name '^ZelPavonis$' | head -n 1)
    wait_for 10 instructions_shown || fail "the log pane shows no instructions"
    sleep 0.5 # the virtual camera delivers its first frames
}

# Gives a window the focus and checks that it holds it (an X error while it is not viewable yet).
holds_focus() {
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

received() { cat "$work/received.txt" 2>/dev/null || true; }
start_receiver() {
    "$probe" receive "$work/received.txt" >"$work/receiver.log" 2>&1 &
    pids+=($!)
    # The window is named before it is mapped, and focusing an unmapped window is an X error:
    # wait until it is viewable, then until it really holds the focus.
    receiver_viewable() {
        receiver=$(xdotool search --onlyvisible --name '^pavonis-receiver$' 2>/dev/null | head -n 1)
        [ -n "$receiver" ]
    }
    wait_for 30 receiver_viewable || fail "the receiving window did not appear"
    wait_for 15 holds_focus "$receiver" || fail "the receiving window did not take the focus"
    sleep 0.3
}

# The receiver holds exactly the expected text followed by one newline (Enter).
receiver_holds() { [ "$(received; echo .)" = "$1"$'\n.' ]; }
# The receiver holds exactly the given text (suffix included).
receiver_is() { [ "$(received; echo .)" = "$1." ]; }
code39_frame() {
    zint -b CODE39 -d "$1" --scale=1 --height=60 --whitesp=40 --vwhitesp=80 -o "$2" >/dev/null
}
qr_frame() { zint -b QRCODE --eci=26 -d "$1" --scale=4 --quietzones -o "$2" >/dev/null; }
failure_lines() { pane | grep -Fxc 'バーコード読取失敗。' || true; }

case "$case_name" in
scan_types_text)
    # Every punctuation character of Code 39: once typed from the keypad or with Shift.
    text='PAV-39 $1.5/+%'
    mkdir "$work/frames"
    zint -b CODE39 -d "$text" --scale=1 --height=60 --whitesp=40 --vwhitesp=80 -o "$work/frames/01.png" >/dev/null
    start_pavonis "$work/frames"
    start_receiver
    xdotool key F10
    wait_for 15 receiver_holds "$text" || fail "receiver holds '$(received)', expected '$text' and Enter"
    sleep 0.5
    receiver_holds "$text" || fail "receiver got more after the text: '$(received)'"
    pane | grep -Fxq -- "$text" || fail "the log pane does not hold the text: $(pane)"
    [ "$(sounds)" = $'complete' ] || [ "$(sounds)" = $'complete\n' ] || fail "sounds: '$(sounds)'"
    ;;
no_symbol_fails)
    mkdir "$work/frames"
    "$probe" blank "$work/frames/01.png" 640 480
    "$probe" blank "$work/frames/02.png" 320 240
    start_pavonis "$work/frames"
    start_receiver
    failure_logged() { pane | grep -Fxq 'バーコード読取失敗。'; }
    # xprop reports each change of the sound requests as it happens: stamp them on arrival.
    stdbuf -oL xprop -spy -id "$pavonis_window" _PAVONIS_SOUNDS 2>/dev/null |
        while IFS= read -r line; do echo "$(now_ms) $line"; done >"$work/sounds.spy" &
    pids+=($!)
    sleep 0.5
    start=$(now_ms)
    xdotool key F10
    error_sound_heard() { grep -q 'dialog-error' "$work/sounds.spy"; }
    wait_for 15 error_sound_heard || fail "no error sound requested after F10: '$(sounds)'"
    elapsed=$(($(grep -m 1 'dialog-error' "$work/sounds.spy" | cut -d ' ' -f 1) - start))
    [ "$elapsed" -ge 900 ] || fail "error sound after $elapsed ms, expected about one second"
    [ "$elapsed" -le "$late_ms" ] || fail "error sound after $elapsed ms, expected about one second"
    wait_for 5 failure_logged || fail "no failure line after F10: $(pane)"
    [ "$(sounds)" = $'dialog-error' ] || fail "sounds: '$(sounds)', expected one dialog-error"
    sleep 1.2
    [ "$(pane | grep -Fxc 'バーコード読取失敗。')" = 1 ] || fail "more than one failure line"
    [ -z "$(received)" ] || fail "the receiver got '$(received)'"
    echo "error sound and failure line $elapsed ms after F10"
    ;;
typing_is_exact)
    text='Mixed case: abc xyz; ~!@#^&*()_={}[]|\:"<>,.?/`'"'"' äöüß é € 日本語 Ωж'
    mkdir "$work/frames"
    # The text reaches beyond Latin-1 (€, 日本語, Ωж): ECI 26 declares its bytes UTF-8.
    zint -b QRCODE --eci=26 -d "$text" --scale=4 --quietzones -o "$work/frames/01.png" >/dev/null
    start_pavonis "$work/frames"
    start_receiver
    xdotool key F10
    wait_for 15 receiver_holds "$text" || fail "receiver holds '$(received)', expected '$text' and Enter"
    sleep 0.5
    receiver_holds "$text" || fail "receiver got more after the text: '$(received)'"
    pane | grep -Fxq -- "$text" || fail "the log pane does not hold the text: $(pane)"
    ;;
hot_key_taken)
    text='FIRST'
    mkdir "$work/frames"
    zint -b CODE39 -d "$text" --scale=1 --height=60 --whitesp=40 --vwhitesp=80 -o "$work/frames/01.png" >/dev/null
    start_pavonis "$work/frames"
    first_window=$pavonis_window
    pane | grep -q 'F10」キーを登録できません' && fail "the first window could not take F10"
    start_pavonis "$work/frames" second
    pane | grep -Fxq '「F10」キーを登録できませんでした。他のアプリが使用中です。' ||
        fail "the second window does not report the taken hot key: $(pane)"
    pavonis_window=$first_window
    start_receiver
    xdotool key F10
    wait_for 15 receiver_holds "$text" || fail "receiver holds '$(received)', expected '$text' and Enter"
    ;;
multi_line)
    text=$'LINE1\nLINE2\tTAB\r\nLINE3'
    mkdir "$work/frames"
    qr_frame "$text" "$work/frames/01.png"
    start_pavonis "$work/frames"
    start_receiver
    xdotool key F10
    # Enter for LF and for CR LF, Tab for the tab, Enter after the text.
    expected=$'LINE1\nLINE2\tTAB\nLINE3\n'
    wait_for 15 receiver_is "$expected" || fail "receiver holds '$(received)', expected '$expected'"
    sleep 0.5
    receiver_is "$expected" || fail "receiver got more after the text: '$(received)'"
    ;;
suffix_tab)
    text='SUFFIX-TAB'
    mkdir "$work/frames"
    code39_frame "$text" "$work/frames/01.png"
    start_pavonis "$work/frames" pavonis --suffix tab
    start_receiver
    xdotool key F10
    wait_for 15 receiver_is "$text"$'\t' || fail "receiver holds '$(received)', expected '$text' and Tab"
    sleep 0.5
    receiver_is "$text"$'\t' || fail "receiver got more after the text: '$(received)'"
    ;;
hot_key_f9)
    text='NINE'
    mkdir "$work/frames"
    code39_frame "$text" "$work/frames/01.png"
    start_pavonis "$work/frames" pavonis --hot-key F9
    pane | grep -Fxq '④カメラをバーコードに向けて「F9」キーを押します。' || fail "instructions do not name F9: $(pane)"
    start_receiver
    xdotool key F10
    sleep 2
    [ -z "$(sounds)" ] || fail "F10 started an attempt: sounds '$(sounds)'"
    [ -z "$(received)" ] || fail "F10 typed '$(received)'"
    xdotool key F9
    wait_for 15 receiver_holds "$text" || fail "receiver holds '$(received)', expected '$text' and Enter"
    ;;
modified_hot_key)
    text='PLAIN'
    mkdir "$work/frames"
    code39_frame "$text" "$work/frames/01.png"
    start_pavonis "$work/frames"
    wait_for 15 holds_focus "$pavonis_window" || fail "the scanner window did not take the focus"
    sleep 0.3
    for keys in shift+F10 ctrl+F10 alt+F10; do xdotool key "$keys"; done
    sleep 2
    [ -z "$(sounds)" ] || fail "a modified F10 started an attempt: sounds '$(sounds)'"
    [ "$(pane | grep -Fxc "$text")" = 0 ] || fail "a modified F10 scanned: $(pane)"
    start_receiver
    xdotool key F10
    wait_for 15 receiver_holds "$text" || fail "receiver holds '$(received)', expected '$text' and Enter"
    ;;
preview_while_typing)
    text=$(printf 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789%.0s' $(seq 6) | head -c 200)
    mkdir "$work/frames"
    qr_frame "$text" "$work/frames/01.png"
    start_pavonis "$work/frames"
    start_receiver
    xdotool key F10
    typing_started() { [ -n "$(received)" ]; }
    wait_for 15 typing_started || fail "nothing was typed: $(pane)"
    before=$(frames)
    sleep 2
    after=$(frames)
    typed=$(received | wc -c)
    [ "$typed" -lt 200 ] || fail "the text was typed within 2 s ($typed characters): nothing was measured"
    # Ten frames a second from the virtual camera: at least ten in two seconds of typing.
    [ "$after" -ge $((before + 10)) ] || fail "the preview stood still while typing: frames $before -> $after"
    wait_for 30 receiver_holds "$text" || fail "receiver holds '$(received)', expected the 200 characters"
    echo "frames $before -> $after during 2 s of typing ($typed characters typed by then)"
    ;;
five_presses)
    # Forty characters take two seconds to type: longer than the time between two presses.
    text='PRESS-ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456'
    mkdir "$work/frames"
    # One good frame among damaged ones (the symbol cut in half, a blank): three frames, so that the ticks
    # (every second frame) see each of them in turn.
    qr_frame "$text" "$work/frames/01.png"
    "$probe" damage "$work/frames/01.png" "$work/frames/02.png"
    "$probe" blank "$work/frames/03.png" 1280 720
    start_pavonis "$work/frames"
    start_receiver
    for press in 1 2 3 4 5; do
        xdotool key F10
        sleep 1.5
    done
    sleep 1.5
    results=$(pane | grep -Fxc -- "$text" || true)
    failures=$(failure_lines)
    [ $((results + failures)) = 5 ] || fail "$results results and $failures failure lines for 5 presses: $(pane)"
    # Every text found arrives whole, although the next presses came while it was being typed.
    expected=$(for _ in $(seq "$results"); do echo "$text"; done)
    all_typed() { [ "$(received)" = "$expected"$'\n' ] || [ "$(received; echo .)" = "$expected"$'\n.' ]; }
    wait_for 30 all_typed || fail "receiver holds '$(received)', expected the text $results times"
    echo "$results results, $failures failure lines"
    ;;
formats_subset)
    text='ONLY39'
    mkdir "$work/frames"
    code39_frame "$text" "$work/frames/01.png"
    start_pavonis "$work/frames" pavonis --formats QR_CODE
    start_receiver
    xdotool key F10
    failure_logged() { [ "$(failure_lines)" = 1 ]; }
    wait_for 10 failure_logged || fail "a Code 39 frame with only QR Code chosen: $(pane)"
    [ -z "$(received)" ] || fail "the receiver got '$(received)'"
    # Again with another window (the first one would keep F10) and an empty receiver.
    kill "${pids[-1]}" "$pavonis_pid" 2>/dev/null || true
    wait_for 10 sh -c "! kill -0 $pavonis_pid 2>/dev/null" || fail "the first window did not close"
    start_pavonis "$work/frames" second --formats code_39,qr_code
    rm -f "$work/received.txt"
    start_receiver
    xdotool key F10
    wait_for 15 receiver_holds "$text" || fail "receiver holds '$(received)', expected '$text' and Enter"
    ;;
empty_folder)
    mkdir "$work/frames"
    start_pavonis "$work/frames"
    pane | grep -Fxq "仮想カメラのフォルダ「$work/frames」に読める画像がありません。" ||
        fail "no line about the empty folder: $(pane)"
    [ "$(pane | grep -c 'フォルダ')" = 1 ] || fail "more than one line about the folder: $(pane)"
    start_receiver
    xdotool key F10
    failure_logged() { [ "$(failure_lines)" = 1 ]; }
    wait_for 10 failure_logged || fail "F10 without a camera gave no failure line: $(pane)"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS: $case_name"
