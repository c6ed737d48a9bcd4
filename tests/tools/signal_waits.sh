# Waits of the stop-signal tests, and the large register they stop, sourced by them.

# big_register SMALL OUT: writes OUT, a register file of four million results (seconds of
# reading), from SMALL, a small register file of the old form: its first two headers, then one
# record of it over and over.
big_register() {
    head -c 24 "$1" >"$2.item" && dd if="$1" of="$2.record" bs=1 skip=24 count=68 2>/dev/null || return 1
    i=0
    while [ "$i" -lt 22 ]; do cat "$2.record" "$2.record" >"$2.twice" && mv "$2.twice" "$2.record" || return 1; i=$((i + 1)); done
    cat "$2.item" "$2.record" >"$2" && rm -f "$2.item" "$2.record"
}

# await_handler PID SIGNAL MESSAGE: waits until PID catches SIGNAL (INT or TERM); a loaded machine
# may not have set the handlers a second after the start, and a signal before that would end the
# process unserved, which is not what the tests test. 10 seconds, then MESSAGE ends the test.
# A child not yet past its exec is still this shell (or env), whose handlers are not the
# program's, so a signal sent on its word would be lost. The wait is for the program's own image.
# The tests start the program with the stop signals at their defaults (env --default-signal): a
# script's background job starts with SIGINT ignored, and the program keeps it ignored.
await_handler() {
    case $2 in TERM) bit=16384 ;; *) bit=2 ;; esac
    tries=0
    shell_image=$(readlink "/proc/$$/exe")
    while :; do
        caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
        image=$(readlink "/proc/$1/exe" 2>/dev/null)
        [ -n "$caught" ] && [ -n "$image" ] && [ "$image" != "$shell_image" ] && [ $((0x$caught & bit)) -ne 0 ] && return 0
        tries=$((tries + 1))
        [ "$tries" -gt 1000 ] && { echo "$3"; exit 1; }
        sleep 0.01
    done
}

# await_end PID MESSAGE: waits for PID to end after its signal; 20 seconds (a busy machine) before
# the stop counts as lost, which ends the test with MESSAGE.
await_end() {
    waited=0
    while kill -0 "$1" 2>/dev/null; do
        waited=$((waited + 1))
        if [ "$waited" -gt 2000 ]; then echo "$2"; kill -KILL "$1"; exit 1; fi
        sleep 0.01
    done
}
