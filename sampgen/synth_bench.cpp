// Benchmarks of the sample loop against its floors, the same number of bare
// std::cos calls, and of bare vectorised cosine calls, on the same phases;
// the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <vector>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "stimuli/block.h"
#include "stimuli/synth.h"
#include "stimuli/vcos.h"
#include "words/format.h"

namespace {

constexpr float fsmp = 44100.0f;
constexpr float nsmp = 44100.0f;  // one second a run
const float fwv[max_waves] = {440, 1000, 1500, 2200, 3300, 4700, 6800, 8200, 10000, 15000};

// range(0) waves over range(1) samples.
void bare_cos(benchmark::State& state)
{
    const auto j = static_cast<int>(state.range(0));
    const auto samples = static_cast<int>(state.range(1));
    float rate[max_waves];
    for (int i = 0; i < j; ++i)
        rate[i] = fwv[i] * 6.28318f;
    const float t_smp = 1.0f / fsmp;
    for (auto _ : state) {
        double sum = 0.0;
        float t = 0.0f;
        for (int n = 0; n < samples; ++n) {
            for (int i = 0; i < j; ++i)
                sum += std::cos(static_cast<double>(rate[i] * t));
            t += t_smp;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * samples * j);
}

// The same phases, range(1) samples of range(0) waves, through the
// vectorised cosine of this build and processor, sub samples at a time.
void bare_vcos(benchmark::State& state)
{
    const auto j = static_cast<int>(state.range(0));
    const auto samples = static_cast<int>(state.range(1));
    const vcos_kernel k = vcos_pick();
    float rate[max_waves];
    for (int i = 0; i < j; ++i)
        rate[i] = fwv[i] * 6.28318f;
    const float t_smp = 1.0f / fsmp;
    constexpr int sub = 64;
    double x[max_waves][sub];
    double c[sub];
    for (auto _ : state) {
        double sum = 0.0;
        float t = 0.0f;
        for (int base = 0; base < samples; base += sub) {
            for (int n = 0; n < sub; ++n) {
                for (int i = 0; i < j; ++i)
                    x[i][n] = static_cast<double>(rate[i] * t);
                t += t_smp;
            }
            for (int i = 0; i < j; ++i) {
                k.fn(x[i], c, sub);
                sum += c[0];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(k.name);
    state.SetItemsProcessed(state.iterations() * samples * j);
}

// The blocks of the program on one thread, lines included.
void blocks(benchmark::State& state)
{
    const auto j = static_cast<int16_t>(state.range(0));
    const data_format hex = {fmt_hex, 16, true};
    const smp_work w =
        smp_work_of(false, fsmp, j, fwv, 0, hex, static_cast<std::uint64_t>(nsmp), vcos_pick());
    static std::vector<char> text(block_len * fmt_line_max(hex));
    std::uint64_t fallbacks = 0;
    for (auto _ : state) {
        float t = 0.0f;
        for (int n0 = 0; n0 < static_cast<int>(nsmp); n0 += block_len) {
            const int n =
                static_cast<int>(nsmp) - n0 < block_len ? static_cast<int>(nsmp) - n0 : block_len;
            smp_block_text(w, {t, static_cast<std::uint64_t>(n0), n}, text.data(), &fallbacks);
            t = smp_advance(t, w.t_smp, n);
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(nsmp) * j);
}

void synth(benchmark::State& state)
{
    const auto j = static_cast<int16_t>(state.range(0));
    const data_format hex = {fmt_hex, 16, true};
    static char block[1 << 16];
    for (auto _ : state) {
        std::size_t used = 0;
        std::uint64_t index = 0;
        smp_loop(fsmp, j, fwv, nsmp, 1, [&](int16_t fval) {
            if (used + fmt_line_max(hex) > sizeof block)
                used = 0;
            const std::int32_t word = fval;
            used += fmt_lines(hex, &word, 1, index++, 0, block + used);
            return true;
        });
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(nsmp) * j);
}

BENCHMARK(bare_cos)->Args({1, 44100})->Args({10, 44100})->Unit(benchmark::kMillisecond);
// The floor of a whole run of 2,000,000 samples at 44.1 kHz, which gives
// 1,983,249 (the phases of long runs are larger, and so slower to reduce).
BENCHMARK(bare_cos)->Args({10, 1983249})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_vcos)->Args({10, 44100})->Unit(benchmark::kMillisecond);
BENCHMARK(bare_vcos)->Args({10, 1983249})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(synth)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(blocks)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every benchmark (the median, where it
// is repeated) to compare them at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    ratio_reporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const bool one = r.run_type == Run::RT_Iteration && r.iterations > 0;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (one || median)
                seconds[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* loop : {"synth", "blocks"}) {
        for (const char* waves : {"1", "10"}) {
            const auto s = reporter.seconds.find(std::string(loop) + "/" + waves);
            const auto b = reporter.seconds.find(std::string("bare_cos/") + waves + "/44100");
            if (s != reporter.seconds.end() && b != reporter.seconds.end())
                std::printf("ratio %s/%s : bare_cos/%s = %.3f\n",
                            loop,
                            waves,
                            waves,
                            s->second / b->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
