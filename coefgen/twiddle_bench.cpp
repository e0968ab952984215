// Benchmark of a whole 32767-point table, computed and formatted.
#include <benchmark/benchmark.h>

#include <vector>

#include "twiddle.h"
#include "words/format.h"

namespace {

void table(benchmark::State& state)
{
    const auto npts = static_cast<int16_t>(state.range(0));
    const data_format f = {fmt_hex, 24, true};
    std::vector<std::int32_t> words(static_cast<std::size_t>(npts));
    // Both buffers are allocated before the timed loop, so a pass measures only computing and
    // formatting.
    std::vector<char> text(words.size() * fmt_line_max(f));
    for (auto _ : state) {
        const double step = ang_step(npts);
        // Entry 0 is not computed; its words keep the zeros of the vector. For 32767 points k ends
        // at 16382, so the last index written is 32765, inside the table.
        for (int16_t k = 1; k < npts / 2; ++k) {
            std::int32_t qc = 0;
            std::int32_t qs = 0;
            tw_entry(k, step, &qc, &qs);
            words[static_cast<std::size_t>(2 * k)] = tw_word(qc, 16, 24);
            words[static_cast<std::size_t>(2 * k + 1)] = tw_word(qs, 16, 24);
        }
        // Using the result keeps the compiler from dropping the formatting as dead code.
        benchmark::DoNotOptimize(
            fmt_lines(f, words.data(), words.size(), 0, words.size(), text.data()));
    }
    state.SetItemsProcessed(state.iterations() * (npts / 2));
}

BENCHMARK(table)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
