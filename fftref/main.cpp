// fftref: what an FFT of a signal should give, the ideal transform with
// every word correctly rounded, or the words of a fixed-point datapath:
// the textbook radix-2 one fed with the twiddle tables that a device
// reads, a library's, or one of the generic options.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cmdline.h"
#include "files/out.h"
#include "files/proc.h"
#include "files/progress.h"
#include "files/report.h"
#include "ideal/real.h"
#include "ideal/shift.h"
#include "models.h"
#include "options.h"
#include "signal.h"
#include "words/format.h"
#include "words/words_out.h"

namespace {

// re and im to f (two files) or to f[0] alone, interlaced (or, in a packed
// format, as pairs of one word each), each file whole.  Real words (im
// empty) go to f[0] alone, one a line (packed, as pairs {x, 0}).
bool write_words(out_file* const* f, const data_format& out, bool interlaced,
                 const std::string& command, const std::vector<std::int32_t>& re,
                 const std::vector<std::int32_t>& im)
{
    const auto n = static_cast<std::uint64_t>(re.size());
    if (im.empty() && !re.empty() && !out.packed)
        return words_write(f[0], out, {file_stem(f[0]->name), n, command}, re.data(), re.size());
    if (im.empty() && !re.empty())
        return write_words(f, out, true, command, re, std::vector<std::int32_t>(re.size(), 0));
    if (interlaced) {
        std::vector<std::int32_t> both(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            both[2 * k] = re[k];
            both[2 * k + 1] = im[k];
        }
        const std::uint64_t words = out.packed ? n : 2 * n;
        return words_write(f[0], out, {file_stem(f[0]->name), words, command}, both.data(), words);
    }
    return words_write(f[0], out, {file_stem(f[0]->name), n, command}, re.data(), re.size()) &&
           words_write(f[1], out, {file_stem(f[1]->name), n, command}, im.data(), im.size());
}

// The files a run reads: the signal's, and the fixed model's twiddle
// tables where it reads them from files (twid_real.dat and twid_imag.dat,
// or twids.dat, or a table a stage that multiplies).
std::vector<std::string> files_read(const ref_request& a, std::size_t stages)
{
    std::vector<std::string> read;
    for (const std::string& name : {a.signal.re, a.signal.im})
        if (!name.empty() && name != "-")
            read.push_back(name);
    const dp_options& d = a.values.datapath;
    if (a.model != model_fixed || d.twiddles != dp_from_files)
        return read;
    const auto tables = [&](const std::string& base) {
        if (d.twiddle_layout == dp_separate) {
            read.push_back(base + "_real.dat");
            read.push_back(base + "_imag.dat");
        } else {
            read.push_back((base == "twid" ? "twids" : base) + ".dat");
        }
    };
    if (d.twiddle_tables == dp_table_per_stage)
        for (std::size_t s = 1; s <= stages; ++s)
            tables("twid_stage" + std::to_string(s));
    else
        tables("twid");
    return read;
}

// The files of an earlier --stages run in dir that the new set (names)
// does not hold: stage<s>, stage<s>_real and stage<s>_imag of any format.
std::vector<std::string> stale_stages(const std::string& dir, const std::vector<out_file>& files)
{
    std::vector<std::string> stale;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec)
        return stale;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        std::size_t i = 5;
        if (name.compare(0, 5, "stage") != 0 || name.size() <= i || name[i] < '0' || name[i] > '9')
            continue;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9')
            ++i;
        std::string rest = name.substr(i);
        for (const char* part : {"_real", "_imag"})
            if (rest.compare(0, 5, part) == 0)
                rest.erase(0, 5);
        bool format = false;
        for (int k = 0; k < fmt_count; ++k)
            format = format || rest == fmt_ext(static_cast<fmt_kind>(k));
        if (!format)
            continue;
        const std::string path = dir + "/" + name;
        bool kept = false;
        for (const out_file& f : files)
            kept = kept || out_reads(path, {f.name}) == f.name || f.name == path;
        if (!kept)
            stale.push_back(path);
    }
    std::sort(stale.begin(), stale.end());
    return stale;
}

// The output's scale as --json tells it: its format and the bits to
// upscale (datapath/scale.h), or where no power of two the divisor; of a
// run whose scaling the data chose, of its block exponent.
std::string scale_json(const run_account& r)
{
    if (!r.scaled)
        return "null";
    const fftdata::output_scale& s = r.scale;
    if (!s.pow2 && s.factor == 0.0)
        return "{\"factor\": 0}";
    if (!s.pow2) {
        char d[80];
        std::snprintf(
            d, sizeof d, "%.17g, \"shift\": %d, \"factor\": %.17g", s.divisor, s.shift, s.factor);
        return std::string("{\"divisor\": ") + d + "}";
    }
    return "{\"format\": \"" + std::to_string(s.integer) + "." + std::to_string(s.fraction) +
           "\", \"shift\": " + std::to_string(s.shift) +
           ", \"upscale\": " + std::to_string(s.upscale) + "}";
}

