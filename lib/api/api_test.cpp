// The public API where the programs do not reach it: its errors (the
// messages, the sink let go), frames run again and again and from several
// threads with one plan, and the results it returns besides the words.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fftdata/fftdata.h"
#include "files/report.h"

namespace {

// Gives n complex samples of one 3000 Hz wave at 48000 Hz, so a period is 16 samples and an n that
// is a multiple of 16 holds whole periods: 64 points hold 4. Each word is then scaled by amplitude
// / 32767, truncating toward zero. A negative amplitude inverts the wave, and 0 gives a frame of
// zeros.
fftdata::frame tone(std::size_t n, std::int32_t amplitude)
{
    fftdata::stimulus_options s;
    s.rate = 48000.0f;
    s.samples = static_cast<double>(n);
    s.exact = true;
    s.complex = true;
    s.waves = {{3000.0f, true, 0.0f, {}}};
    fftdata::frame x = fftdata::stimulus(s).words;
    for (std::int32_t& v : x.re)
        v = static_cast<std::int32_t>(static_cast<std::int64_t>(v) * amplitude / 32767);
    for (std::int32_t& v : x.im)
        v = static_cast<std::int32_t>(static_cast<std::int64_t>(v) * amplitude / 32767);
    return x;
}

// Takes a plain function pointer, so the calls in the table must be lambdas without captures. Only
// fftdata::error is turned into text; an exception of another type leaves this function and fails
// the test.
std::string message_of(void (*f)())
{
    try {
        f();
    } catch (const fftdata::error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ApiTest, ErrorsCarryTheProgramsMessagesAndLetTheSinkGo)
{
    struct row {
        void (*call)();
        const char* message;
    };
    const row rows[] = {
        {[] { fftdata::datapath("--radix=8", 64); },
         "invalid argument '8' for '--radix'; valid arguments are '2', '4'"},
        {[] { fftdata::datapath("--output-shift=1,2 --twiddles=computed", 64); },
         "--output-shift=1,2: 2 values for 6 stages"},
        {[] { fftdata::datapath("--twiddles=computed '--round=even", 64); },
         "a quote (') is not closed"},
        {[] { fftdata::datapath("cmsis-cfft-q15", 48); },
         "arm_cfft_q15 (cmsis-cfft-q15) has tables for a power of two from 16 to 4096 points, "
         "not 48"},
        {[] {
             // A full-scale tone with no shift between stages, so the sums of the first stage
             // already leave 16 bits.
             fftdata::datapath("--twiddles=computed --shift=none --overflow=error", 16)
                 .run(tone(16, 32767));
         },
         "stage 1: 10 values overflow 16 bits (--overflow=error)"},
        {[] {
             // The word 40000 does not fit 16 bits either, but the message expected is the one
             // about the frame's length.
             fftdata::datapath("--twiddles=computed", 16).run({{40000}, {}});
         },
         "a frame of 1 points, not the 16 of the datapath"},
        {[] { fftdata::read_words("/nonexistent/x.dat"); },
         "/nonexistent/x.dat: No such file or directory"},
        {[] { fftdata::stimulus({}); }, "option '--freq' is required, once per wave"},
    };
    for (const row& r : rows)
        EXPECT_EQ(message_of(r.call), r.message);
    // A program's message, after the API's: printed as ever.
    testing::internal::CaptureStderr();
    // Has to come after the failing calls above: each must have put the previous sink back while
    // its error unwound, or this text would not reach stderr.
    report("after the API");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(program) + ": after the API\n");
}

TEST(ApiTest, OnePlanRunsFrameAfterFrameAndFromThreadsAlike)
{
    const fftdata::datapath dp("--preset=cmsis-cfft-q15", 1024);
    const fftdata::frame x = tone(1024, 30000);
    const fftdata::run_result once = dp.run(x);
    fftdata::run_result again;
    for (int i = 0; i < 3; ++i) {
        // A different frame goes through the same plan and the same result object first, so
        // anything left over in either would show in the comparison below. The first pass uses
        // amplitude 0, a frame of zeros.
        dp.run(tone(1024, 100 * i), &again);
        dp.run(x, &again);
        EXPECT_EQ(again.words.re, once.words.re);
        EXPECT_EQ(again.words.im, once.words.im);
    }
    std::vector<fftdata::run_result> runs(4);
    std::vector<std::thread> threads;
    threads.reserve(runs.size());
    // The vector already has its four elements, so each thread writes to a result of its own that
    // does not move. The capture refers to that element, not to something that ends with the loop
    // pass.
    for (fftdata::run_result& r : runs)
        threads.emplace_back([&] { dp.run(x, &r); });
    // All threads are joined before any result is read.
    for (std::thread& t : threads)
        t.join();
    for (const fftdata::run_result& r : runs)
        EXPECT_EQ(r.words.re, once.words.re);
    // 4^5 = 1024: five stages of radix 4.
    EXPECT_EQ(dp.stages().size(), 5U);
}

TEST(ApiTest, NotesCountWhatTheRulesDid)
{
    const fftdata::datapath dp("--twiddles=computed --shift=none --overflow=wrap", 64);
    const fftdata::run_result r = dp.run(tone(64, 32767));
    // 64 = 2^6, so six stages. The notes expected are rebuilt from these counts: a stage with no
    // wrapped outputs gives no note, and index 0 is told as "stage 1".
    ASSERT_EQ(r.stages.size(), 6U);
    std::vector<std::string> notes;
    for (std::size_t s = 0; s < r.stages.size(); ++s)
        if (r.stages[s].outputs > 0)
            notes.push_back("stage " + std::to_string(s + 1) + ": " +
                            std::to_string(r.stages[s].outputs) + " values wrapped");
    // Without this, two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(notes.empty());
    EXPECT_EQ(r.notes, notes);
    // No shift: every stage's 0, the block exponent 0.
    EXPECT_EQ(r.shifts, std::vector<int>(6, 0));
    EXPECT_EQ(r.exponent, 0);
    EXPECT_EQ(r.exponents, std::vector<int>{0});
    fftdata::datapath_options o;
    o.preset = "kissfft-int16";
    o.inverse = true;
    o.round = "even";
    o.output_shift = "[1],2";
    // The order of the text is not the order of assignment: round was set before output_shift but
    // follows it. The option with brackets is quoted whole, so that it can be read back as one
    // argument, as the next check does.
    EXPECT_EQ(o.text(), "--preset=kissfft-int16 --inverse '--output-shift=[1],2' --round=even");
    EXPECT_EQ(fftdata::datapath(o, 64).command(), fftdata::datapath(o.text(), 64).command());
}

TEST(ApiTest, AStreamOfStimuliIsItsSeedsFrameByFrameAndItsLinesAnyJobs)
{
    fftdata::stimulus_options o;
    o.rate = 48000.0f;
    o.samples = 5000;  // two blocks and a part
    o.exact = true;
    o.complex = true;
    o.noise = -40.0f;
    o.seed = 7;
    o.window = "hann";
    o.waves = {{1000.0f, true, -6.0f, {}}};
    fftdata::stimulus_stream s(o, 3);
    ASSERT_TRUE(s.complex());
    ASSERT_TRUE(s.about().window_gain);
    for (std::uint64_t f = 0; f < 3; ++f) {
        fftdata::stimulus_options one = o;
        // The frames of the stream take consecutive seeds, here 7, 8 and 9.
        one.seed = o.seed + f;
        const fftdata::frame x = s.next();
        const fftdata::frame want = fftdata::stimulus(one).words;
        EXPECT_EQ(x.re, want.re) << f;
        EXPECT_EQ(x.im, want.im) << f;
    }
    // The stream was made for three frames, so a fourth is an error.
    EXPECT_THROW(s.next(), fftdata::error);
    // The lines of the whole stream, the same on one thread and on three.
    std::string text[2][2];
    for (const int jobs : {1, 3}) {
        // A fresh stream for each run, since reading a stream uses up its frames.
        fftdata::stimulus_stream t(o, 3);
        std::size_t words = 0;
        ASSERT_TRUE(t.lines({fftdata::format::dec, 16, false, false},
                            jobs,
                            [&](int part, const char* p, std::size_t bytes, std::size_t n) {
                                // Appended without a lock: the test relies on the callback being
                                // called one piece at a time and in stream order, whatever the
                                // number of jobs.
                                text[jobs == 3][part].append(p, bytes);
                                // Counted for the real part alone, so the total is samples and not
                                // values: 3 * 5000 = 15000.
                                words += part == 0 ? n : 0;
                                return true;
                            }));
        EXPECT_EQ(words, 3 * 5000U);
    }
    EXPECT_EQ(text[0][0], text[1][0]);
    EXPECT_EQ(text[0][1], text[1][1]);
    o.window = "triangle";
    EXPECT_THROW(fftdata::stimulus(o), fftdata::error);
}

TEST(ApiTest, RealTransformsRunInFramesAndTellTheirScale)
{
    // CMSIS-DSP's table: at 256 points, input 1.15, output 9.7.
    const fftdata::output_scale q15 = fftdata::scale_of("cmsis-rfft-q15", 256);
    // From 15 fractional bits to 7 is a loss of 8, hence the 2^8.
    EXPECT_EQ(q15.text, "output 9.7 (input 1.15): the transform / 2^8, 8 bits to upscale");
    EXPECT_EQ(q15.shift, 8);
    // Made without the twiddle files the datapath itself would read: 5
    // stages of 32 points, a shift each, and the split's (a + b) / 2.
    EXPECT_EQ(fftdata::scale_of("--real", 64).shift, 5);
    EXPECT_EQ(fftdata::ideal_scale({.shift = "none"}, 64).shift, 0);

    // The inverse of KISS FFT's: N/2 + 1 bins in, N real words out, each
    // frame of a stream as alone.
    const fftdata::datapath inv("--preset=kissfft-real-int16 --inverse", 128);
    ASSERT_TRUE(inv.real());
    EXPECT_EQ(inv.layout(), fftdata::real_layout::half);
    EXPECT_EQ(inv.input_words(), 65U);
    EXPECT_EQ(inv.output_words(), 128U);
    // The way back from input words to points: 65 = 128 / 2 + 1 bins give 128.
    EXPECT_EQ(fftdata::datapath_points("--preset=kissfft-real-int16 --inverse", 65), 128U);
    std::vector<fftdata::frame> frames;
    // Three different amplitudes, one of them negative, so that frames swapped or mixed in the
    // joined run would be noticed.
    for (const std::int32_t a : {32767, 1000, -20000}) {
        fftdata::frame x = tone(128, a);
        // The tone is complex; dropping its imaginary part leaves the real words that a real
        // transform reads. Its ideal bins then serve as input to the inverse.
        x.im.clear();
        fftdata::ideal_options o;
        o.real = true;
        frames.push_back(fftdata::ideal(x, o).words);
    }
    const fftdata::run_result all = inv.run_frames(fftdata::join_frames(frames));
    EXPECT_TRUE(all.words.im.empty());
    // Asserted because the loop below reads 128 words from offset 128 * f, up to 256 + 128 = 384.
    ASSERT_EQ(all.words.re.size(), 3 * 128U);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const fftdata::run_result one = inv.run(frames[f]);
        EXPECT_TRUE(std::equal(one.words.re.begin(),
                               one.words.re.end(),
                               all.words.re.begin() + static_cast<std::ptrdiff_t>(128 * f)));
    }
    // A frame of other words, and the stages' observer, refused.
    EXPECT_THROW(inv.run(fftdata::frame{std::vector<std::int32_t>(64), {}}), fftdata::error);
    fftdata::run_result r;
    // The same frame ran without an observer in the loop above, so it is the observer that is
    // refused here.
    EXPECT_THROW(inv.run(frames[0], &r, [](int, int, const auto&, const auto&) { return true; }),
                 fftdata::error);
}

}  // namespace
