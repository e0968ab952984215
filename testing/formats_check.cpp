/*
 * Runs a program once per output format and checks that outside tools read the same words from
 * each. The decimal run comes first and supplies the expected lists; formats read file by file
 * follow from a table, then C and VHDL, whose files are loaded together.
 */
#include "formats_check.h"

void formats_test::run_format(const std::vector<std::string>& opts, const char* fmt,
                              const std::vector<std::string>& extra)
{
    std::vector<std::string> a = opts;
    a.push_back(std::string("--format=") + fmt);
    a.insert(a.end(), extra.begin(), extra.end());
    run("", a);
    // A fatal assertion returns from this function only, so every_format carries on with its
    // comparisons after a failed run.
    ASSERT_EQ(status, 0) << fmt << ": " << err;
}

std::vector<values> formats_test::every_format(const std::vector<std::string>& opts,
                                               const std::vector<std::string>& stems, int width,
                                               const std::string& label)
{
    run_format(opts, "dec");
    std::vector<values> want;
    want.reserve(stems.size());
    // The values are taken now because the hex and bin runs below use the same STEM.dat names.
    for (const std::string& s : stems)
        want.push_back(dec_values(file(s + ".dat")));
    std::string error;
    // The formats of one word a line, each file alone.
    struct one_file {
        const char* fmt;
        const char* ext;
        std::vector<std::string> extra;
        values (*read)(formats_test& t, const std::string& name, int width, std::size_t count,
                       std::string* error);
    };
    const one_file single[] = {
        {"hex",
         ".dat",
         {"--eol=lf"},
         [](formats_test& t, const std::string& name, int w, std::size_t n, std::string* e) {
             return readmem_values(t.dir, name, false, w, n, e);
         }},
        {"bin",
         ".dat",
         {"--eol=lf"},
         [](formats_test& t, const std::string& name, int w, std::size_t n, std::string* e) {
             return readmem_values(t.dir, name, true, w, n, e);
         }},
        {"coe",
         ".coe",
         {},
         [](formats_test& t, const std::string& name, int w, std::size_t, std::string* e) {
             values patterns;
             // A grammar failure gives an empty list, which then differs from the expected words
             // and reports the reason.
             return coe_words(t.file(name), w, &patterns, e) ? signed_of(patterns, w) : values{};
         }},
        {"mif",
         ".mif",
         {},
         [](formats_test& t, const std::string& name, int w, std::size_t, std::string* e) {
             return from_bytes(mif_bytes(t.dir, name, e), w);
         }},
    };
    for (const one_file& f : single) {
        run_format(opts, f.fmt, f.extra);
        // Files are read straight after their own run, before the next format can replace them.
        // The expected word count sizes the Verilog memory; the coe and mif readers ignore it.
        for (std::size_t i = 0; i < stems.size(); ++i)
            EXPECT_EQ(f.read(*this, stems[i] + f.ext, width, want[i].size(), &error), want[i])
                << label << ", " << f.fmt << ": " << error;
    }
    // C headers and VHDL packages, all files of the run together.
    run_format(opts, "c");
    EXPECT_EQ(c_values(dir, stems, &error), want) << label << ", c: " << error;
    run_format(opts, "vhdl");
    EXPECT_EQ(vhdl_values(dir, stems, &error), want) << label << ", vhdl: " << error;
    return want;
}
