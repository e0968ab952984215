// Benchmarks of both models beside the library's bare transform of the
// same data, and beside reading and writing the same files alone, at
// 2^10, 2^16 and 2^20 points: a two-tone signal of 16-bit words and the
// exact 16-bit twiddles; and the fixed model's presets at 2^20.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arith/dd.h"
#include "arith/fft.h"
#include "datapath/datapath.h"
#include "datapath/presets.h"
#include "files/out.h"
#include "files/proc.h"
#include "ideal/ideal.h"
#include "words/format.h"
#include "words/words_out.h"

namespace {

using words = std::vector<std::int32_t>;

struct data {
    words re, im, c, d;
};

data make(std::size_t n)
{
    data v;
    v.re.resize(n);
    v.im.assign(n, 0);
    const turn_table t = turn_table_of(static_cast<std::int64_t>(n));
    for (std::size_t j = 0; j < n; ++j) {
        const cdd a = turn_at(t, static_cast<std::int64_t>((j * 37) % n));
        const cdd b = turn_at(t, static_cast<std::int64_t>((j * 1001) % n));
        v.re[j] = static_cast<std::int32_t>(std::lround(16000.0 * a.re.hi + 8000.0 * b.re.hi));
    }
    for (std::size_t k = 0; k < n / 2; ++k) {
        const cdd w = turn_at(t, static_cast<std::int64_t>(k));
        v.c.push_back(static_cast<std::int32_t>(std::lround(32767.0 * w.re.hi)));
        v.d.push_back(static_cast<std::int32_t>(std::lround(-32767.0 * w.im.hi)));
    }
    return v;
}

void bare(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const data v = make(n);
    for (auto _ : state) {
        // The buffer of the transform, as any caller needs one, the ideal
        // model's included.
        std::vector<std::complex<double>> x(n);
        for (std::size_t j = 0; j < n; ++j)
            x[j] = {static_cast<double>(v.re[j]), static_cast<double>(v.im[j])};
        fft_double(x.data(), n, false);
        benchmark::DoNotOptimize(x.data());
    }
}

// Scaled by 1 / n into 16-bit words, or with range(1) unscaled into 32-bit
// words, where many more parts lie near enough a half to be recomputed.
void ideal(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool unscaled = state.range(1) != 0;
    const data v = make(n);
    words yr;
    words yi;
    ideal_stats stats;
    for (auto _ : state) {
        ideal_fft(v.re,
                  v.im,
                  false,
                  unscaled ? 1.0 : static_cast<double>(n),
                  unscaled ? 32 : 16,
                  &yr,
                  &yi,
                  &stats);
        benchmark::DoNotOptimize(yr.data());
    }
    // The parts that double precision left open, and whether they were
    // recomputed whole.
    state.counters["open"] = static_cast<double>(stats.undecided);
    state.counters["whole"] = stats.whole ? 1 : 0;
}

// The datapath of o (its twiddles computed by coefgen's convention where
// they come from files) over the signal, as the fixed model runs it.
void run_datapath(benchmark::State& state, dp_options o, int bits)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const data v = make(n);
    o.twiddles = dp_computed;
    dp_plan plan;

    std::string why;
    if (!dp_plan_of(o, static_cast<std::int64_t>(n), &plan, &why) ||
        !dp_give_twiddles(&plan, {}, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    words re = v.re;
    const int up = bits - 16;
    for (auto& w : re)
        w = static_cast<std::int32_t>(static_cast<std::int64_t>(w) * (std::int64_t{1} << up));
    for (auto _ : state) {
        words r = re;
        words i = v.im;
        dp_result result;
        dp_hooks hooks;
        hooks.threads = proc_processors();
        dp_run(plan, &r, &i, &result, hooks);
        benchmark::DoNotOptimize(r.data());
    }
}

// The textbook datapath at 16 bits.
void fixed(benchmark::State& state) { run_datapath(state, dp_options{}, 16); }

// Each preset's datapath at 2^20 points (the libraries' own take 4096 at
// most: their datapath, not their sizes).
void preset(benchmark::State& state)
{
    const dp_preset& p = dp_presets()[static_cast<std::size_t>(state.range(1))];
    state.SetLabel(p.name);
    run_datapath(state, p.options, p.input_width);
}

// What the program reads and writes for the same run: the signal read
// back, and the two output files written and replaced.
void files(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const data v = make(n);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fftref-bench";
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "input.dat").string();
    const data_format f = {fmt_hex, 16, true};
    {
        static out_file file;
        file.name = input;
        out_file* const one[] = {&file};
        out_open(one, 1);
        words_write(&file, f, {"input", n, "sampgen"}, v.re.data(), n);
        out_commit(one, 1);
    }
    static out_file real_file;
    static out_file imag_file;
    for (auto _ : state) {
        words re;
        fmt_read(input.c_str(), fmt_hex, 16, &re);
        real_file.name = (dir / "ref_real.dat").string();
        imag_file.name = (dir / "ref_imag.dat").string();
        out_file* const both[] = {&real_file, &imag_file};
        out_open(both, 2);
        words_write(&real_file, f, {"ref_real", n, "fftref"}, re.data(), n);
        words_write(&imag_file, f, {"ref_imag", n, "fftref"}, v.im.data(), n);
        out_commit(both, 2);
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(bare)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ideal)
    ->Args({1 << 10, 0})
    ->Args({1 << 16, 0})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fixed)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(preset)
    ->ArgsProduct({{1 << 20}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond);
// The libraries' largest size, 4096 points (one thread: one block), as
// their own C code runs it.
BENCHMARK(preset)->ArgsProduct({{4096}, {3, 4, 5, 6, 7, 8}})->Unit(benchmark::kMicrosecond);
// KISS FFT's mixed radices beside the powers of two around them: 3 x 2^19
// (a radix-3 stage) and 3 x 5^3 x 2^12 (three of radix 5).
BENCHMARK(preset)
    ->ArgsProduct({{1 << 21, 3 << 19, 375 << 12}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(files)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