// The run as one JSON object: its points and frames, each stage's radix,
// shift and counts, the block exponent of each frame, the output's scale.
std::string run_json(std::int64_t n, const run_account& r, bool wrap)
{
    std::string s = "{\"points\": " + std::to_string(n) +
                    ", \"frames\": " + std::to_string(r.exponents.size()) + ", \"stages\": [";
    for (std::size_t i = 0; i < r.stages.size(); ++i) {
        const run_account::stage& st = r.stages[i];
        const std::int64_t out = st.counts.outputs;
        s += std::string(i == 0 ? "" : ", ") + "{\"radix\": " + std::to_string(st.radix) +
             ", \"shift\": " + std::to_string(st.shift) +
             ", \"saturated\": " + std::to_string(wrap ? 0 : out) +
             ", \"wrapped\": " + std::to_string(wrap ? out : 0) +
             ", \"inner\": " + std::to_string(st.counts.inner) +
             ", \"adders\": " + std::to_string(st.counts.adders) + "}";
    }
    std::string list;
    for (const int e : r.exponents)
        list += (list.empty() ? "" : ", ") + std::to_string(e);
    s += "], \"exponent\": " + std::to_string(r.exponent) + ", \"exponents\": [" + list +
         "], \"scale\": " + scale_json(r) + "}\n";
    return s;
}

}  // namespace

