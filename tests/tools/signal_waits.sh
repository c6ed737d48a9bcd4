# Waits of the stop-signal tests, sourced by them.

# await_handler PID SIGNAL MESSAGE: waits until PID catches SIGNAL (INT or TERM); a loaded machine
# may not have set the handlers a second after the start, and a signal before that would end the
# process unserved, which is not what the tests test. 10 seconds, then MESSAGE ends the test.
await_handler() {
    case $2 in TERM) bit=16384 ;; *) bit=2 ;; esac
    tries=0
    while :; do
        caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
        [ -n "$caught" ] && [ $((0x$caught & bit)) -ne 0 ] && return 0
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
