/*
 * Turns the command line into a filled smp_request and settles whether the answers come from the
 * options or from the dialogue. The rows give cli_parse the options and, where a plain value is
 * enough, the member it goes to. Two hooks do the rest from the parsed arguments: form_of picks
 * the form, marks a run of the stimuli and demands the required options; take_answers then reads
 * the waves, the sample count and the impulse. take_answers builds on the form and the stimulus
 * flag that form_of sets, so it has to run second. Both return -1 to go on and an exit status to
 * stop.
 */
#include "options.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/answer.h"
#include "cli/cmdline.h"
#include "files/report.h"
#include "stimuli/exact.h"
#include "stimuli/jobs.h"
#include "stimuli/stim.h"

namespace {

const char usage[] =
    "Usage: sampgen [-C DIR]\n"
    "  or:  sampgen -r HZ -f HZ [-f HZ]... -n N [-g BITS] [-x | -b | --format=FMT]\n"
    "               [--eol=crlf|lf] [--packed] [--exact [--width=BITS] [STIMULI]]\n"
    "               [-j N] [-C DIR]\n"
    "Write a test signal, the sum of up to ten cosines of equal amplitude, as\n"
    "16-bit words to input.dat and its parameters to param.dat.  With no option\n"
    "but -j and -C the values are asked for on the console, one answer at a time.\n"
    "\n";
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

// The options that make a run of the stimuli, each needing --exact.
const char* const stimuli[] = {"tone", "coherent", "complex", "noise", "seed", "impulse", "dc"};

// --window's name into the window_kind at.
bool take_window(const char* text, void* at)
{
    // The cast relies on the window row, which names this parser, having a window_kind member as
    // its target.
    return window_of_name(text, static_cast<window_kind*>(at));
}

// --tone's value into *t: HZ, then optionally ",DBFS" (which may be empty
// when ",DEG" follows) and ",DEG"; false, reported as the other values
// are, when it is not that.
bool take_tone(const char* arg, stim_tone* t)
{
    // The text is split in place, without copies: parts point into arg and do not end in a null,
    // so their lengths travel with them. "1000,-14,90" gives lengths 4, 3 and 2 and k = 2, the
    // number of commas.
    const std::size_t n = std::strlen(arg);
    const char* parts[3] = {arg, nullptr, nullptr};
    std::size_t lens[3] = {n, 0, 0};
    int k = 0;
    // A comma closes the current part and opens the next, whose length provisionally reaches to
    // the end of the text; the last part thus needs no step after the loop. In "1000,,45" the
    // lengths become 4, 0 and 2.
    for (std::size_t i = 0; i < n; ++i) {
        if (arg[i] != ',')
            continue;
        // A third comma has no slot in the arrays. Stopping here keeps the writes within them, and
        // k = 3 makes the test of k below refuse the text.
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
    // An empty level counts as not given when a phase follows, as in "1000,,45". In "1000," it
    // still counts as given, so its empty text goes to parse_real and the tone is refused.
    t->level_given = k >= 1 && !(k == 2 && lens[1] == 0);
    t->phase_given = k == 2;
    // The level and the phase are parsed just when given, which also keeps the null pointers of
    // absent parts away from parse_real.
    const bool ok = k <= 2 && parse_real(parts[0], lens[0], &t->f) &&
                    (!t->level_given || parse_real(parts[1], lens[1], &t->dbfs)) &&
                    (!t->phase_given || parse_real(parts[2], lens[2], &t->deg));
    if (!ok) {
        refuse("--tone", arg, n, "is not HZ[,DBFS[,DEG]] in decimal numbers");
        return false;
    }
    // Written as the negation of "within range" so that a NaN would be refused too. The message
    // spells the limits out, so it has to change along with min_dbfs and max_dbfs.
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

// Whether the options give the answers (any but -j and --exact); and the
// options that must be there when they do.
int form_of(const cli_args& args, void* request)
{
    auto* a = static_cast<smp_request*>(request);
    // --exact is let through beside --jobs so that, given alone, it gets its own message below
    // instead of the one about a missing --rate.
    const bool answers = !cli_only(args, "jobs|exact");
    a->form = answers ? form_options : form_dialogue;
    if (!answers && cli_has(args, "exact"))
        return usage_error("option '--exact' needs the values as options (-r, -f, -n)");
    if (!answers)
        return -1;
    for (const char* s : stimuli)
        a->stimulus = a->stimulus || cli_has(args, s);
    // A window of none changes no word: the run stays what it would be.
    if (const char* w = cli_arg(args, "window"); w != nullptr && std::strcmp(w, "none") != 0)
        a->stimulus = true;
    // The first missing option is the one reported, in the order rate, wave, samples.
    if (!cli_has(args, "rate"))
        return usage_error("option '--rate' is required");
    // Noise, an impulse or a constant can make a signal without a wave. --coherent, --complex and
    // --window cannot, so with one of them alone a wave is still demanded.
    if (!cli_has(args, "freq") && !cli_has(args, "tone") && !cli_has(args, "noise") &&
        !cli_has(args, "impulse") && !cli_has(args, "dc"))
        return usage_error("option '--freq' is required, once per wave");
    if (!cli_has(args, "samples"))
        return usage_error("option '--samples' is required");
    return -1;
}

// The waves of -f (and of --tone, with the stimuli), in order.
int take_waves(const cli_args& args, smp_request* a)
{
    // The waves are gathered first so that their number is known, and checked, before the loop
    // below writes to arrays of fixed size. The pointers refer to elements of args.given.
    std::vector<const cli_given*> waves;
    for (const cli_given& g : args.given)
        if (std::strcmp(cli_name(args, g), "freq") == 0 ||
            std::strcmp(cli_name(args, g), "tone") == 0)
            waves.push_back(&g);
    const auto count = static_cast<int>(waves.size());
    // The limit follows the run: with stimuli -f and --tone count together against max_tones;
    // without them, even with --exact, max_waves holds.
    if (a->stimulus && count > max_tones) {
        report("--tone: %d waves of -f and --tone in all, more than %d", count, max_tones);
        return 1;
    }
    if (!a->stimulus && count > max_waves) {
        report("--freq: given %d times, for more than %d waves", count, max_waves);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const cli_given& g = *waves[static_cast<std::size_t>(i)];
        // The kind of the value tells the two options apart: the tone row is cli_text, the freq
        // row cli_real. Changing either kind in the table breaks this.
        const bool tone = g.value.kind == cli_text;
        if (a->stimulus && tone && !take_tone(g.text, &a->stim.tone[i]))
            return 1;
        // A wave of -f among the stimuli has neither a level nor a phase of its own. The values
        // are positional and must follow the order of stim_tone's members.
        if (a->stimulus && !tone)
            a->stim.tone[i] = {g.value.single, false, 0.0f, false, 0.0f};
        if (!a->stimulus)
            a->fwv[i] = g.value.single;
    }
    // The waves are in one of the two arrays, so the count of the other is set to 0.
    a->stim.tones = a->stimulus ? count : 0;
    a->waves = static_cast<int16_t>(a->stimulus ? 0 : count);
    return -1;
}

// The values that the options leave to the program: the rate above 0, the
// waves, the samples (a whole number with --exact), the impulse within
// them.
int take_answers(const cli_args& args, void* request)
{
    auto* a = static_cast<smp_request*>(request);
    if (a->form == form_dialogue)
        return -1;
    // form_of has made sure that --samples is there, so samples can be measured below; impulse is
    // null when not given.
    const char* samples = cli_arg(args, "samples");
    const char* impulse = cli_arg(args, "impulse");
    if (!(a->fsmp > 0.0f)) {
        report("--rate: %s is not greater than 0", cli_arg(args, "rate"));
        return 1;
    }
    if (const int rc = take_waves(args, a); rc >= 0)
        return rc;
    // --samples is kept as text in its row because its reading depends on --exact: "1e3" is
    // refused as a whole number but can be read as a real.
    const std::size_t len = std::strlen(samples);
    std::uint64_t n = 0;
    if (a->exact && !parse_count(samples, len, max_exact_count, &n)) {
        refuse("--samples", samples, len, "is not a whole number from 0 to 2147483647");
        return 1;
    }
    if (!a->exact && !take_real("--samples", samples, len, &a->nsmp))
        return 1;
    if (a->exact) {
        // The count stays exact as an integer, while the float beside it rounds beyond 2^24:
        // 16777217 samples give an nsmp of 16777216.
        a->count = static_cast<std::uint32_t>(n);
        a->nsmp = static_cast<float>(a->count);
    }
    stim_request& st = a->stim;
    st.noise_given = cli_has(args, "noise");
    st.dc_given = cli_has(args, "dc");
    st.impulse_given = impulse != nullptr;
    // The impulse is compared with the count, so the count must be taken first; its row needs
    // --exact, which is what sets it. With N = 8 the samples 0 to 7 pass.
    if (impulse != nullptr &&
        (!parse_count(impulse, std::strlen(impulse), max_exact_count, &n) || n >= a->count)) {
        // For no samples N - 1 would read as -1, hence the separate words. Otherwise the count is
        // widened to a signed type before 1 is taken off, matching %lld.
        char why[80];
        if (a->count == 0)
            std::snprintf(
                why, sizeof why, "is not a sample: a signal of no samples (--samples=0) has none");
        else
            std::snprintf(why,
                          sizeof why,
                          "is not a sample from 0 to N - 1 = %lld",
                          static_cast<long long>(a->count) - 1);
        refuse("--impulse", impulse, std::strlen(impulse), why);
        return 1;
    }
    // Without --impulse n still holds the sample count, or 0 without --exact, so this value means
    // something just when impulse_given is set.
    st.impulse = static_cast<std::uint32_t>(n);
    return -1;
}

// A named string, defined ahead of rows, because the format row keeps the pointer of its c_str().
const std::string format_help = fmt_help("input", "");
const char* const exact = "exact";

using r = smp_request;

// Rows without .to, namely freq, samples, tone and impulse, are read by the hooks through cli_arg
// or args.given. .head orders the options in the command recorded in the files, whatever the order
// typed: --impulse, 11, comes before --dc, 12. Rows of .help alone are text between the options.
const cli_option rows[] = {
    {.name = "rate",
     .letter = 'r',
     .kind = cli_real,
     .meta = "HZ",
     .help = "sampling frequency in hertz (required)",
     .head = 1,
     .to = to(&r::fsmp)},
    {.name = "freq",
     .letter = 'f',
     .kind = cli_real,
     .meta = "HZ",
     .help = "frequency of one wave in hertz; once per wave, 1 to 10",
     .times = cli_list,
     .head = 2},
    {.name = "samples",
     .letter = 'n',
     .kind = cli_text,
     .meta = "N",
     .help = "number of samples (required)",
     .head = 3},
    {.name = "guard",
     .letter = 'g',
     .kind = cli_whole,
     .meta = "BITS",
     .help = "guard bits, each halving the amplitude (default 0)",
     .lo = -32768,
     .hi = 32767,
     .head = 4,
     .to = to(&r::guard)},
    {.name = "hex",
     .letter = 'x',
     .help = "four hexadecimal digits a line (the default)",
     .sets = "format=hex"},
    {.name = "binary", .letter = 'b', .help = "sixteen binary digits a line", .sets = "format=bin"},
    cli_format_row(to(&r::format, &data_format::kind), format_help.c_str(), cli_last, 13),
    cli_eol_row(to(&r::format, &data_format::crlf),
                "line ends of every file written (default crlf)", 14),
    {.name = "packed",
     .help = "one word {re, im} of 2 x the width a line, the real\npart in the upper half (a "
             "real signal's im 0)",
     .head = 15,
     .to = to(&r::format, &data_format::packed)},
    {.name = "exact",
     .help = "the exact signal: exactly N samples at n / fs, phases\nwithout drift, rounded to "
             "nearest (N a whole number)",
     .head = 5,
     .to = to(&r::exact)},
    {.name = "width",
     .kind = cli_count,
     .meta = "BITS",
     .help = "bits of a word, 4 to 32 (default 16); needs --exact",
     .lo = 4,
     .hi = max_word_bits,
     .needs = exact,
     .head = 6,
     .to = to(&r::format, &data_format::width)},
    {.help = "\nStimuli, each needing --exact; up to 64 waves of -f and --tone in all:"},
    {.name = "tone",
     .kind = cli_text,
     .meta = "HZ[,DBFS[,DEG]]",
     .help = "a tone of its own level in dB of full scale,\n-400 to 40 (default: full scale "
             "shared by the\ntones), and phase in degrees of a cosine, -360 to\n360 (default 0)",
     .times = cli_list,
     .needs = exact,
     .head = 2},
    {.name = "coherent",
     .help = "every frequency moved to the nearest M fs / N, M a\nwhole number coprime with N, "
             "1 <= M < N/2, each its own",
     .needs = exact,
     .head = 7,
     .to = to(&r::stim, &stim_request::coherent)},
    {.name = "complex",
     .help = "I/Q: real parts to input_real, imaginary to input_imag",
     .needs = exact,
     .head = 8,
     .to = to(&r::stim, &stim_request::complex)},
    {.name = "noise",
     .kind = cli_real,
     .meta = "DBFS",
     .help = "white Gaussian noise of this rms, -400 to 40 dBFS",
     .real_lo = min_dbfs,
     .real_hi = max_dbfs,
     .why = "is not a level from -400 to 40 dBFS",
     .needs = exact,
     .head = 9,
     .to = to(&r::stim, &stim_request::noise_dbfs)},
    {.name = "seed",
     .kind = cli_count,
     .meta = "N",
     .help = "seed of the noise, 0 to 2^64 - 1 (default 1)",
     .hi = UINT64_MAX,
     .needs = "exact noise",
     .head = 10,
     .to = to(&r::stim, &stim_request::seed)},
    {.name = "impulse",
     .kind = cli_text,
     .meta = "K",
     .help = "full scale added at sample K, 0 <= K < N",
     .needs = exact,
     .head = 11},
    {.name = "dc",
     .kind = cli_real,
     .meta = "VALUE",
     .help = "a constant, -1 to 1 of full scale, added",
     .real_lo = -1.0,
     .real_hi = 1.0,
     .why = "is not a real from -1 to 1",
     .needs = exact,
     .head = 12,
     .to = to(&r::stim, &stim_request::dc)},
    {.name = "window",
     .kind = cli_choice,
     .meta = "NAME",
     .help = "the whole signal times a window: hann, hamming,\nblackman-harris, flat-top (or "
             "none)",
     .parse = take_window,
     .valid = "'none', 'hann', 'hamming', 'blackman-harris', 'flat-top'",
     .needs = exact,
     .head = 16,
     .to = to(&r::stim, &stim_request::window)},
    {.name = "stream",
     .kind = cli_count,
     .meta = "M",
     .help = "a stream of M frames of N samples back to back,\nframe f with the seed of "
             "--seed plus f",
     .lo = 1,
     .hi = max_exact_count,
     .needs = exact,
     .head = 17,
     .to = to(&r::frames)},
    {.help = "Guard bits halve every amplitude.\n"},
    {.name = "jobs",
     .letter = 'j',
     .kind = cli_count,
     .meta = "N",
     .help = "compute in N threads (default: the processors there are)",
     .lo = 1,
     .hi = max_jobs,
     .to = to(&r::jobs)},
};

// The targets are members of smp_request, and both hooks cast their void pointer to it, so
// cli_parse must be handed an smp_request with this description.
const cli_program line = {.usage = usage,
                          .options = rows,
                          .count = std::size(rows),
                          .column = 23,
                          .dir_help = "write the files in DIR",
                          .example = example,
                          .dir = to(&r::dir),
                          .command = to(&r::command),
                          .check = form_of,
                          .finish = take_answers};

}  // namespace

int smp_options(int argc, char* argv[], smp_request* a)
{
    // The defaults go in before the parse so that --jobs and --seed can replace them; set
    // afterwards, they would wipe out what was given.
    a->jobs = smp_processors();
    a->stim.seed = 1;
    return cli_parse(line, a, argc, argv);
}
