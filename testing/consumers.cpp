/*
 * Reads generated data files back as numbers, mostly by running real tools on them: gcc, g++,
 * ghdl, srec_cat and iverilog. The C, VHDL and Verilog readers write a small program into the
 * directory of the files, run it through shell, which captures its output, and parse the values it
 * prints. COE and decimal text are parsed here directly, and signed_of turns raw bit patterns into
 * signed values. The tool readers return an empty result and set *error when a command fails.
 * Their scratch files have fixed names, so two calls must not work in one directory at the same
 * time.
 */
#include "consumers.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "words/format.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so callers look at the command's status
// first.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the file is complete before a
// command reads it.
void spill(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// The lines "INDEX VALUE" that the test programs print, per stem in order.
std::vector<values> split_lists(const std::string& out, std::size_t stems)
{
    std::vector<values> lists(stems);
    std::istringstream in(out);
    std::size_t which = 0;
    long long v = 0;
    // Stops at the first token that is not a number, so text after the values, or in their place,
    // shortens the lists instead of raising an error.
    while (in >> which >> v)
        if (which < stems)
            lists[which].push_back(v);
    return lists;
}

}  // namespace

bool have_tool(const char* tool)
{
    int status = 0;
    shell(std::string("command -v ") + tool, ".", &status);
    return status == 0;
}

// Standard error is merged into the returned text, which lets callers use it as their error
// message. The output file is opened after the cd, so dir has to be absolute or "." for both sides
// to mean the same file.
std::string shell(const std::string& command, const fs::path& dir, int* status)
{
    const fs::path out = dir / ".shell-output";
    // The braces make the redirection cover a whole chain of commands joined by &&, not just the
    // last. The quotes allow spaces in the paths, but not a single quote.
    const std::string line =
        "cd '" + dir.string() + "' && { " + command + " ; } >'" + out.string() + "' 2>&1";
    const int rc = std::system(line.c_str());
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::string text = slurp(out);
    fs::remove(out);
    return text;
}

// Each header STEM.h has to define an array named after the stem and a macro of its length, the
// stem in capitals with _LEN. One source is built as C99 and as C++17 with warnings as errors, so
// a header that merely warns fails too.
std::vector<values> c_values(const fs::path& dir, const std::vector<std::string>& stems,
                             std::string* error)
{
    std::string main = "#include <stdio.h>\n";
    for (const std::string& s : stems)
        main += "#include \"" + s + ".h\"\n";
    main += "int main(void)\n{\n    unsigned long i;\n";
    for (std::size_t k = 0; k < stems.size(); ++k) {
        std::string upper;
        for (const char c : stems[k])
            upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        main += "    for (i = 0; i < " + upper + "_LEN; ++i)\n        printf(\"" +
                std::to_string(k) + " %ld\\n\", (long)" + stems[k] + "[i]);\n";
    }
    main += "    return 0;\n}\n";
    spill(dir / "consumer.c", main);
    spill(dir / "consumer.cpp", main);
    int status = 0;
    const std::string c = shell("gcc -std=c99 -Wall -Wextra -Werror -pedantic -o consumer_c "
                                "consumer.c && ./consumer_c",
                                dir,
                                &status);
    if (status != 0) {
        *error = "gcc: " + c;
        return {};
    }
    const std::string cpp =
        shell("g++ -std=c++17 -Wall -Wextra -Werror -o consumer_cpp consumer.cpp && ./consumer_cpp",
              dir,
              &status);
    // Both languages must print the same text; only then is the C output parsed.
    if (status != 0 || cpp != c) {
        *error = "g++: " + cpp;
        return {};
    }
    return split_lists(c, stems.size());
}

std::vector<values> vhdl_values(const fs::path& dir, const std::vector<std::string>& stems,
                                std::string* error)
{
    std::string tb = "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n"
                     "use std.textio.all;\n\nentity consumer is\nend entity consumer;\n\n"
                     "architecture run of consumer is\nbegin\n  process\n    variable l : line;\n"
                     "  begin\n";
    for (std::size_t k = 0; k < stems.size(); ++k) {
        // Named through its package: std.textio has a file "input" too.
        const std::string c = "work." + stems[k] + "_pkg." + stems[k];
        // Its bits, which no VHDL integer holds beyond 32 of them.
        tb += "    for i in " + c + "'range loop\n      write(l, string'(\"" + std::to_string(k) +
              " \"));\n      write(l, to_string(" + c +
              "(i)));\n      writeline(output, l);\n    end loop;\n";
    }
    // Without this wait the process would start again from the top and print without end.
    tb += "    wait;\n  end process;\nend architecture run;\n";
    spill(dir / "consumer.vhd", tb);
    // The packages are analysed before the consumer that names them, as ghdl requires; the first
    // failure ends the chain.
    std::string cmd;
    for (const std::string& s : stems)
        cmd += "ghdl -a --std=08 " + s + ".vhd && ";
    cmd +=
        "ghdl -a --std=08 consumer.vhd && ghdl -e --std=08 consumer && ghdl -r --std=08 consumer";
    int status = 0;
    const std::string out = shell(cmd, dir, &status);
    if (status != 0) {
        *error = "ghdl: " + out;
        return {};
    }
    std::vector<values> lists(stems.size());
    std::istringstream in(out);
    std::size_t which = 0;
    std::string bits;
    while (in >> which >> bits) {
        // At most 64 bits fit stoull and keep the shift in signed_of from going negative. The
        // string's length is the word width: "1101" is 13, and as 4 bits -3.
        if (which < stems.size() && !bits.empty() && bits.size() <= 64)
            lists[which].push_back(
                signed_of({static_cast<std::int64_t>(std::stoull(bits, nullptr, 2))},
                          static_cast<int>(bits.size()))[0]);
    }
    return lists;
}

