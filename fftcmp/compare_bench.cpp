// The cost of a comparison at N = 2^20 against reading its four files
// alone: Google Benchmark over files it writes into a scratch folder, and
// with --read-only FILE... a process that reads files and nothing else, the
// floor that tools/bench times fftcmp against; with --write DIR the four
// files in DIR.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "compare/compare.h"
#include "compare/hints.h"
#include "compare/load.h"
#include "compare/summary.h"
#include "files/report.h"
#include "words/format.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t points = std::size_t{1} << 20;

fs::path folder;

// Four hex files of 2^20 words in folder: the expected set (er.dat,
// ei.dat) and the actual one (ar.dat, ai.dat), off by one LSB in two
// thirds of the words.
void write_files()
{
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> word(-20000, 20000);
    std::uniform_int_distribution<int> step(-1, 1);
    const char* names[] = {"er.dat", "ei.dat", "ar.dat", "ai.dat"};
    std::vector<std::int32_t> x(points);
    for (int part = 0; part < 2; ++part) {
        for (auto& v : x)
            v = word(gen);
        for (int set = 0; set < 2; ++set) {
            std::string text;
            char line[8];
            for (const std::int32_t v : x) {
                const std::int32_t w = set == 0 ? v : v + step(gen);
                std::snprintf(line, sizeof line, "%04X\r\n", static_cast<unsigned>(w) & 0xFFFFu);
                text += line;
            }
            std::FILE* f = std::fopen((folder / names[2 * set + part]).string().c_str(), "wb");
            if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
                std::fclose(f) != 0)
                std::abort();
        }
    }
}

std::string path(const char* name) { return (folder / name).string(); }

void read_four(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::int32_t> words[4];
        int i = 0;
        for (const char* name : {"er.dat", "ei.dat", "ar.dat", "ai.dat"}) {
            if (!fmt_read(path(name).c_str(), fmt_hex, 16, &words[i]))
                state.SkipWithError("unreadable");
            benchmark::DoNotOptimize(words[i++].data());
        }
    }
}
BENCHMARK(read_four)->Unit(benchmark::kMillisecond);

// Read, compare, the hints and the report, as fftcmp does them; with the
// actual files those of the expected set when bit-exact.
void whole(benchmark::State& state, bool exact)
{
    const std::string names[] = {path("er.dat"),
                                 path("ei.dat"),
                                 path(exact ? "er.dat" : "ar.dat"),
                                 path(exact ? "ei.dat" : "ai.dat")};
    for (auto _ : state) {
        word_set x;
        word_set a;
        if (!load_set(names, false, {fmt_hex, 16}, &x) ||
            !load_set(names + 2, false, {fmt_hex, 16}, &a))
            state.SkipWithError("unreadable");
        cmp_result r;
        compare_words(x, a, &r);
        summary_about about = {false, {}, {}, cmp_passes(r, 0.0, false, 0.0), {}};
        if (r.noise > 0.0)
            about.hints = find_hints({nullptr,
                                      nullptr,
                                      x.re.data(),
                                      x.im.data(),
                                      a.re.data(),
                                      a.im.data(),
                                      r.points,
                                      false,
                                      16});
        std::string text;
        summary_text(r, about, &text);
        benchmark::DoNotOptimize(text.data());
    }
}
void whole_exact(benchmark::State& state) { whole(state, true); }
void whole_rounded(benchmark::State& state) { whole(state, false); }
BENCHMARK(whole_exact)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_rounded)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[])
{
    program = "fftcmp_bench";
    if (argc > 1 && std::strcmp(argv[1], "--read-only") == 0) {
        // Each file's words held, as a comparison holds them.
        std::vector<std::vector<std::int32_t>> words(static_cast<std::size_t>(argc));
        for (int i = 2; i < argc; ++i)
            if (!fmt_read(argv[i], fmt_hex, 16, &words[static_cast<std::size_t>(i)]))
                return 2;
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        folder = argv[2];
        write_files();
        return 0;
    }
    folder = fs::temp_directory_path() / ("fftcmp_bench." + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    write_files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
