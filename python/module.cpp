// The Python module fftdata: the public C++ API (include/fftdata) for
// numpy testbenches.  Words are numpy arrays of int32: a real signal one
// row of N, a complex frame two rows (shape (2, N): the real parts, then
// the imaginary parts); a complex array of whole values is taken too.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "fftdata/fftdata.h"

namespace py = pybind11;

namespace {

using words = py::array_t<std::int32_t, py::array::c_style>;

// A frame from what Python gives: shape (N,) (the real parts; zeros the
// imaginary ones), (2, N), or complex values (N,).  An int32 array in C
// order is read in place; any other is converted, each value a whole
// number within 32 bits.
fftdata::frame frame_of(const py::handle& x, const char* what)
{
    // ensure gives a null array and clears Python's own error when x can't be converted, so the
    // failure has to be tested here to be raised as fftdata.Error.
    py::array a = py::array::ensure(x);
    if (!a)
        throw fftdata::error(std::string(what) + ": not an array of words");
    fftdata::frame f;
    // Kind 'c' covers each complex width numpy has; the cast below brings them all to
    // complex<double>, so one loop serves them.
    if (a.dtype().kind() == 'c') {
        if (a.ndim() != 1)
            throw fftdata::error(std::string(what) + ": complex words are one row of N");
        const auto c =
            py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>(a);
        const auto n = static_cast<std::size_t>(c.shape(0));
        f.re.resize(n);
        f.im.resize(n);
        const std::complex<double>* p = c.data();
        for (std::size_t k = 0; k < n; ++k) {
            // The tests refuse NaN, which is unequal to its own trunc, and the infinities, which
            // fail the fabs bound. The range is not symmetric: -2147483648 passes, since its
            // magnitude is not above 2^31, while +2147483648 needs the separate equality test.
            // Doubles hold these limits exactly.
            const double r = p[k].real();
            const double i = p[k].imag();
            if (r != std::trunc(r) || i != std::trunc(i) || std::fabs(r) > 2147483648.0 ||
                std::fabs(i) > 2147483648.0 || r == 2147483648.0 || i == 2147483648.0)
                throw fftdata::error(std::string(what) + ": value " + std::to_string(k) +
                                     " is not a word of 32 bits");
            // Converting a double outside the int32 range is undefined in C++, so these casts rely
            // on the check just above.
            f.re[k] = static_cast<std::int32_t>(r);
            f.im[k] = static_cast<std::int32_t>(i);
        }
        return f;
    }
    // Floating-point and boolean arrays are refused even when their values are whole; only signed
    // and unsigned integer kinds go on.
    if (a.dtype().kind() != 'i' && a.dtype().kind() != 'u')
        throw fftdata::error(std::string(what) + ": words are integers (or complex values)");
    // The first dimension tells the two layouts apart: shape (2,) is a real signal of two words,
    // while shape (2, 1) is a complex frame of one.
    if (a.ndim() != 1 && !(a.ndim() == 2 && a.shape(0) == 2))
        throw fftdata::error(std::string(what) +
                             ": words are one row of N (real) or two rows, shape (2, N)");
    // Values beyond 32 bits are refused, not wrapped.
    py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> wide(a);
    // The converted array is contiguous in C order whatever the strides of the input, so a (2, N)
    // array lies here as N real parts followed by N imaginary ones, which the index n + k below
    // depends on.
    const std::int64_t* p = wide.data();
    const auto n = static_cast<std::size_t>(a.ndim() == 1 ? a.shape(0) : a.shape(1));
    // Runs over wide.size(), which is 2N for two rows, so both parts are checked before a word is
    // narrowed. The message quotes the value itself, where the complex branch quotes its index.
    for (std::size_t k = 0; k < static_cast<std::size_t>(wide.size()); ++k)
        if (p[k] < INT32_MIN || p[k] > INT32_MAX)
            throw fftdata::error(std::string(what) + ": value " + std::to_string(p[k]) +
                                 " is not a word of 32 bits");
    f.re.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        f.re[k] = static_cast<std::int32_t>(p[k]);
    // With shape (2, 3), n is 3: the real parts come from p[0..2] and the imaginary ones from
    // p[3..5].
    if (a.ndim() == 2) {
        f.im.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            f.im[k] = static_cast<std::int32_t>(p[n + k]);
    } else {
        // Zeros rather than an empty vector keep im as long as re in a frame built here. An empty
        // im has its own meaning on the way out, where words_of takes it for real words.
        f.im.assign(n, 0);
    }
    return f;
}

// A vector handed to numpy without a copy: the array owns it.
words array_of(std::vector<std::int32_t>&& v)
{
    // The vector moves to the heap so that its buffer outlives this call. From here on v is empty,
    // so size and data have to be read through held.
    auto* held = new std::vector<std::int32_t>(std::move(v));
    // The capsule becomes the array's base object: numpy keeps a reference to it, and its deleter
    // frees the vector once the last array or view on the buffer is gone. Without a base, pybind11
    // would copy the data and nothing would free held.
    py::capsule owner(held, [](void* p) { delete static_cast<std::vector<std::int32_t>*>(p); });
    return words(
        {static_cast<py::ssize_t>(held->size())}, {sizeof(std::int32_t)}, held->data(), owner);
}

// A frame as two rows, shape (2, N).
words rows_of(const fftdata::frame& f)
{
    // Takes the row length from re alone, so im must be either empty or exactly as long as re; the
    // copy into the second row has no length check of its own.
    const auto n = static_cast<py::ssize_t>(f.re.size());
    words out({py::ssize_t{2}, n});
    std::int32_t* p = out.mutable_data();
    std::copy(f.re.begin(), f.re.end(), p);
    // An empty im still yields the two-row shape, with zeros in the second row, so a caller that
    // wants two rows gets them for real words too.
    if (f.im.empty())
        std::fill(p + n, p + 2 * n, 0);
    else
        std::copy(f.im.begin(), f.im.end(), p + n);
    return out;
}

// Words out: a complex frame as two rows, real words (im empty: the
// inverse of a real-input transform) as one.
py::object words_of(fftdata::frame&& f)
{
    // A frame with no words at all has both vectors empty and can't be told from real words of
    // length zero; it takes the two-row path and comes out with shape (2, 0).
    if (f.im.empty() && !f.re.empty())
        return array_of(std::move(f.re));
    return rows_of(f);
}

// Matches the exact lower-case names and throws on any other, so a misspelt layout never falls
// back to a default. The names are repeated, indexed by enumerator, in the Datapath layout
// property; a new layout has to be added in both places.
fftdata::real_layout layout_of(const std::string& name)
{
    if (name == "half")
        return fftdata::real_layout::half;
    if (name == "full")
        return fftdata::real_layout::full;
    if (name == "packed")
        return fftdata::real_layout::packed;
    throw fftdata::error("invalid argument '" + name +
                         "' for '--bins'; valid arguments are 'half', 'full', 'packed'");
}

fftdata::format format_of(const std::string& name) { return fftdata::format_named(name); }

// Checks the spelling first, so the final comparison can treat whatever is not "crlf" as "lf".
bool crlf_of(const std::string& eol)
{
    if (eol != "crlf" && eol != "lf")
        throw fftdata::error("invalid argument '" + eol +
                             "' for '--eol'; valid arguments are 'crlf', 'lf'");
    return eol == "crlf";
}

// The datapaths made, by their option text and points, so that a frame
// after frame through fixed() builds one plan.
std::shared_ptr<const fftdata::datapath> datapath_of(const std::string& text, std::size_t points)
{
    // fixed() calls this with the GIL released, so the GIL does not guard the map; this mutex
    // does. It is held while a plan is built too: a second thread asking for the same plan waits
    // and then finds it, instead of building it twice.
    static std::mutex m;
    static std::map<std::pair<std::string, std::size_t>, std::shared_ptr<const fftdata::datapath>>
        made;
    const std::lock_guard<std::mutex> hold(m);
    // The key is the raw option text, so two spellings of the same options, such as a different
    // order or an extra space, make two entries.
    const auto key = std::make_pair(text, points);
    const auto at = made.find(key);
    if (at != made.end())
        return at->second;
    // Bounds the cache at 64 plans by dropping them all: the 65th distinct key empties the map and
    // leaves itself as the only entry. A plan still running in another thread survives, because
    // its caller holds a shared_ptr to it.
    if (made.size() >= 64)
        made.clear();
    // Built before it is stored, so options that make the constructor throw leave no entry behind,
    // and the lock guard releases the mutex on the way out.
    auto dp = std::make_shared<const fftdata::datapath>(text, points);
    made.emplace(key, dp);
    return dp;
}

// Joins the two keywords into one option text, the preset first and the options after it: preset
// "kissfft-int16" with options "--round=even" gives "--preset=kissfft-int16 --round=even". With
// neither given the text is empty.
std::string options_of(const std::optional<std::string>& preset,
                       const std::optional<std::string>& options)
{
    std::string text;
    if (preset)
        text = "--preset=" + *preset;
    if (options)
        text += (text.empty() ? "" : " ") + *options;
    return text;
}

// One dict shape for the counts of a stage, the final shift, the split and the real final step, so
// that Python code can read them all alike.
py::dict counts_dict(const fftdata::stage_counts& c)
{
    py::dict d;
    d["outputs"] = c.outputs;
    d["inner"] = c.inner;
    d["adders"] = c.adders;
    return d;
}

// Builds Python objects, so it must run with the GIL held. It does not read r.words, which ran()
// has already moved out by the time it calls this.
py::dict run_dict(const fftdata::run_result& r)
{
    py::list stages;
    for (const fftdata::stage_counts& c : r.stages)
        stages.append(counts_dict(c));
    py::dict d;
    d["stages"] = stages;
    d["final_shift"] = counts_dict(r.final_shift);
    d["split"] = counts_dict(r.split);
    d["real_final"] = counts_dict(r.real_final);
    d["shifts"] = r.shifts;
    // The key is present either way, None standing for no exponent. Both arms are wrapped as
    // py::object because the conditional operator needs one common type.
    d["exponent"] = r.exponent ? py::object(py::int_(*r.exponent)) : py::object(py::none());
    d["notes"] = r.notes;
    return d;
}

// The key set depends on pow2: a power-of-two scale has format, shift and upscale, any other has
// divisor, shift and factor. Python code has to test for "format" or "divisor" before reading it.
// An integer part of 1 and a fraction of 15 give the format "1.15".
py::dict scale_dict(const fftdata::output_scale& s)
{
    py::dict d;
    d["gain"] = s.gain;
    if (s.pow2) {
        d["format"] = std::to_string(s.integer) + "." + std::to_string(s.fraction);
        d["shift"] = s.shift;
        d["upscale"] = s.upscale;
    } else {
        d["divisor"] = s.divisor;
        d["shift"] = s.shift;
        d["factor"] = s.factor;
    }
    d["text"] = s.text;
    return d;
}

// The words of a run of d on x; with details also the dict of run_dict.
py::object ran(const fftdata::datapath& d, fftdata::frame&& x, bool details)
{
    fftdata::run_result r;
    {
        // Other Python threads can run during the transform, which works on C++ data only. It also
        // means that two threads can be inside run on the same datapath at once, whether a shared
        // Datapath object or a plan kept by datapath_of, so run has to allow concurrent calls. The
        // inner scope ends the release before words_of makes Python objects.
        py::gil_scoped_release free;
        d.run(std::move(x), &r);
    }
    // Moves the words out of r to spare a copy; the other fields of r stay intact for run_dict
    // below.
    py::object y = words_of(std::move(r.words));
    if (!details)
        return y;
    return py::make_tuple(y, run_dict(r));
}

// Maps both infinities to None, so an infinite ratio of either sign reads the same in Python. A
// NaN is not caught by isinf and stays a float.
py::object number(double x)
{
    return std::isinf(x) ? py::object(py::none()) : py::object(py::float_(x));
}

// A word of the report; of a stream's figures over all (framed) with its
// frame.
py::dict word_dict(const fftdata::word_error& e, bool ideal, bool framed = false)
{
    // The type of "expected" follows the kind of comparison: against the ideal it keeps its
    // fractional value, while between two sets of words it is cast to an integer, so that Python
    // shows 5 and not 5.0.
    py::dict d;
    d["lsb"] = e.lsb;
    if (framed)
        d["frame"] = e.frame;
    d["bin"] = e.bin;
    d["part"] = e.part == 0 ? "real" : "imag";
    if (ideal)
        d["expected"] = e.expected;
    else
        d["expected"] = static_cast<std::int64_t>(e.expected);
    d["actual"] = e.actual;
    return d;
}

// The report as fftcmp --json has it: its keys in its order, infinite
// figures None (JSON's null), the values unrounded; of a stream, its
// frames, those that fail, the first differing word and every frame's
// figures.
py::dict comparison_dict(const fftdata::comparison& c)
{
    // The frame count alone decides the shape of the dict: the stream keys appear only when it is
    // above zero, and the spectral key only when it is zero.
    const bool stream = c.frames > 0;
    py::dict d;
    d["files"] = c.files;
    d["ideal"] = c.ideal;
    d["points"] = c.points;
    if (stream)
        d["frames"] = c.frames;
    d["words"] = c.words;
    // Against the ideal the differ and share keys are left out altogether, not set to None; the
    // per-frame dicts below leave out differ in the same way.
    if (!c.ideal) {
        d["differ"] = c.differ;
        d["share"] = c.share;
    }
    d["max_error"] = word_dict(c.max_error, c.ideal, stream);
    d["rms_error"] = c.rms_error;
    d["snr_db"] = number(c.snr_db);
    d["enob"] = number(c.enob);
    py::list first;
    for (const fftdata::word_error& e : c.first)
        first.append(word_dict(e, c.ideal, stream));
    d["first"] = first;
    // Both keys hold the same list object, so a change that Python code makes through one shows
    // through the other.
    if (c.ideal)
        d["largest"] = first;
    if (stream) {
        d["frames_failed"] = c.frames_failed;
        // A stream without a differing word still has the key, as None, so that it can be read
        // without testing for it.
        if (c.first_difference) {
            py::dict w;
            w["frame"] = c.first_difference->frame;
            w["word"] = c.first_difference->word;
            w["bin"] = c.first_difference->bin;
            w["part"] = c.first_difference->part == 0 ? "real" : "imag";
            d["first_difference"] = w;
        } else {
            d["first_difference"] = py::none();
        }
        py::list frames;
        // The frame number is the index into per_frame and starts at 0. The word dict inside is
        // made without framed, because the entry around it already names its frame.
        for (std::size_t f = 0; f < c.per_frame.size(); ++f) {
            const fftdata::frame_figures& e = c.per_frame[f];
            py::dict one;
            one["frame"] = f;
            if (!c.ideal)
                one["differ"] = e.differ;
            one["max_error"] = word_dict(e.max_error, c.ideal);
            one["rms_error"] = e.rms_error;
            one["snr_db"] = number(e.snr_db);
            one["enob"] = number(e.enob);
            one["verdict"] = e.pass ? "pass" : "fail";
            frames.append(one);
        }
        d["per_frame"] = frames;
    }
    d["hints"] = c.hints;
    // The three cases differ for the caller: a dict when figures were computed, None when a single
    // frame has none, and no "spectral" key at all for a stream.
    if (c.spectral && !stream) {
        const fftdata::spectral_figures& f = *c.spectral;
        // Shared by the expected and the actual side, so that both dicts have the same keys and
        // treat infinite figures alike.
        const auto side = [](const fftdata::spectral_side& x) {
            py::dict e;
            e["sfdr_dbc"] = number(x.sfdr_dbc);
            e["spur_bin"] = x.spur_bin;
            e["thd_dbc"] = number(x.thd_dbc);
            e["sinad_db"] = number(x.sinad_db);
            e["enob"] = number(x.enob);
            e["noise_floor_dbfs"] = number(x.noise_floor_dbfs);
            return e;
        };
        py::dict sp;
        sp["window"] = f.window;
        sp["applied"] = f.applied;
        sp["coherent_gain"] = f.coherent_gain;
        sp["noise_bandwidth"] = f.noise_bandwidth;
        sp["tone_bin"] = f.tone_bin;
        sp["mirror_bin"] = f.mirror_bin;
        sp["harmonics"] = f.harmonics;
        sp["expected"] = side(f.expected);
        sp["actual"] = side(f.actual);
        d["spectral"] = sp;
    } else if (!stream) {
        d["spectral"] = py::none();
    }
    d["verdict"] = c.pass ? "pass" : "fail";
    return d;
}

// The comparison's keywords, fftcmp's options (compare()'s docstring);
// error on any other.
fftdata::compare_options compare_keywords(const py::kwargs& kw, std::size_t count,
                                          py::object* ideal)
{
    // Fields not named among the keywords keep the defaults of compare_options; None passed for
    // tolerance or min_snr leaves that optional empty.
    fftdata::compare_options o;
    // Held aside until the loop ends, because the check needs points as well and the keywords come
    // in whatever order the caller wrote them.
    std::optional<std::size_t> frames;
    // Unlike a signature with named arguments, **kwargs accepts any name, so the last branch
    // raises the TypeError that Python itself would raise for an unknown keyword. An exponent
    // given as a single int becomes a list of one, the form in which a list of exponents arrives.
    for (const auto& [key, value] : kw) {
        const std::string k = py::str(key);
        if (k == "ideal")
            *ideal = py::reinterpret_borrow<py::object>(value);
        else if (k == "width")
            o.width = value.cast<int>();
        else if (k == "tolerance")
            o.tolerance = value.cast<std::optional<double>>();
        else if (k == "min_snr")
            o.min_snr = value.cast<std::optional<double>>();
        else if (k == "actual_order") {
            // Validated here since the options hold only a flag: without the check a misspelt
            // order would silently count as natural.
            const std::string order = value.cast<std::string>();
            if (order != "natural" && order != "bitrev")
                throw fftdata::error("invalid argument '" + order +
                                     "' for '--actual-order'; valid arguments are 'natural', "
                                     "'bitrev'");
            o.actual_bitrev = order == "bitrev";
        } else if (k == "inverse")
            o.inverse = value.cast<bool>();
        else if (k == "shift")
            o.shift = value.cast<std::string>();
        else if (k == "window")
            o.window = value.cast<std::string>();
        else if (k == "files")
            o.files = value.cast<std::vector<std::string>>();
        else if (k == "real")
            o.real = value.cast<bool>();
        else if (k == "layout")
            o.layout = layout_of(value.cast<std::string>());
        else if (k == "points")
            o.points = value.cast<std::size_t>();
        else if (k == "frames")
            frames = value.cast<std::size_t>();
        else if (k == "exponent")
            o.exponents = py::isinstance<py::int_>(value) ? std::vector<int>{value.cast<int>()}
                                                          : value.cast<std::vector<int>>();
        else
            throw py::type_error("compare() got an unexpected keyword argument '" + k + "'");
    }
    // frames=M: frames of the words' count over M.
    if (frames &&
        (*frames == 0 || count % *frames != 0 || (o.points != 0 && o.points * *frames != count)))
        throw fftdata::error(std::to_string(count) + " words make no " + std::to_string(*frames) +
                             " frames" +
                             (o.points != 0 ? " of " + std::to_string(o.points) + " points" : ""));
    // Turns a number of frames into the points of each: 1024 words with frames=4 give 256 points,
    // while 1000 words with frames=3 were refused above for the remainder of 1. The zero test
    // stands first there because the remainder by zero is undefined.
    if (frames)
        o.points = count / *frames;
    return o;
}

// The comparison of the actual words with the expected ones, or with the
// ideal transform of ideal= (an input), one of them given.
fftdata::comparison compared(const py::object& actual, const py::object& expected,
                             const py::kwargs& kw)
{
    // The actual words are converted first, since their count is what compare_keywords divides
    // into frames.
    fftdata::frame a = frame_of(actual, "actual");
    py::object ideal = py::none();
    // Fills ideal as a side effect when the keyword is present; otherwise it stays None, which the
    // next test relies on.
    const fftdata::compare_options o = compare_keywords(kw, a.size(), &ideal);
    // The two None tests are equal both when neither input is given and when both are, so one
    // comparison refuses the two cases.
    if (expected.is_none() == ideal.is_none())
        throw fftdata::error("give the expected words or the ideal's input (ideal=), one of them");
    // The input is converted while the GIL is still held, and named in its error messages by the
    // argument it came from.
    fftdata::frame x =
        frame_of(ideal.is_none() ? expected : ideal, ideal.is_none() ? "expected" : "ideal");
    // Declared after the Python object ideal, so it is destroyed first: the GIL is taken back
    // before ideal drops its reference, on a throw as well as on return. The is_none tests below
    // only compare pointers and touch no reference count.
    py::gil_scoped_release free;
    return ideal.is_none() ? fftdata::compare(std::move(a), std::move(x), o)
                           : fftdata::compare_ideal(std::move(a), x, o);
}

const char module_doc[] = R"doc(fftdata: test signals, the ideal transform, the bit-exact words of
fixed-point FFT datapaths and their comparison, in the process, for numpy
testbenches: the library that sampgen, fftref and fftcmp stand on.

Words are numpy arrays of int32: a real signal one row of N, a complex
frame two rows, shape (2, N) (the real parts, then the imaginary parts); a
complex array of whole values is taken too.  Every failure raises
fftdata.Error, with the message the programs print after their name.

