#!/bin/sh
# The Verilator testbench built from the installed tree and run: the core
# as described, 1000 frames without a differing word; the core with one
# rounding changed, its first differing frame and word named.  Skipped
# (status 77) where verilator is not installed.
#
#   verilator_check.sh BUILD SOURCE
set -eu
if ! command -v verilator >/dev/null 2>&1; then
    echo "skipped: verilator is not installed"
    exit 77
fi
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(dirname "$(find "$work/prefix" -name 'libfftdata.so' | head -n 1)")
cmake -S "$src/examples/verilator" -B "$work/tb" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/tb" -j2 >/dev/null
cd "$work/tb"
"$build/coefgen/coefgen" -n 256 --exact
LD_LIBRARY_PATH=$libdir
export LD_LIBRARY_PATH
./fft256_tb >out.txt || { cat out.txt; echo "the core differs from its datapath"; exit 1; }
cat out.txt
grep -q '^fft256: 1000 frames of 256 points .*: 0 differ (0 words)$' out.txt
status=0
./fft256_tb_changed >changed.txt || status=$?
head -n 12 changed.txt
tail -n 1 changed.txt
[ "$status" -eq 1 ] || { echo "the changed core was not caught (status $status)"; exit 1; }
grep -q '^fft256: first difference: frame [0-9]*, word [0-9]* (bin [0-9]*, [a-z]* part): the core gives -*[0-9]*, the datapath -*[0-9]*$' changed.txt
