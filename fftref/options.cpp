#include "options.h"

#include <getopt.h>

#include <cstring>

#include "answer.h"
#include "cmdline.h"

namespace {

const char help[] =
    "Usage: fftref [OPTION]...\n"
    "Compute what an FFT of the signal in input.dat should give: the ideal\n"
    "transform, every word correctly rounded (--model=ideal), or the words of a\n"
    "textbook radix-2 fixed-point datapath fed with the twiddle tables of coefgen\n"
    "(--model=fixed).  The output goes to ref_real.dat and ref_imag.dat.\n"
    "\n"
    "  -m, --model=MODEL        ideal or fixed (default ideal)\n"
    "      --input=FILE         the signal, its real part (default input.dat)\n"
    "      --imag=FILE          its imaginary part (default zeros)\n"
    "      --input-format=FMT   hex, bin or dec (default hex)\n"
    "      --input-width=BITS   bits of an input word, 2 to 32 (default 16)\n"
    "  -n, --points=N           the count the input must hold (default: its count)\n"
    "      --inverse            the inverse transform, e^(+2 pi i kn / N)\n"
    "      --shift=SCHEDULE     all, none or one digit 0 to 3 a stage (default all)\n"
    "  -w, --width=BITS         bits of an output word and of the registers,\n"
    "                           2 to 32 (default the input width)\n"
    "  -s, --separate           twid_real.dat, twid_imag.dat; ref_real, ref_imag\n"
    "  -i, --interlaced         twids.dat; refs, real and imaginary words in turn\n"
    "      --twiddle-format=FMT hex, bin or dec (default hex)\n"
    "      --twiddle-width=BITS bits of a twiddle value, 2 to 32 (default 16)\n"
    "      --word=BITS          bits of a twiddle word, the value in its upper\n"
    "                           bits (default 24, or the twiddle width if wider)\n"
    "      --round=MODE         floor, half-up or even: each right shift of the\n"
    "                           fixed model (default half-up)\n"
    "      --round-products=MODE  the products' shift (default: as --round)\n"
    "      --overflow=MODE      saturate, wrap or error (default saturate)\n"
    "      --format=FMT         hex, bin, dec, coe, mif, c or vhdl: .dat, .coe,\n"
    "                           .mif, .h or .vhd files (default hex)\n"
    "      --eol=crlf|lf        line ends (default crlf)\n";
const char example[] = "fftref --model=fixed --shift=all";

enum {
    opt_input = 300,
    opt_imag,
    opt_input_format,
    opt_input_width,
    opt_inverse,
    opt_shift,
    opt_twiddle_format,
    opt_twiddle_width,
    opt_round,
    opt_round_products,
    opt_overflow,
};

const option longs[] = {
    {"model", required_argument, nullptr, 'm'},
    {"input", required_argument, nullptr, opt_input},
    {"imag", required_argument, nullptr, opt_imag},
    {"input-format", required_argument, nullptr, opt_input_format},
    {"input-width", required_argument, nullptr, opt_input_width},
    {"points", required_argument, nullptr, 'n'},
    {"inverse", no_argument, nullptr, opt_inverse},
    {"shift", required_argument, nullptr, opt_shift},
    {"width", required_argument, nullptr, 'w'},
    {"separate", no_argument, nullptr, 's'},
    {"interlaced", no_argument, nullptr, 'i'},
    {"twiddle-format", required_argument, nullptr, opt_twiddle_format},
    {"twiddle-width", required_argument, nullptr, opt_twiddle_width},
    {"word", required_argument, nullptr, opt_word},
    {"round", required_argument, nullptr, opt_round},
    {"round-products", required_argument, nullptr, opt_round_products},
    {"overflow", required_argument, nullptr, opt_overflow},
    {"format", required_argument, nullptr, opt_format},
    {"eol", required_argument, nullptr, opt_eol},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

const char rounds[] = "floor|half-up|even";

// A format that fftref reads: hex, bin or dec.
bool take_readable(const char* option, const char* arg, fmt_kind* kind)
{
    int i = 0;
    if (!opt_choice(option, arg, "hex|bin|dec", &i))
        return false;
    *kind = i == 0 ? fmt_hex : i == 1 ? fmt_bin : fmt_dec;
    return true;
}

}  // namespace

int ref_options(int argc, char* argv[], ref_answers* a, const char** dir)
{
    // Each option's value as given, for the checks after the pass and for
    // the heads of the files; null where not given.
    enum {
        v_model,
        v_input,
        v_imag,
        v_input_format,
        v_input_width,
        v_points,
        v_shift,
        v_width,
        v_twiddle_format,
        v_twiddle_width,
        v_word,
        v_round,
        v_round_products,
        v_overflow,
        v_format,
        v_eol,
        v_count
    };
    const char* v[v_count] = {};
    const char* const names[v_count] = {"model",
                                        "input",
                                        "imag",
                                        "input-format",
                                        "input-width",
                                        "points",
                                        "shift",
                                        "width",
                                        "twiddle-format",
                                        "twiddle-width",
                                        "word",
                                        "round",
                                        "round-products",
                                        "overflow",
                                        "format",
                                        "eol"};
    bool layout_given = false;
    *dir = nullptr;

    opt_start(argv);
    for (;;) {
        const int c = getopt_long(argc, argv, "m:n:w:siC:h", longs, nullptr);
        if (c == -1)
            break;
        int slot = -1;
        switch (c) {
        case 'm':
            slot = v_model;
            break;
        case opt_input:
            slot = v_input;
            break;
        case opt_imag:
            slot = v_imag;
            break;
        case opt_input_format:
            slot = v_input_format;
            break;
        case opt_input_width:
            slot = v_input_width;
            break;
        case 'n':
            slot = v_points;
            break;
        case opt_shift:
            slot = v_shift;
            break;
        case 'w':
            slot = v_width;
            break;
        case opt_twiddle_format:
            slot = v_twiddle_format;
            break;
        case opt_twiddle_width:
            slot = v_twiddle_width;
            break;
        case opt_word:
            slot = v_word;
            break;
        case opt_round:
            slot = v_round;
            break;
        case opt_round_products:
            slot = v_round_products;
            break;
        case opt_overflow:
            slot = v_overflow;
            break;
        case opt_format:
            slot = v_format;
            break;
        case opt_eol:
            slot = v_eol;
            break;
        case opt_inverse:
            a->inverse = true;
            break;
        case 's':
        case 'i':
            a->interlaced = c == 'i';
            layout_given = true;
            break;
        default:
            const int rc = opt_shared(c, help, example, dir, "read and write the files in DIR");
            if (rc >= 0)
                return rc;
        }
        if (slot >= 0 && !opt_once(&v[slot], (std::string("--") + names[slot]).c_str()))
            return exit_usage;
    }
    if (optind < argc)
        return usage_error("unexpected argument '%s'", argv[optind]);

    // The names of the choices first: a usage error is found before any
    // value is refused.
    int i = 0;
    if (v[v_model] != nullptr) {
        if (!opt_choice("--model", v[v_model], "ideal|fixed", &i))
            return exit_usage;
        a->model = i == 0 ? model_ideal : model_fixed;
    }
    if (v[v_input_format] != nullptr &&
        !take_readable("--input-format", v[v_input_format], &a->input_format))
        return exit_usage;
    if (v[v_twiddle_format] != nullptr &&
        !take_readable("--twiddle-format", v[v_twiddle_format], &a->twiddle_format))
        return exit_usage;
    if (v[v_round] != nullptr) {
        if (!opt_choice("--round", v[v_round], rounds, &i))
            return exit_usage;
        a->round = static_cast<ref_round>(i);
    }
    a->round_products = a->round;
    if (v[v_round_products] != nullptr) {
        if (!opt_choice("--round-products", v[v_round_products], rounds, &i))
            return exit_usage;
        a->round_products = static_cast<ref_round>(i);
    }
    if (v[v_overflow] != nullptr) {
        if (!opt_choice("--overflow", v[v_overflow], "saturate|wrap|error", &i))
            return exit_usage;
        a->overflow = static_cast<ref_overflow>(i);
    }
    if (v[v_shift] != nullptr && !shift_of_name(v[v_shift], &a->shift))
        return usage_error("invalid argument '%s' for '--shift'; valid arguments are 'all', "
                           "'none' or one digit 0 to 3 a stage",
                           v[v_shift]);
    if (v[v_format] != nullptr && !opt_format_name(v[v_format], &a->out.kind))
        return exit_usage;
    if (v[v_eol] != nullptr && !opt_eol_name(v[v_eol], &a->out.crlf))
        return exit_usage;
    if (a->model == model_ideal) {
        for (const int fixed_only :
             {v_twiddle_format, v_twiddle_width, v_word, v_round, v_round_products, v_overflow})
            if (v[fixed_only] != nullptr)
                return usage_error("option '--%s' needs '--model=fixed'", names[fixed_only]);
    }

    // Then the values.
    if (v[v_input] != nullptr)
        a->input = v[v_input];
    if (v[v_imag] != nullptr)
        a->imag = v[v_imag];
    if (a->input.empty() || (v[v_imag] != nullptr && a->imag.empty()))
        return usage_error("a file name cannot be empty");
    if (v[v_input_width] != nullptr &&
        !take_range(
            "--input-width", v[v_input_width], min_word_bits, max_word_bits, &a->input_width))
        return 1;
    if (v[v_points] != nullptr) {
        std::uint32_t n = 0;
        const std::size_t len = std::strlen(v[v_points]);
        if (!parse_count(v[v_points], len, static_cast<std::uint32_t>(max_points), &n) || n < 1) {
            refuse("--points", v[v_points], len, "is not a whole number from 1 to 16777216");
            return 1;
        }
        a->npts = n;
    }
    a->out.width = a->input_width;
    if (v[v_width] != nullptr &&
        !take_range("--width", v[v_width], min_word_bits, max_word_bits, &a->out.width))
        return 1;
    if (a->model == model_fixed && a->out.width < a->input_width)
        return usage_error("the registers (%d bits; '--width') are narrower than the input (%d "
                           "bits; '--input-width')",
                           a->out.width,
                           a->input_width);
    if (v[v_twiddle_width] != nullptr &&
        !take_range(
            "--twiddle-width", v[v_twiddle_width], min_word_bits, max_word_bits, &a->twiddle_width))
        return 1;
    a->twiddle_word = a->twiddle_width > 24 ? a->twiddle_width : 24;
    if (v[v_word] != nullptr &&
        !take_range("--word", v[v_word], min_word_bits, max_word_bits, &a->twiddle_word))
        return 1;
    if (a->twiddle_word < a->twiddle_width)
        return usage_error("option '--word' (%d bits) is narrower than the width of a twiddle "
                           "value (%d bits; '--twiddle-width')",
                           a->twiddle_word,
                           a->twiddle_width);
    if (a->npts > 0) {
        std::vector<int> stages;
        std::string why;
        if (!shift_stages(a->shift, a->npts, &stages, &why))
            return usage_error("%s", why.c_str());
        if (a->model == model_fixed && (a->npts < 2 || !is_pow2(a->npts)))
            return usage_error("the fixed model takes a power of two from 2 to 16777216 points, "
                               "not %lld",
                               static_cast<long long>(a->npts));
    }

    // What the heads of the files tell of the run: every value given, in
    // a fixed order.
    a->command = "fftref";
    for (int k = 0; k < v_count; ++k) {
        if (v[k] == nullptr)
            continue;
        cmd_add(&a->command, names[k], v[k]);
        if (k == v_shift && a->inverse)
            cmd_add(&a->command, "inverse");
    }
    if (a->inverse && v[v_shift] == nullptr)
        cmd_add(&a->command, "inverse");
    if (layout_given)
        cmd_add(&a->command, a->interlaced ? "interlaced" : "separate");
    return -1;
}
