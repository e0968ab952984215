// For the formats tests of the programs that write data files: one run in
// every format, each file loaded by the tool that reads it (gcc, GHDL,
// srec_cat, Icarus Verilog, the COE grammar), which must see the words of
// the decimal files of the same run.
#ifndef FFTDATA_FORMATS_CHECK_H
#define FFTDATA_FORMATS_CHECK_H

#include <string>
#include <vector>

#include "consumers.h"
#include "run_program.h"

// In a test: the tools that the formats are loaded in, each skipping the
// test, or failing it under FFTDATA_REQUIRE_CONSUMERS, where it is missing.
#define NEED_CONSUMERS()                                                                           \
    do {                                                                                           \
        for (const char* tool : {"gcc", "g++", "ghdl", "srec_cat", "iverilog", "vvp"})             \
            NEED_TOOL(tool);                                                                       \
    } while (0)

using args = std::vector<std::string>;

class formats_test : public program_test {
protected:
    using program_test::program_test;

    // Runs opts with --format=FMT and extra; the run must succeed.
    void run_format(const std::vector<std::string>& opts, const char* fmt,
                    const std::vector<std::string>& extra = {});

    // Runs opts in every format; stems are the names of the files it writes
    // (without extension), width the bits of their words, label what a
    // failure names.  Every consumer must see the words of the dec files,
    // which are returned, one list a stem.
    std::vector<values> every_format(const std::vector<std::string>& opts,
                                     const std::vector<std::string>& stems, int width,
                                     const std::string& label);
};

#endif
