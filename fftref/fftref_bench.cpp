// Benchmarks of both models beside the library's bare transform of the
// same data, and beside reading and writing the same files alone, at
// 2^10, 2^16 and 2^20 points: a two-tone signal of 16-bit words and the
// exact 16-bit twiddles; and the fixed model's presets at 2^20.
//
// fftref_bench --frames PRESET N COUNT: the preset's datapath (a complex
// one) on one frame of N points COUNT times, one thread, as
// tools/device_peer.c runs the library's own code on the same frame; it
// prints the hash of the output words that the peer prints.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The frame of tools/device_peer.c: word i of the real part, then of the
// imaginary part, the top bits of s = 1664525 s + 1013904223 (mod 2^32,
// from 12345) as a signed word of that many bits.
void peer_frame(std::size_t n, int bits, words* re, words* im)
{
    std::uint32_t s = 12345u;
    re->resize(n);
    im->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        (*re)[i] = static_cast<std::int32_t>(s) >> (32 - bits);
        s = s * 1664525u + 1013904223u;
        (*im)[i] = static_cast<std::int32_t>(s) >> (32 - bits);
    }
}

// FNV-1a of the words, each bin's real and imaginary part in turn.
unsigned long long peer_hash(const words& re, const words& im)
{
    unsigned long long h = 14695981039346656037ull;
    for (std::size_t i = 0; i < re.size(); ++i) {
        h = (h ^ static_cast<std::uint32_t>(re[i])) * 1099511628211ull;
        h = (h ^ static_cast<std::uint32_t>(im[i])) * 1099511628211ull;
    }
    return h;
}

int frames(const char* name, const char* points, const char* count)
{
    const dp_preset* p = dp_preset_named(name);
    const long n = std::atol(points);
    const long times = std::atol(count);
    dp_options o = p == nullptr ? dp_options{} : p->options;
    o.twiddles = dp_computed;  // by coefgen's convention where they come from files
    dp_plan plan;
    std::string why = p == nullptr    ? "no such preset"
                      : p->split.real ? "a real-input preset; --frames takes the complex ones"
                                      : "COUNT is below 1";
    if (p == nullptr || p->split.real || times < 1 || !dp_plan_of(o, n, &plan, &why) ||
        !dp_give_twiddles(&plan, {}, &why)) {
        std::fprintf(
            stderr, "fftref_bench: --frames %s %s %s: %s\n", name, points, count, why.c_str());
        return 2;
    }
    words re0;
    words im0;
    peer_frame(static_cast<std::size_t>(n), p->input_width, &re0, &im0);
    words re;
    words im;
    dp_result result;
    for (long i = 0; i < times; ++i) {
        re = re0;
        im = im0;
        dp_run(plan, &re, &im, &result);
    }
    std::printf("%016llx\n", peer_hash(re, im));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--frames") == 0) {
        if (argc != 5) {
            std::fprintf(stderr, "usage: fftref_bench --frames PRESET N COUNT\n");
            return 2;
        }
        return frames(argv[2], argv[3], argv[4]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
