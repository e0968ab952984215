// For the tests: the files of a run loaded by the real tools that read
// them (gcc and g++, GHDL, srec_cat, Icarus Verilog), not by this
// project's own reader, and the values those tools see.
#ifndef FFTDATA_CONSUMERS_H
#define FFTDATA_CONSUMERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using values = std::vector<std::int64_t>;

// Whether the tool is on the PATH.
bool have_tool(const char* tool);

// In a test: skips it where the tool is not installed, or fails it where
// FFTDATA_REQUIRE_CONSUMERS is set (as CI sets it).
#define NEED_TOOL(tool)                                                                            \
    do {                                                                                           \
        if (!have_tool(tool)) {                                                                    \
            if (std::getenv("FFTDATA_REQUIRE_CONSUMERS") != nullptr)                               \
                FAIL() << (tool) << " is not installed";                                           \
            GTEST_SKIP() << (tool) << " is not installed";                                         \
        }                                                                                          \
    } while (0)

// Runs the shell command in dir; its standard output and error, and its
// status in *status.
std::string shell(const std::string& command, const std::filesystem::path& dir, int* status);

// The arrays of the C headers STEM.h in dir, compiled together into one
// program by gcc (C99, warnings as errors) and by g++ (C++17), which print
// them: one list of values per stem, the same from both, or an empty list
// and *error.
std::vector<values> c_values(const std::filesystem::path& dir,
                             const std::vector<std::string>& stems, std::string* error);

// The constants of the VHDL packages STEM.vhd, analysed by GHDL (VHDL-2008)
// with a testbench that prints their bits, as signed integers (up to 64
// bits).
std::vector<values> vhdl_values(const std::filesystem::path& dir,
                                const std::vector<std::string>& stems, std::string* error);

// The bytes srec_cat makes of a MIF file: each word little-endian in
// ceil(width / 8) bytes.
std::vector<std::uint8_t> mif_bytes(const std::filesystem::path& dir, const std::string& file,
                                    std::string* error);

// The memory that Icarus Verilog's $readmemh (or $readmemb, binary) fills
// from a file of count words of width bits, as signed integers.
values readmem_values(const std::filesystem::path& dir, const std::string& file, bool binary,
                      int width, std::size_t count, std::string* error);

// Whether text follows Xilinx's COE grammar: comment lines of ';', the
// radix line (16), the vector keyword, then the words, ceil(width / 4) hex
// digits each, separated by commas and ended by a semicolon; the words'
// patterns in *words.
bool coe_words(const std::string& text, int width, values* words, std::string* why);

// The signed values of width-bit patterns (up to 64 bits).
values signed_of(const values& patterns, int width);

// The signed values of bytes as mif_bytes gives them: each word
// little-endian in ceil(width / 8) bytes.
values from_bytes(const std::vector<std::uint8_t>& bytes, int width);

// The signed values of a file of decimal lines.
values dec_values(const std::string& text);

#endif
