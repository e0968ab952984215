// The Verilator testbench of fft256.v: 1000 frames of varied stimuli sent
// through the core, every output frame checked in the process against the
// datapath that describes it, word for word, with libfftdata.
//
//   fft256_tb [FRAMES]     in a folder holding coefgen's 256-point tables
//                          (coefgen -n 256 --exact), which the core's ROM
//                          and the datapath both read
//
// It prints the first frame and word that differ, and the report of that
// frame (fftcmp's, with its hints), or that none did; exit status 0 where
// every word is the datapath's, 1 where one differs, 2 on an error.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Vfft256.h"
#include "fftdata/fftdata.h"
#include "verilated.h"

namespace {

constexpr std::size_t points = 256;

// The core's datapath in fftref's generic options.
const char* const core_datapath = "--twiddles=files --round=half-up --round-products=floor";

// A small generator of the stimuli's choices (SplitMix64), the same on
// every machine.
struct choices {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = state += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A float from lo to hi.
    float uniform(float lo, float hi)
    {
        const double u = static_cast<double>(next() >> 11) * 0x1p-53;
        return static_cast<float>(lo + (hi - lo) * u);
    }
};

// Frame f's signal: tones of their own frequency, level and phase with
// noise of the frame's seed, or a full-scale tone over a constant (which
// saturates the core), an impulse, loud noise alone, a real coherent tone.
fftdata::frame stimulus_of(std::uint64_t f, choices& c)
{
    fftdata::stimulus_options s;
    s.rate = 48000.0f;
    s.samples = points;
    s.exact = true;
    s.complex = true;
    s.seed = f;
    switch (f % 5) {
    case 0:
        for (std::uint64_t i = 0, n = 1 + c.next() % 3; i < n; ++i)
            s.waves.push_back({c.uniform(-23000.0f, 23000.0f),
                               true,
                               c.uniform(-30.0f, -8.0f),
                               c.uniform(-180.0f, 180.0f)});
        s.noise = c.uniform(-80.0f, -40.0f);
        break;
    case 1:
        s.waves.push_back({c.uniform(100.0f, 20000.0f), true, 0.0f, {}});
        s.dc = c.uniform(-0.5f, 0.5f);
        break;
    case 2:
        s.impulse = static_cast<std::uint32_t>(c.next() % points);
        s.noise = -90.0f;
        break;
    case 3:
        s.noise = c.uniform(-12.0f, -3.0f);
        break;
    default:
        s.complex = false;
        s.coherent = true;
        s.waves.push_back({c.uniform(500.0f, 20000.0f), true, c.uniform(-6.0f, -1.0f), {}});
        break;
    }
    return fftdata::stimulus(s).words;
}

// One clock: its rising edge.
void tick(Vfft256& core)
{
    core.clk = 0;
    core.eval();
    core.clk = 1;
    core.eval();
}

// Frame x through the core: its words in, one a clock while it is ready,
// and its bins out, one a clock while they are valid.
fftdata::frame through(Vfft256& core, const fftdata::frame& x)
{
    std::size_t sent = 0;
    while (sent < points) {
        core.in_valid = 1;
        core.in_re = static_cast<std::uint16_t>(x.re[sent]);
        core.in_im = static_cast<std::uint16_t>(x.im[sent]);
        const bool taken = core.in_ready != 0;
        tick(core);
        if (taken)
            ++sent;
    }
    core.in_valid = 0;
    fftdata::frame y;
    while (y.size() < points) {
        core.eval();
        if (core.out_valid) {
            y.re.push_back(static_cast<std::int16_t>(core.out_re));
            y.im.push_back(static_cast<std::int16_t>(core.out_im));
        }
        tick(core);
    }
    return y;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    try {
        const auto context = std::make_unique<VerilatedContext>();
        const auto core = std::make_unique<Vfft256>(context.get());
        const fftdata::datapath dp(core_datapath, points);
        core->rst = 1;
        tick(*core);
        core->rst = 0;

        choices c{1};
        fftdata::run_result expected;
        std::uint64_t differ = 0;
        std::uint64_t words = 0;
        for (std::uint64_t f = 0; f < frames; ++f) {
            const fftdata::frame x = stimulus_of(f, c);
            const fftdata::frame y = through(*core, x);
            dp.run(x, &expected);
            const fftdata::comparison r = fftdata::compare(y, expected.words);
            if (r.pass)
                continue;
            if (differ == 0) {
                const fftdata::word_error& e = r.first.front();
                std::printf("fft256: first difference: frame %" PRIu64
                            ", word %zu (bin %zu, %s part): the core gives %d, the datapath %.0f\n",
                            f,
                            2 * e.bin + static_cast<std::size_t>(e.part),
                            e.bin,
                            e.part == 0 ? "real" : "imaginary",
                            e.actual,
                            e.expected);
                std::fputs(fftdata::text(r).c_str(), stdout);
            }
            ++differ;
            words += r.differ;
        }
        std::printf("fft256: %" PRIu64 " frames of %zu points checked against '%s': %" PRIu64
                    " differ (%" PRIu64 " words)\n",
                    frames,
                    points,
                    core_datapath,
                    differ,
                    words);
        core->final();
        return differ == 0 ? 0 : 1;
    } catch (const fftdata::error& e) {
        std::fprintf(stderr, "fft256_tb: %s\n", e.what());
        return 2;
    }
}
