#!/bin/sh
# The example consumer built from the installed tree, as a user builds it:
# with find_package (the shared library, and fftdata::fftdata_static) and
# with pkg-config; each run on a signal of sampgen's, its words against
# fftref's files.
#
#   consumer_check.sh BUILD SOURCE
set -eu
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libfftdata.so' | head -n 1)")

cmake -S "$src/examples/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" >/dev/null
PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -o "$work/pkgconfig-consumer" "$src/examples/consumer/consumer.cpp" \
    $(pkg-config --cflags --libs fftdata)

cd "$work"
"$build/sampgen/sampgen" -r 48000 --tone=1000,-3 --tone=5000,-30 -n 512 --exact --coherent 2>/dev/null
"$build/fftref/fftref" --model=fixed --twiddles=computed
for c in cmake/consumer cmake/consumer_static pkgconfig-consumer; do
    LD_LIBRARY_PATH=$libdir "./$c" input.dat ref_real.dat ref_imag.dat >out.txt ||
        { echo "$c failed:"; cat out.txt; exit 1; }
    grep -q '^verdict    pass$' out.txt || { echo "$c: no verdict"; cat out.txt; exit 1; }
done
# The shared library exports the public API alone.
if nm -DC --defined-only "$libdir/libfftdata.so" | grep -v -e ' fftdata::' -e ' typeinfo' \
    -e ' std::' | grep -q ' [TDBR] '; then
    echo "libfftdata.so exports names outside fftdata::"
    exit 1
fi
echo "the consumer built with find_package (shared, static) and pkg-config: its words are fftref's"
