#!/bin/sh
# A bench tool's --help: its usage on standard output, naming the tool, and exit 0 (bench_sweep
# once refused --help as an unknown option).
# usage: help_check.sh TOOL NAME
out=$("$1" --help) || { echo "$2 --help: exit $?"; exit 1; }
case $out in
*"$2"*) ;;
*) echo "$2 --help does not name the tool:"; echo "$out"; exit 1 ;;
esac