    >>> import fftdata
    >>> x = fftdata.stimulus(rate=48000, samples=256, tone=[(1000, -3)],
    ...                      exact=True, coherent=True)
    >>> y = fftdata.fixed(x, preset="cmsis-cfft-q15")
    >>> fftdata.compare(y, fftdata.fixed(x, preset="cmsis-cfft-q15"))["verdict"]
    'pass'

A scoreboard in a cocotb testbench (examples/cocotb/scoreboard.py): a
coroutine collects one frame of the core's output, a word a clock where
out_valid is high, read at falling edges, where every register has
settled; the frame is checked against the datapath that describes the
core.  It names no trigger of its own, so that it runs unchanged under
cocotb and, driven by a model of the core, without it.

    import numpy as np
    from cocotb.triggers import FallingEdge

    async def collect_frame(dut, points, edge):
        words = ([], [])
        while len(words[0]) < points:
            await edge()
            if int(dut.out_valid.value):
                words[0].append(dut.out_re.value.signed_integer)
                words[1].append(dut.out_im.value.signed_integer)
        return np.array(words, dtype=np.int32)

    async def check_frames(dut, stimuli, options, points):
        datapath = fftdata.Datapath(options, points)   # the plan made once
        edge = lambda: FallingEdge(dut.clk)
        for f, x in enumerate(stimuli):
            await send_frame(dut, x, edge)               # the driver
            report = fftdata.compare(await collect_frame(dut, points, edge),
                                     datapath.run(x))
            assert report["verdict"] == "pass", (f, report["first"][0])

(examples/cocotb/test_fft256.py runs it on the core of
examples/verilator; python/test_scoreboard.py runs its logic without
cocotb.)doc";

}  // namespace

