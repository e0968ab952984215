#include "options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "answer.h"
#include "cmdline.h"
#include "exact.h"
#include "jobs.h"
#include "report.h"
#include "stim.h"

namespace {

const char help[] =
    "Usage: sampgen [-C DIR]\n"
    "  or:  sampgen -r HZ -f HZ [-f HZ]... -n N [-g BITS] [-x | -b | --format=FMT]\n"
    "               [--eol=crlf|lf] [--exact [--width=BITS] [STIMULI]] [-j N]\n"
    "               [-C DIR]\n"
    "Write a test signal, the sum of up to ten cosines of equal amplitude, as\n"
    "16-bit words to input.dat and its parameters to param.dat.  With no option\n"
    "but -j and -C the values are asked for on the console, one answer at a time.\n"
    "\n"
    "  -r, --rate=HZ        sampling frequency in hertz (required)\n"
    "  -f, --freq=HZ        frequency of one wave in hertz; once per wave, 1 to 10\n"
    "  -n, --samples=N      number of samples (required)\n"
    "  -g, --guard=BITS     guard bits, each halving the amplitude (default 0)\n"
    "  -x, --hex            four hexadecimal digits a line (the default)\n"
    "  -b, --binary         sixteen binary digits a line\n"
    "      --format=FMT     hex, bin, dec, coe, mif, c or vhdl: input.dat, .coe,\n"
    "                       .mif, .h or .vhd (default hex)\n"
    "      --eol=crlf|lf    line ends of every file written (default crlf)\n"
    "      --exact          the exact signal: exactly N samples at n / fs, phases\n"
    "                       without drift, rounded to nearest (N a whole number)\n"
    "      --width=BITS     bits of a word, 4 to 32 (default 16); needs --exact\n"
    "\n"
    "Stimuli, each needing --exact; up to 64 waves of -f and --tone in all:\n"
    "      --tone=HZ[,DBFS[,DEG]]  a tone of its own level in dB of full scale,\n"
    "                       -400 to 40 (default: full scale shared by the\n"
    "                       tones), and phase in degrees of a cosine, -360 to\n"
    "                       360 (default 0)\n"
    "      --coherent       every frequency moved to the nearest M fs / N, M a\n"
    "                       whole number coprime with N, 1 <= M < N/2, each its own\n"
    "      --complex        I/Q: real parts to input_real, imaginary to input_imag\n"
    "      --noise=DBFS     white Gaussian noise of this rms, -400 to 40 dBFS\n"
    "      --seed=N         seed of the noise, 0 to 2^64 - 1 (default 1)\n"
    "      --impulse=K      full scale added at sample K, 0 <= K < N\n"
    "      --dc=VALUE       a constant, -1 to 1 of full scale, added\n"
    "Guard bits halve every amplitude.\n"
    "\n"
    "  -j, --jobs=N         compute in N threads (default: the processors there are)\n";
// The example, and after it the recipes, which end the help.
const char example[] =
    "sampgen -r 8000 -f 1000 -f 2000 -n 1024 -g 1\n"
    "\n"
    "Measurement recipes:\n"
    "  coherent SNR:  sampgen -r 48000 --tone=1000,-1 -n 4096 --exact --coherent\n"
    "  two tones:     sampgen -r 48000 --tone=5000,-1 --tone=7000,-80 -n 8192\n"
    "                         --exact --coherent\n"
    "  noise floor:   sampgen -r 48000 -n 8192 --exact --noise=-60 --seed=7\n"
    "  impulse:       sampgen -r 48000 -n 1024 --exact --impulse=0";

// The values of getopt_long for the stimuli's options.
constexpr int opt_tone = 300;
constexpr int opt_coherent = 301;
constexpr int opt_complex = 302;
constexpr int opt_noise = 303;
constexpr int opt_seed = 304;
constexpr int opt_impulse = 305;
constexpr int opt_dc = 306;

const option longs[] = {
    {"rate", required_argument, nullptr, 'r'},
    {"freq", required_argument, nullptr, 'f'},
    {"samples", required_argument, nullptr, 'n'},
    {"guard", required_argument, nullptr, 'g'},
    {"hex", no_argument, nullptr, 'x'},
    {"binary", no_argument, nullptr, 'b'},
    {"format", required_argument, nullptr, opt_format},
    {"eol", required_argument, nullptr, opt_eol},
    {"exact", no_argument, nullptr, opt_exact},
    {"width", required_argument, nullptr, opt_width},
    {"tone", required_argument, nullptr, opt_tone},
    {"coherent", no_argument, nullptr, opt_coherent},
    {"complex", no_argument, nullptr, opt_complex},
    {"noise", required_argument, nullptr, opt_noise},
    {"seed", required_argument, nullptr, opt_seed},
    {"impulse", required_argument, nullptr, opt_impulse},
    {"dc", required_argument, nullptr, opt_dc},
    {"jobs", required_argument, nullptr, 'j'},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

bool take(const char* what, const char* s, float* v)
{
    return take_real(what, s, std::strlen(s), v);
}

// One wave of the command line, in order: -f HZ or --tone=HZ[,DBFS[,DEG]].
struct wave_arg {
    const char* text;
    bool tone;
};

// --tone's value into *t: HZ, then optionally ",DBFS" (which may be empty
// when ",DEG" follows) and ",DEG"; false, reported as the other values
// are, when it is not that.
bool take_tone(const char* arg, stim_tone* t)
{
    const std::size_t n = std::strlen(arg);
    const char* parts[3] = {arg, nullptr, nullptr};
    std::size_t lens[3] = {n, 0, 0};
    int k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (arg[i] != ',')
            continue;
        if (k == 2) {
            k = 3;
            break;
        }
        lens[k] = static_cast<std::size_t>(arg + i - parts[k]);
        ++k;
        parts[k] = arg + i + 1;
        lens[k] = n - i - 1;
    }
    *t = {};
    t->level_given = k >= 1 && !(k == 2 && lens[1] == 0);
    t->phase_given = k == 2;
    const bool ok = k <= 2 && parse_real(parts[0], lens[0], &t->f) &&
                    (!t->level_given || parse_real(parts[1], lens[1], &t->dbfs)) &&
                    (!t->phase_given || parse_real(parts[2], lens[2], &t->deg));
    if (!ok) {
        refuse("--tone", arg, n, "is not HZ[,DBFS[,DEG]] in decimal numbers");
        return false;
    }
    if (t->level_given && !(t->dbfs >= min_dbfs && t->dbfs <= max_dbfs)) {
        refuse("--tone", arg, n, "has a level beyond -400 to 40 dBFS");
        return false;
    }
    if (t->phase_given && !(t->deg >= -360.0f && t->deg <= 360.0f)) {
        refuse("--tone", arg, n, "has a phase beyond -360 to 360 degrees");
        return false;
    }
    return true;
}

// A seed: decimal digits, 0 to 2^64 - 1.
bool take_seed(const char* arg, std::uint64_t* v)
{
    const std::size_t n = std::strlen(arg);
    bool digits = n > 0;
    for (std::size_t i = 0; i < n; ++i)
        digits = digits && arg[i] >= '0' && arg[i] <= '9';
    const auto r = std::from_chars(arg, arg + n, *v);
    if (digits && r.ec == std::errc() && r.ptr == arg + n)
        return true;
    refuse("--seed", arg, n, "is not a whole number from 0 to 18446744073709551615");
    return false;
}

// The values of --noise, --seed, --impulse and --dc into a->stim (each
// may be missing); false, reported, when one is refused.
bool take_stimuli(const char* noise, const char* seed, const char* impulse, const char* dc,
                  smp_answers* a)
{
    stim_request& st = a->stim;
    st.seed = 1;
    if (noise != nullptr) {
        st.noise_given = true;
        if (!take("--noise", noise, &st.noise_dbfs))
            return false;
        if (!(st.noise_dbfs >= min_dbfs && st.noise_dbfs <= max_dbfs)) {
            refuse("--noise", noise, std::strlen(noise), "is not a level from -400 to 40 dBFS");
            return false;
        }
    }
    if (seed != nullptr && !take_seed(seed, &st.seed))
        return false;
    if (impulse != nullptr) {
        st.impulse_given = true;
        if (!parse_count(impulse, std::strlen(impulse), max_exact_count, &st.impulse) ||
            st.impulse >= a->count) {
            char why[80];
            std::snprintf(why,
                          sizeof why,
                          "is not a sample from 0 to N - 1 = %lld",
                          static_cast<long long>(a->count) - 1);
            refuse("--impulse", impulse, std::strlen(impulse), why);
            return false;
        }
    }
    if (dc != nullptr) {
        st.dc_given = true;
        if (!take("--dc", dc, &st.dc))
            return false;
        if (!(st.dc >= -1.0f && st.dc <= 1.0f)) {
            refuse("--dc", dc, std::strlen(dc), "is not a real from -1 to 1");
            return false;
        }
    }
    return true;
}

}  // namespace