std::vector<std::uint8_t> mif_bytes(const fs::path& dir, const std::string& file,
                                    std::string* error)
{
    int status = 0;
    const std::string out =
        shell("srec_cat '" + file + "' -Memory_Initialization_File -o consumer.bin -binary",
              dir,
              &status);
    // Checked before reading, since consumer.bin may be left from an earlier call.
    if (status != 0) {
        *error = "srec_cat: " + out;
        return {};
    }
    const std::string bytes = slurp(dir / "consumer.bin");
    return {bytes.begin(), bytes.end()};
}

// count must be at least 1, because the last index is count - 1 in an unsigned type. Each value is
// printed after a "0 ", so that split_lists takes it as the first list.
values readmem_values(const fs::path& dir, const std::string& file, bool binary, int width,
                      std::size_t count, std::string* error)
{
    const std::string w = std::to_string(width - 1);
    const std::string n = std::to_string(count - 1);
    spill(
        dir / "consumer.v",
        "module consumer;\n  reg [" + w + ":0] mem [0:" + n +
            "];\n  integer i;\n  initial begin\n    $readmem" + (binary ? "b" : "h") + "(\"" +
            file + "\", mem);\n    for (i = 0; i <= " + n +
            "; i = i + 1) $display(\"0 %0d\", $signed(mem[i]));\n    $finish;\n  end\nendmodule\n");
    int status = 0;
    // With -n, vvp does not wait at a prompt if the simulation stops.
    const std::string out =
        shell("iverilog -o consumer_v consumer.v && vvp -n consumer_v", dir, &status);
    // Any warning of $readmemh (too few words, a bad digit) is a fault.
    if (status != 0 || out.find("WARNING") != std::string::npos ||
        out.find("ERROR") != std::string::npos) {
        *error = "iverilog: " + out;
        return {};
    }
    return split_lists(out, 1)[0];
}

// The words come back as unsigned patterns, and *words is left alone when the text is refused.
bool coe_words(const std::string& text, int width, values* words, std::string* why)
{
    // Xilinx's COE: keywords, '=' and ';', comments from ';' at a line's
    // start, the vector's values separated by commas (or white space) and
    // the last one ended by a semicolon.
    const std::string digits = "[0-9A-Fa-f]{" + std::to_string((width + 3) / 4) + "}";
    const std::regex grammar("((;[^\\r\\n]*)?\\r?\\n)*"
                             "memory_initialization_radix=16;\\r?\\n"
                             "memory_initialization_vector=\\r?\\n"
                             "(" +
                             digits + ",\\r?\\n)*" + digits + ";\\r?\\n");
    if (!std::regex_match(text, grammar)) {
        *why = "does not follow the COE grammar";
        return false;
    }
    words->clear();
    // 29 is the length of the keyword with its '='. The search starts past it because letters such
    // as the 'e' of "memory" would pass for one-digit words.
    const std::string body = text.substr(text.find("memory_initialization_vector=") + 29);
    const std::regex word(digits);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), word);
         it != std::sregex_iterator();
         ++it)
        words->push_back(static_cast<std::int64_t>(std::stoull(it->str(), nullptr, 16)));
    return true;
}

values dec_values(const std::string& text)
{
    values v;
    std::istringstream in(text);
    long long x = 0;
    while (in >> x)
        v.push_back(x);
    return v;
}

// Moves the word's sign bit up to bit 63 and shifts back, which copies it downwards and drops
// anything above the word. For width 4, 13 (1101) is shifted by 60 each way and gives -3. width
// must be 1 to 64.
values signed_of(const values& patterns, int width)
{
    values v;
    // From width bits, up to 64.
    const int up = 64 - width;
    for (const std::int64_t p : patterns)
        v.push_back(static_cast<std::int64_t>(static_cast<std::uint64_t>(p) << up) >> up);
    return v;
}

// Words are little-endian in whole bytes: at 12 bits each takes 2, and FE 0F is 0x0FFE, or -2. An
// incomplete word at the end is ignored.
values from_bytes(const std::vector<std::uint8_t>& bytes, int width)
{
    const std::size_t per = static_cast<std::size_t>((width + 7) / 8);
    values patterns;
    for (std::size_t i = 0; i + per <= bytes.size(); i += per) {
        std::int64_t p = 0;
        for (std::size_t b = 0; b < per; ++b)
            p |= static_cast<std::int64_t>(bytes[i + b]) << (8 * b);
        patterns.push_back(p);
    }
    return signed_of(patterns, width);
}