// The bindings that compute share one pattern: Python arguments are converted to C++ values under
// the GIL, the library call runs in an inner scope with the GIL released, and the result is turned
// into Python objects once that scope has closed. Python objects must not be created, read or
// dropped inside such a scope.
PYBIND11_MODULE(fftdata, m)
{
    m.doc() = module_doc;
    m.attr("__version__") = fftdata::version();
    // Derives Error from ValueError, so Python code that catches ValueError also catches the
    // library's failures, and each message arrives unchanged from the C++ exception.
    py::register_exception<fftdata::error>(m, "Error", PyExc_ValueError);

    // All the arguments are keyword-only; rate and samples have no default, so a call that leaves
    // either out raises TypeError before the body runs.
    m.def(
        "stimulus",
        [](float rate,
           double samples,
           const std::vector<float>& freq,
           const py::list& tone,
           int guard,
           bool exact,
           int width,
           bool coherent,
           bool complex,
           std::optional<float>
               noise,
           std::uint64_t seed,
           std::optional<std::uint32_t>
               impulse,
           std::optional<float>
               dc,
           const std::string& window,
           bool details) -> py::object {
            fftdata::stimulus_options o;
            o.rate = rate;
            o.samples = samples;
            // Plain frequencies go in before the tones, so the order of waves is that of freq
            // followed by that of tone; the false flag sets them apart from tones. Their level and
            // phase stay unset.
            for (const float f : freq)
                o.waves.push_back({f, false, {}, {}});
            for (const py::handle t : tone) {
                fftdata::wave w{0.0f, true, {}, {}};
                // A tone may be a bare number or a sequence; only the sequence form can carry a
                // level and a phase.
                if (py::isinstance<py::tuple>(t) || py::isinstance<py::list>(t)) {
                    // Optional elements let None stand for a value not given: (1000, None, 90)
                    // sets hz to 1000 and degrees to 90 and leaves dbfs unset. The frequency
                    // itself may not be None, which the !v[0] test refuses after the test for an
                    // empty sequence has made v[0] valid to read.
                    const auto v = t.cast<std::vector<std::optional<float>>>();
                    if (v.empty() || v.size() > 3 || !v[0])
                        throw fftdata::error("--tone: a tone is (HZ[, DBFS[, DEG]])");
                    w.hz = *v[0];
                    if (v.size() > 1)
                        w.dbfs = v[1];
                    if (v.size() > 2)
                        w.degrees = v[2];
                } else {
                    w.hz = t.cast<float>();
                }
                o.waves.push_back(w);
            }
            o.guard = guard;
            o.exact = exact;
            o.width = width;
            o.coherent = coherent;
            o.complex = complex;
            o.noise = noise;
            o.seed = seed;
            o.impulse = impulse;
            o.dc = dc;
            o.window = window;
            fftdata::stimulus_result r;
            {
                py::gil_scoped_release free;
                r = fftdata::stimulus(o);
            }
            // The shape follows the complex keyword and not the contents of im. In the real case
            // only re is moved out, and the details below read none of the words, so they remain
            // valid.
            py::object w = complex ? py::object(rows_of(r.words))
                                   : py::object(array_of(std::move(r.words.re)));
            if (!details)
                return w;
            py::dict d;
            d["clamped"] = r.clamped;
            d["frequencies"] = r.frequencies;
            d["cycles"] = r.cycles;
            // The window keys exist only when the result carries the figures, so Python code has
            // to test for them, whereas the keys above are set in each details dict.
            if (r.window_gain)
                d["window_gain"] = *r.window_gain;
            if (r.window_bandwidth)
                d["window_bandwidth"] = *r.window_bandwidth;
            d["notes"] = r.notes;
            return py::make_tuple(w, d);
        },
        py::kw_only(),
        py::arg("rate"),
        py::arg("samples"),
        py::arg("freq") = std::vector<float>{},
        py::arg("tone") = py::list(),
        py::arg("guard") = 0,
        py::arg("exact") = false,
        py::arg("width") = 16,
        py::arg("coherent") = false,
        py::arg("complex") = false,
        py::arg("noise") = py::none(),
        py::arg("seed") = 1,
        py::arg("impulse") = py::none(),
        py::arg("dc") = py::none(),
        py::arg("window") = "none",
        py::arg("details") = false,
        R"doc(The words sampgen writes, from its options as keywords: rate (-r),
samples (-n), freq (a list of -f), tone (a list of --tone: HZ or (HZ, DBFS)
or (HZ, DBFS, DEG), DBFS None for the equal share; after the freq waves),
guard (-g), exact, width, coherent, complex, noise (dBFS), seed, impulse,
dc, window (hann, hamming, blackman-harris, flat-top).  A real signal is
one row of N words, a complex one two rows.  With details=True also a
dict: clamped, frequencies and cycles (coherent), window_gain and
window_bandwidth (a window's), and notes (what sampgen says on standard
error, without "sampgen: ").

    >>> fftdata.stimulus(rate=8000, freq=[1000], samples=8, exact=True).tolist()
    [32767, 23170, 0, -23170, -32768, -23170, 0, 23170])doc");

    m.def(
        "ideal",
        [](const py::object& x,
           bool inverse,
           const std::string& shift,
           int width,
           bool doubles,
           bool real,
           const std::string& layout) -> py::object {
            const fftdata::frame f = frame_of(x, "x");
            // The fields are filled by position, so the order here has to follow the declaration
            // of ideal_options. A layout name that is not known throws at this point, even when
            // real is false.
            const fftdata::ideal_options o = {inverse, shift, width, real, layout_of(layout)};
            if (doubles) {
                fftdata::ideal_values v;
                {
                    py::gil_scoped_release free;
                    v = fftdata::ideal_doubles(f, o);
                }
                // No imaginary parts means a real result, returned as one row of float64. No base
                // object is passed, so pybind11 copies the values and v can go out of scope.
                if (v.im.empty())
                    return py::array_t<double>(static_cast<py::ssize_t>(v.re.size()), v.re.data());
                py::array_t<std::complex<double>> out(static_cast<py::ssize_t>(v.re.size()));
                std::complex<double>* p = out.mutable_data();
                // numpy stores each complex number as adjacent real and imaginary parts, while the
                // library keeps two separate vectors, so the values are interleaved one by one.
                // The loop needs im to be as long as re.
                for (std::size_t k = 0; k < v.re.size(); ++k)
                    p[k] = {v.re[k], v.im[k]};
                return out;
            }
            fftdata::ideal_result r;
            {
                py::gil_scoped_release free;
                r = fftdata::ideal(f, o);
            }
            // words_of picks the shape from the result: one row where im is empty, as for the
            // inverse of a real-input transform, and two rows otherwise.
            return words_of(std::move(r.words));
        },
        py::arg("x"),
        py::kw_only(),
        py::arg("inverse") = false,
        py::arg("shift") = "all",
        py::arg("width") = 16,
        py::arg("doubles") = false,
        py::arg("real") = false,
        py::arg("layout") = "half",
        R"doc(The ideal transform of x, every word correctly rounded (fftref
--model=ideal): shape (2, N) of width bits, divided as shift says (all,
none, a digit a stage, total:S).  doubles=True: the values in double
precision as complex numbers, what fftcmp --ideal compares with.
real=True, a real-input transform (fftref --real): forward, x the N real
words and the result the bins in layout (half: N/2 + 1, full: N, packed:
N/2, the Nyquist bin's real part in bin 0's imaginary one); inverse, x
the bins in that layout and the result the N real words, one row.

    >>> fftdata.ideal([8, 0, 0, 0], real=True).tolist()
    [[2, 2, 2], [0, 0, 0]])doc");

    // The plan is built in the constructor and lives as long as the Python object. Plans made this
    // way don't enter the cache of datapath_of, so they are not dropped when it is cleared.
    py::class_<fftdata::datapath, std::shared_ptr<fftdata::datapath>>(
        m,
        "Datapath",
        R"doc(A fixed-point datapath for frames of points words, its plan made once:
Datapath("--radix=4 --decimation=frequency", 1024) or Datapath("cmsis-cfft-q15", 1024).)doc")
        .def(py::init<const std::string&, std::size_t>(), py::arg("options"), py::arg("points"))
        .def_property_readonly("points", &fftdata::datapath::points)
        .def_property_readonly("input_width", &fftdata::datapath::input_width)
        .def_property_readonly("output_width", &fftdata::datapath::output_width)
        .def_property_readonly("command", &fftdata::datapath::command)
        .def_property_readonly("stages",
                               [](const fftdata::datapath& d) {
                                   // Makes a new list at each access, so editing it in Python has
                                   // no effect on the datapath; code that reads it in a loop does
                                   // better to keep it in a variable.
                                   py::list l;
                                   for (const fftdata::stage_info& s : d.stages()) {
                                       py::dict e;
                                       e["radix"] = s.radix;
                                       e["span"] = s.span;
                                       e["width_in"] = s.width_in;
                                       e["width"] = s.width;
                                       e["twiddle_width"] = s.twiddle_width;
                                       l.append(e);
                                   }
                                   return l;
                               })
        .def(
            "run",
            [](const fftdata::datapath& d, const py::object& x, bool details) -> py::object {
                // The input is converted on each call, and the frame is a temporary handed over to
                // ran(), so the caller's array is never written to.
                return ran(d, frame_of(x, "x"), details);
            },
            py::arg("x"),
            py::kw_only(),
            py::arg("details") = false,
            "The output words of frame x, shape (2, N) (a real-input transform's inverse: "
            "its N real words, one row); with details=True also a dict of the stages' "
            "counts, the shifts, the block exponent and the notes.")
        .def_property_readonly("real", &fftdata::datapath::real)
        .def_property_readonly("layout",
                               [](const fftdata::datapath& d) {
                                   // Indexed by the numeric value of the enumerator, so
                                   // real_layout has to keep half, full and packed as 0, 1 and 2;
                                   // an enumerator added without a name here would read past the
                                   // array.
                                   const char* names[] = {"half", "full", "packed"};
                                   return std::string(names[static_cast<int>(d.layout())]);
                               })
        .def_property_readonly("input_words", &fftdata::datapath::input_words)
        .def_property_readonly("output_words", &fftdata::datapath::output_words)
        .def_property_readonly("scale",
                               [](const fftdata::datapath& d) { return scale_dict(d.scale()); });

    m.def(
        "fixed",
        [](const py::object& x,
           const std::optional<std::string>& preset,
           const std::optional<std::string>& options,
           bool details) -> py::object {
            fftdata::frame f = frame_of(x, "x");
            const std::string text = options_of(preset, options);
            // Declared outside the scope because the plan outlives the release of the GIL. This
            // reference also keeps it alive through the run if another thread clears the cache
            // meanwhile.
            std::shared_ptr<const fftdata::datapath> dp;
            {
                py::gil_scoped_release free;
                // The points are worked out from the option text together with the frame's size,
                // since the number of words is not always N: the bins of a real transform in half
                // layout number N/2 + 1. Waiting for the cache's mutex with the GIL released keeps
                // other Python threads running while a plan is built.
                dp = datapath_of(text, fftdata::datapath_points(text, f.size()));
            }
            return ran(*dp, std::move(f), details);
        },
        py::arg("x"),
        py::kw_only(),
        py::arg("preset") = py::none(),
        py::arg("options") = py::none(),
        py::arg("details") = false,
        R"doc(The words of a fixed-point datapath for frame x (fftref
--model=fixed), shape (2, N): preset="kissfft-int16", options="--radix=4
--round=even" (fftref's generic options; with a preset they change it), or
neither for the textbook datapath.  The plan of each option text and N is
made once and kept.  A real-input transform (a real preset, or
options="--real ..."): x the N real words, the bins of its layout out;
its inverse, the bins in, the N real words out, one row.  details=True: also a dict of the stages' counts
(outputs, inner, adders), the shifts and block exponent (where the scaling
depends on the data), and the notes fftref prints.)doc");

    m.def(
        "compare",
        [](const py::object& actual, const py::object& expected, const py::kwargs& kw) {
            return comparison_dict(compared(actual, expected, kw));
        },
        py::arg("actual"),
        py::arg("expected") = py::none(),
        R"doc(compare(actual, expected=None, *, ideal=None, width=16, tolerance=None,
min_snr=None, actual_order="natural", inverse=False, shift="all",
window="none", files=[], real=False, layout="half", frames=None,
points=None, exponent=None)