int main(int argc, char* argv[])
{
    program = "fftref";
    proc_init();
    ref_request a;
    const int rc = ref_options(argc, argv, &a);
    if (rc >= 0)
        return rc;
    if (a.show_scale) {
        fftdata::output_scale scale;
        if (!ref_models[a.model].scale(a.values, a.points, &scale))
            return 1;
        std::printf("%s\n", scale.text.c_str());
        return out_flush_stdout() ? 0 : 1;
    }
    if (a.dir != nullptr && !enter_dir(a.dir))
        return 1;

    std::vector<std::int32_t> re;
    std::vector<std::int32_t> im;
    progress_begin_reading("reading",
                           progress_file_size(a.signal.re.c_str()) +
                               progress_file_size(a.signal.im.c_str()));
    const bool read = read_signal(a.signal, &re, &im);
    progress_end();
    if (!read)
        return 1;
    // A stream's frames, each of words words (of n points).
    const std::int64_t frames = frames_of(a.signal, re.size());
    const std::size_t words = re.size() / static_cast<std::size_t>(frames);
    auto n = static_cast<std::int64_t>(words);
    const char* input = fmt_file_name(a.signal.re.c_str());
    std::vector<int> stages;
    std::string why;
    // A real-input transform: n real words, or the inverse's bins of n.
    const split_options& real = a.values.split;
    const bool real_out = real.real && a.values.inverse;
    if (real.real && a.values.inverse) {
        const auto layout =
            real.inverse_bins >= 0 ? static_cast<real_layout>(real.inverse_bins) : real.bins;
        std::size_t points = 0;
        if (!real_points(layout, words, &points)) {
            report("%s: %s", input, real_words_refused(layout, words).c_str());
            return 1;
        }
        n = static_cast<std::int64_t>(points);
    } else if (real.real) {
        if (n % 2 != 0) {
            report("%s: %s: a real-input transform takes an even count of points",
                   input,
                   plural(words, "word").c_str());
            return 1;
        }
        for (std::size_t k = 0; k < im.size(); ++k)
            if (im[k] != 0) {
                report("%s: word %llu has an imaginary part: a real-input transform reads real "
                       "words",
                       input,
                       static_cast<unsigned long long>(k) + 1);
                return 1;
            }
    }
    if (!shift_stages(a.values.shift, n, &stages, &why)) {
        report("%s: %s", input, why.c_str());
        return 1;
    }
    const ref_model& model = ref_models[a.model];
    if (!model.takes(a.values, n, &why)) {
        // sampgen writes N + 1 samples for -n N but where --exact is given.
        const std::string more = n > 2 && model.takes(a.values, n - 1, &why)
                                     ? "; one more than " + std::to_string(n - 1) +
                                           ", as sampgen writes for '-n " + std::to_string(n - 1) +
                                           "' without '--exact' ('sampgen --exact' writes " +
                                           std::to_string(n - 1) + ")"
                                     : std::string();
        model.takes(a.values, n, &why);
        report("%s: %lld words: %s%s", input, static_cast<long long>(n), why.c_str(), more.c_str());
        return 1;
    }
    std::vector<int> widths;
    if (!model.widths(a.values, n, &widths, &why)) {
        report("%s", why.c_str());
        return 1;
    }

    // The output takes the layout of the twiddle tables, or packed one file
    // of pairs; the memory after each stage (--stages) the same.
    const bool packed = a.signal.packed;
    const bool interlaced = a.values.interlaced || packed;
    const int per = interlaced || real_out ? 1 : 2;
    const char* ext = fmt_ext(a.out_kind);
    // A block exponent's file beside the output, where the data chose the
    // shifts.
    const bool exponent = a.model == model_fixed && model_data_scaled(a.values, n);
    const int count =
        per * (a.stages_dir.empty() ? 1 : static_cast<int>(widths.size() + 1)) + (exponent ? 1 : 0);
    if (count > max_out_files) {
        report("--stages: %d files; a run writes at most %d", count, max_out_files);
        return 1;
    }
    // The files of the run: the output's, then those of --stages.
    std::vector<out_file> files(static_cast<std::size_t>(count));
    std::string real_path;
    std::string imag_path;
    ref_output(a, &real_path, &imag_path);
    files[0].name = real_path + ext;
    if (per == 2)
        files[1].name = imag_path + ext;
    if (exponent)
        files.back().name = (a.output.empty() ? std::string("ref") : a.output) + "_exponent.dat";
    if (!a.stages_dir.empty()) {
        for (std::size_t s = 0; s < widths.size(); ++s) {
            const std::string base = a.stages_dir + "/stage" + std::to_string(s);
            out_file* f = &files[static_cast<std::size_t>(per) * (s + 1)];
            f[0].name = base + (interlaced ? "" : "_real") + ext;
            if (!interlaced)
                f[1].name = base + "_imag" + ext;
        }
    }
    // No file read is written over: the output's nor a stage's.
    const std::vector<std::string> inputs = files_read(a, widths.size() - 1);
    for (const out_file& f : files) {
        const std::string same = out_reads(f.name, inputs);
        if (!same.empty()) {
            const std::string as = same == f.name ? std::string() : " as " + f.name;
            report("%s is read by the run and would be replaced by it%s (give another --output "
                   "or --stages)",
                   same.c_str(),
                   as.c_str());
            return 1;
        }
    }
    std::vector<std::string> stale;
    if (!a.stages_dir.empty())
        stale = stale_stages(a.stages_dir, files);
    std::vector<out_file*> all(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        all[i] = &files[i];
    const auto discard = [&] {
        out_discard(all.data(), count);
        return 1;
    };
    // With --stages the files are opened first, each stage's written as it
    // comes; otherwise once the words are there.
    const bool early = !a.stages_dir.empty();
    proc_catch(out_remove_temps);
    if (early && !out_open(all.data(), count))
        return 1;
    const dp_observer observer = [&](int s,
                                     int width,
                                     const std::vector<std::int32_t>& sr,
                                     const std::vector<std::int32_t>& si) {
        const data_format f = {a.out_kind, width, a.crlf, packed};
        const std::size_t at = static_cast<std::size_t>(per) * static_cast<std::size_t>(s + 1);
        return write_words(&all[at], f, interlaced, a.command, sr, si);
    };
    // A model shows its own progress (progress.h), ended here.
    run_account account;
    const bool ran =
        model.run(a.values, n, frames, &re, &im, early ? &observer : nullptr, &account);
    progress_end();
    if (!ran)
        return early ? discard() : 1;

    const data_format out = {a.out_kind, widths.back(), a.crlf, packed};
    if (!early && !out_open(all.data(), count))
        return 1;
    // One line a frame.
    std::string e;
    for (const int x : account.exponents)
        e += std::to_string(x) + (a.crlf ? "\r\n" : "\n");
    if (!write_words(all.data(), out, interlaced, a.command, re, im) ||
        (exponent && !out_write(all.back(), e.data(), e.size())) || !out_close(all.data(), count))
        return discard();
    if (!out_commit(all.data(), count, stale))
        return 1;
    if (a.json) {
        const std::string j = run_json(n, account, a.values.datapath.overflow == overflow_wrap);
        std::fputs(j.c_str(), stdout);
        return out_flush_stdout() ? 0 : 1;
    }
    return 0;
}
