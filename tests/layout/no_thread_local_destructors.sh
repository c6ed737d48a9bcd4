#!/bin/sh
# The programs register no destructor of a thread-local object with the C library. Such a
# destructor is registered on the object's first use in each thread, with a small allocation:
# deep in a search that ran out of memory it failed, and glibc ended the whole process ("failed to
# register TLS destructor"), the window with it. Per-thread state that must be given back at a
# thread's end goes through platform::TThreadEndKey instead; thread-local objects stay trivially
# destructible. A program that imports the registration (__cxa_thread_atexit) has one somewhere.
# usage: no_thread_local_destructors.sh PROGRAM...
status=0
for program in "$@"; do
    imports=$(nm -D --undefined-only "$program") || { echo "nm failed on $program"; exit 1; }
    [ -n "$imports" ] || { echo "$program imports nothing: not a program of this build?"; exit 1; }
    if printf '%s\n' "$imports" | grep -q '__cxa_thread_atexit'; then
        echo "$program registers the destructor of a thread-local object (__cxa_thread_atexit)"
        status=1
    fi
done
exit $status