fftcmp's report of the actual words against the expected ones, or
(ideal=INPUT) against the ideal transform of the input: a dict with the
keys of fftcmp --json (files, ideal, points, words, differ, share,
max_error, rms_error, snr_db, enob, first, largest, hints, spectral,
verdict), the figures unrounded, None where infinite; window= the input's
window of a tone, for the spectral figures.  real=True with ideal=: a
real-input transform (fftcmp --real), its bins in layout.  A stream
(frames=M or points=N, fftcmp --frames and --points): the words frames
of N back to back, compared frame by frame, the dict also with frames,
frames_failed, first_difference and per_frame (each word listed with its
frame).  exponent=E (or one a frame): against the ideal / 2^E.  Note the
order: actual first.)doc");

    m.def(
        "report",
        [](const py::object& actual, const py::object& expected, py::kwargs kw) {
            bool json = false;
            if (kw.contains("json")) {
                // The json keyword belongs to report() alone. It has to leave the dict before
                // compared() sees it, because compare_keywords raises TypeError on names it
                // doesn't know.
                json = kw["json"].cast<bool>();
                PyDict_DelItemString(kw.ptr(), "json");
            }
            const fftdata::comparison c = compared(actual, expected, kw);
            // The local flag json hides nothing here only because the function is called by its
            // qualified name.
            return json ? fftdata::json(c) : fftdata::text(c);
        },
        py::arg("actual"),
        py::arg("expected") = py::none(),
        "report(actual, expected=None, *, json=False, ...): the same comparison as fftcmp "
        "prints it (compare()'s keywords): its report's lines, or with json=True its --json "
        "line.");

    m.def(
        "fit",
        [](const py::object& x,
           const py::object& actual,
           int input_width,
           int width,
           bool inverse) {
            fftdata::fit_options o;
            o.input_width = input_width;
            o.width = width;
            o.inverse = inverse;
            // Both inputs are converted before the GIL is released, and each under its own name,
            // so that an error says which of them was refused.
            const fftdata::frame in = frame_of(x, "x");
            const fftdata::frame a = frame_of(actual, "actual");
            fftdata::fit_report r;
            {
                py::gil_scoped_release free;
                r = fftdata::fit(in, a, o);
            }
            py::list nearest;
            // Keeps the order in which the library returns the matches, so the first entry of the
            // list is the library's first.
            for (const fftdata::fit_match& n : r.nearest) {
                py::dict e;
                e["differ"] = n.differ;
                e["command"] = n.command;
                nearest.append(e);
            }
            py::dict d;
            d["files"] = r.files;
            d["points"] = r.points;
            d["words"] = r.words;
            d["tried"] = r.tried;
            d["nearest"] = nearest;
            d["verdict"] = r.match ? "match" : "no match";
            return d;
        },
        py::arg("x"),
        py::arg("actual"),
        py::kw_only(),
        py::arg("input_width") = 16,
        py::arg("width") = 16,
        py::arg("inverse") = false,
        R"doc(Which datapath made the actual words from input x (fftcmp --fit): a
dict with the keys of its --json (points, words, tried, nearest: a list of
{differ, command}, the fftref command lines, fewest differing first;
verdict "match" or "no match").)doc");

    m.def(
        "read_words",
        [](const std::string& path, const std::string& format, int width, bool packed) {
            fftdata::word_format f;
            f.kind = format_of(format);
            f.width = width;
            f.packed = packed;
            // Declared outside the scope so that the words survive it; array_of creates Python
            // objects and therefore has to wait until the GIL is held again.
            std::vector<std::int32_t> w;
            {
                py::gil_scoped_release free;
                w = fftdata::read_words(path, f);
            }
            return array_of(std::move(w));
        },
        py::arg("path"),
        py::kw_only(),
        py::arg("format") = "hex",
        py::arg("width") = 16,
        py::arg("packed") = false,
        R"doc(The words of a hex, bin or dec file ("-": standard input), as fftref
reads them, sign-extended from width bits: one row (packed: the pairs'
parts in turn, re, im, ...).)doc");

    m.def(
        "write_words",
        [](const std::string& path,
           const py::object& w,
           const std::string& format,
           int width,
           const std::string& eol,
           bool packed,
           const std::string& command) {
            fftdata::word_format f;
            f.kind = format_of(format);
            f.width = width;
            f.crlf = crlf_of(eol);
            f.packed = packed;
            const py::array a = py::array::ensure(w);
            // The null test comes first, as dtype can't be asked of an array that failed to
            // convert. Complex and floating-point arrays are refused, unlike in frame_of, which
            // takes complex values.
            if (!a || (a.dtype().kind() != 'i' && a.dtype().kind() != 'u'))
                throw fftdata::error("words are integers");
            const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> wide(a);
            // Sized by the total number of elements, so an array of any shape is flattened in C
            // order: for two rows, the whole first row and then the second.
            std::vector<std::int32_t> v(static_cast<std::size_t>(wide.size()));
            for (std::size_t k = 0; k < v.size(); ++k) {
                const std::int64_t x = wide.data()[k];
                // Checked before the cast, as narrowing would otherwise wrap: 2147483648 would be
                // written as -2147483648.
                if (x < INT32_MIN || x > INT32_MAX)
                    throw fftdata::error("value " + std::to_string(x) +
                                         " is not a word of 32 bits");
                v[k] = static_cast<std::int32_t>(x);
            }
            // Packed: two rows (2, N) written as N pairs.
            if (packed && a.ndim() == 2 && a.shape(0) == 2) {
                // The rows [1, 2, 3] and [4, 5, 6] lie in v as 1 2 3 4 5 6 and leave here as 1 4 2
                // 5 3 6. A packed array of one row skips this step and is written in the order
                // given, so it must already hold its pairs in turn, as read_words returns them.
                const std::size_t n = v.size() / 2;
                std::vector<std::int32_t> pairs(v.size());
                for (std::size_t k = 0; k < n; ++k) {
                    pairs[2 * k] = v[k];
                    pairs[2 * k + 1] = v[n + k];
                }
                v.swap(pairs);
            }
            // Stays released until the function returns. Being declared after the arrays, this
            // guard is destroyed before them, so the GIL is back when they drop their references,
            // also when the write throws.
            py::gil_scoped_release free;
            fftdata::write_words(path, v, f, {command, ""});
        },
        py::arg("path"),
        py::arg("words"),
        py::kw_only(),
        py::arg("format") = "hex",
        py::arg("width") = 16,
        py::arg("eol") = "crlf",
        py::arg("packed") = false,
        py::arg("command") = "",
        R"doc(Writes the words to path in any format (hex, bin, dec, coe, mif, c,
vhdl), the file replaced whole once written; packed, two rows (2, N) as N
pairs {re, im}.  The path is taken as given (no extension added).)doc");

    m.def("preset_names", &fftdata::preset_names, "fftref's presets, in its order.");
    m.def(
        "extension",
        [](const std::string& format) { return fftdata::extension(format_of(format)); },
        py::arg("format"),
        "The extension of a file of that format: .dat, .coe, .mif, .h or .vhd.");
}
