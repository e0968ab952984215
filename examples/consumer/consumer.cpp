// A program built on the installed libfftdata, as a testbench would use
// it: a signal made in the process, the words of a library's datapath for
// it, frame after frame with one plan, each checked against the ideal
// transform; and, given fftref's files of the same run, those words
// compared with its own.
//
//   consumer                     the frames, their report
//   consumer input.dat ref_real.dat ref_imag.dat
//                                also the words against fftref's, in its folder
//
// Exit status 0 where every check passes, 1 where one fails, 2 on an error.
#include <cstdio>
#include <exception>

#include "fftdata/fftdata.h"

int main(int argc, char* argv[])
{
    try {
        const std::size_t points = 256;
        fftdata::stimulus_options s;
        s.rate = 48000.0f;
        s.samples = static_cast<double>(points);
        s.exact = true;
        s.coherent = true;
        s.waves = {{1000.0f, true, -3.0f, {}}, {7000.0f, true, -20.0f, 45.0f}};
        s.noise = -70.0f;
        const fftdata::datapath dp("cmsis-cfft-q15", points);
        bool pass = true;
        for (std::uint64_t f = 0; f < 8; ++f) {
            s.seed = 1 + f;
            const fftdata::frame x = fftdata::stimulus(s).words;
            const fftdata::run_result r = dp.run(x);
            // The library's datapath divides by N: against the ideal
            // transform scaled as much, 50 dB at least.
            fftdata::compare_options o;
            o.tolerance = 16.0;
            o.min_snr = 50.0;
            const fftdata::comparison c = fftdata::compare_ideal(r.words, x, o);
            std::printf("frame %llu: %s, SNR %.2f dB\n",
                        static_cast<unsigned long long>(f),
                        c.pass ? "pass" : "fail",
                        c.snr_db);
            pass = pass && c.pass;
        }
        if (argc == 4) {
            const fftdata::frame x = fftdata::read_frame(argv[1]);
            const fftdata::frame ref = fftdata::read_frame(argv[2], argv[3]);
            const fftdata::datapath textbook("--radix=2 --twiddles=computed", x.size());
            const fftdata::comparison c = fftdata::compare(textbook.run(x).words, ref);
            std::fputs(fftdata::text(c).c_str(), stdout);
            pass = pass && c.pass;
        }
        return pass ? 0 : 1;
    } catch (const fftdata::error& e) {
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 2;
    }
}
