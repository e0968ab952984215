// Benchmark of a whole 32767-point table, computed and formatted.
#include <benchmark/benchmark.h>

#include "twiddle.h"
#include "word.h"

namespace {

void table(benchmark::State& state)
{
    const auto npts = static_cast<int16_t>(state.range(0));
    static char text[2 * 16384 * word_line];
    for (auto _ : state) {
        const double step = ang_step(npts);
        char* p = text;
        for (int16_t k = 1; k < npts / 2; ++k) {
            std::uint32_t re = 0;
            std::uint32_t im = 0;
            tw_entry(k, step, &re, &im);
            word_text(p, re);
            word_text(p + word_line, im);
            p += 2 * word_line;
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * (npts / 2));
}

BENCHMARK(table)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