int smp_options(int argc, char* argv[], smp_answers* a, smp_form* form, const char** dir)
{
    const char* rate = nullptr;
    const char* samples = nullptr;
    const char* guard = nullptr;
    const char* jobs = nullptr;
    const char* eol = nullptr;
    const char* width = nullptr;
    const char* freq[max_waves + 1] = {};
    int waves = 0;
    // The stimuli's values: the waves of -f and --tone in order, and the
    // options that make a run of the stimuli.
    wave_arg wave[max_tones + 1] = {};
    int tones = 0;
    bool tone_given = false;
    const char* noise = nullptr;
    const char* seed = nullptr;
    const char* impulse = nullptr;
    const char* dc = nullptr;
    const char* stim_option = nullptr;  // the first of them given
    bool answers = false;
    bool format_given = false;
    *dir = nullptr;
    a->format = {};
    a->format_code = 1;

    opt_start(argv);
    for (;;) {
        const int c = getopt_long(argc, argv, "r:f:n:g:xbj:C:h", longs, nullptr);
        if (c == -1)
            break;
        bool ok = true;
        switch (c) {
        case 'r':
            ok = opt_once(&rate, "--rate");
            break;
        case 'f':
            if (waves <= max_waves)
                freq[waves] = optarg;
            ++waves;
            if (tones <= max_tones)
                wave[tones] = {optarg, false};
            ++tones;
            break;
        case opt_tone:
            if (tones <= max_tones)
                wave[tones] = {optarg, true};
            ++tones;
            tone_given = true;
            stim_option = stim_option != nullptr ? stim_option : "--tone";
            break;
        case opt_coherent:
            a->stim.coherent = true;
            stim_option = stim_option != nullptr ? stim_option : "--coherent";
            break;
        case opt_complex:
            a->stim.complex = true;
            stim_option = stim_option != nullptr ? stim_option : "--complex";
            break;
        case opt_noise:
            ok = opt_once(&noise, "--noise");
            stim_option = stim_option != nullptr ? stim_option : "--noise";
            break;
        case opt_seed:
            ok = opt_once(&seed, "--seed");
            stim_option = stim_option != nullptr ? stim_option : "--seed";
            break;
        case opt_impulse:
            ok = opt_once(&impulse, "--impulse");
            stim_option = stim_option != nullptr ? stim_option : "--impulse";
            break;
        case opt_dc:
            ok = opt_once(&dc, "--dc");
            stim_option = stim_option != nullptr ? stim_option : "--dc";
            break;
        case 'n':
            ok = opt_once(&samples, "--samples");
            break;
        case 'g':
            ok = opt_once(&guard, "--guard");
            break;
        case 'x':
        case 'b':
            a->format.kind = c == 'x' ? fmt_hex : fmt_bin;
            format_given = true;
            break;
        case opt_format:
            ok = opt_format_name(optarg, &a->format.kind);
            format_given = true;
            break;
        case opt_eol:
            ok = opt_once(&eol, "--eol") && opt_eol_name(optarg, &a->format.crlf);
            break;
        case opt_exact:
            a->exact = true;
            break;
        case opt_width:
            ok = opt_once(&width, "--width");
            break;
        case 'j':
            ok = opt_once(&jobs, "--jobs");
            break;
        default:
            const int rc = opt_shared(c, help, example, dir);
            if (rc >= 0)
                return rc;
        }
        if (!ok)
            return exit_usage;
        answers = answers || (c != 'C' && c != 'j' && c != opt_exact);
    }
    if (optind < argc)
        return usage_error("unexpected argument '%s'", argv[optind]);
    *form = answers ? form_options : form_dialogue;
    a->jobs = smp_processors();
    std::uint32_t n = 0;
    if (jobs != nullptr) {
        if (!parse_count(jobs, std::strlen(jobs), max_jobs, &n) || n == 0) {
            refuse("--jobs", jobs, std::strlen(jobs), "is not a whole number from 1 to 256");
            return 1;
        }
        a->jobs = static_cast<int>(n);
    }
    if (!answers && a->exact)
        return usage_error("option '--exact' needs the values as options (-r, -f, -n)");
    if (!answers)
        return -1;
    a->stimulus = stim_option != nullptr;
    if (a->stimulus && !a->exact)
        return usage_error("option '%s' needs '--exact'", stim_option);
    if (seed != nullptr && noise == nullptr)
        return usage_error("option '--seed' needs '--noise'");
    if (rate == nullptr)
        return usage_error("option '--rate' is required");
    if (waves == 0 && !tone_given && noise == nullptr && impulse == nullptr && dc == nullptr)
        return usage_error("option '--freq' is required, once per wave");
    if (samples == nullptr)
        return usage_error("option '--samples' is required");
    if (width != nullptr && !a->exact)
        return usage_error("option '--width' needs '--exact'");

    // The values, in the order of the dialogue's questions.
    if (!take("--rate", rate, &a->fsmp))
        return 1;
    if (!(a->fsmp > 0.0f)) {
        report("--rate: %s is not greater than 0", rate);
        return 1;
    }
    if (a->stimulus && tones > max_tones) {
        report("--tone: %d waves of -f and --tone in all, more than %d", tones, max_tones);
        return 1;
    }
    if (!a->stimulus && waves > max_waves) {
        report("--freq: given %d times, for more than %d waves", waves, max_waves);
        return 1;
    }
    if (a->stimulus) {
        a->stim.tones = tones;
        for (int i = 0; i < tones; ++i) {
            stim_tone& t = a->stim.tone[i];
            if (wave[i].tone ? !take_tone(wave[i].text, &t) : !take("--freq", wave[i].text, &t.f))
                return 1;
        }
    } else {
        a->waves = static_cast<int16_t>(waves);
        for (int i = 0; i < waves; ++i)
            if (!take("--freq", freq[i], &a->fwv[i]))
                return 1;
    }
    if (a->exact) {
        if (!parse_count(samples, std::strlen(samples), max_exact_count, &a->count)) {
            refuse("--samples",
                   samples,
                   std::strlen(samples),
                   "is not a whole number from 0 to 2147483647");
            return 1;
        }
        a->nsmp = static_cast<float>(a->count);
    } else if (!take("--samples", samples, &a->nsmp)) {
        return 1;
    }
    a->guard = 0;
    if (guard != nullptr && !take_int("--guard", guard, std::strlen(guard), &a->guard))
        return 1;
    if (width != nullptr && !take_range("--width", width, 4, max_word_bits, &a->format.width))
        return 1;
    if (a->stimulus && !take_stimuli(noise, seed, impulse, dc, a))
        return 1;

    // What the heads of the files tell of the run: every value given.
    a->command = "sampgen";
    cmd_add(&a->command, "rate", rate);
    for (int i = 0; i < (a->stimulus ? tones : waves); ++i)
        cmd_add(&a->command, wave[i].tone ? "tone" : "freq", wave[i].text);
    cmd_add(&a->command, "samples", samples);
    if (guard != nullptr)
        cmd_add(&a->command, "guard", guard);
    if (a->exact)
        cmd_add(&a->command, "exact");
    if (width != nullptr)
        cmd_add(&a->command, "width", width);
    if (a->stim.coherent)
        cmd_add(&a->command, "coherent");
    if (a->stim.complex)
        cmd_add(&a->command, "complex");
    const char* const values[][2] = {
        {"noise", noise}, {"seed", seed}, {"impulse", impulse}, {"dc", dc}};
    for (const auto& v : values)
        if (v[1] != nullptr)
            cmd_add(&a->command, v[0], v[1]);
    if (format_given)
        cmd_add(&a->command, "format", fmt_name(a->format.kind));
    if (eol != nullptr)
        cmd_add(&a->command, "eol", eol);
    return -1;
}
