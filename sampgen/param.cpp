/*
 * Formats numbers and text into single lines of a parameter log, in a buffer the caller owns. The
 * small helpers pass an offset along: each writes its piece at n and returns the offset just after
 * it, so a line is a chain of calls in reading order. The line end goes last, which makes the
 * final offset the length of the whole line. No terminating zero is written, so callers must write
 * out exactly the returned number of chars.
 */
#include "param.h"

#include <charconv>
#include <cstring>

namespace {

// Copies without a bounds check, so the pieces of a line together must fit in max_param_line
// chars.
int put(char* buf, int n, const char* s)
{
    const auto len = static_cast<int>(std::strlen(s));
    std::memcpy(buf + n, s, static_cast<std::size_t>(len));
    return n + len;
}

int put_int(char* buf, int n, int v)
{
    // The limit is counted from buf, so buf must be the start of the line and not a pointer
    // already moved on by n.
    return static_cast<int>(std::to_chars(buf + n, buf + max_param_line, v).ptr - buf);
}

int put_real(char* buf, int n, float v, int width) { return n + param_real(buf + n, v, width); }

int put_eol(char* buf, int n, bool crlf) { return put(buf, n, crlf ? "\r\n" : "\n"); }

// The shortest digits that give v back.
int put_short(char* buf, int n, float v)
{
    // v must stay a float: 0.1f gives "0.1", but widened to double it would give
    // 0.10000000149011612. The shorter notation wins, so 100000 comes out as "1e+05".
    return static_cast<int>(std::to_chars(buf + n, buf + max_param_line, v).ptr - buf);
}

// Also takes the 32-bit counts, which widen without change.
int put_u64(char* buf, int n, std::uint64_t v)
{
    return static_cast<int>(std::to_chars(buf + n, buf + max_param_line, v).ptr - buf);
}

// "NAME = VALUE UNIT" of a float.
int line_of(char* buf, const char* name, float v, const char* unit, bool crlf)
{
    int n = put(buf, 0, name);
    n = put(buf, n, " = ");
    n = put_short(buf, n, v);
    return put_eol(buf, put(buf, n, unit), crlf);
}

// "NAME of Wave I = VALUE UNIT" of a float.
int wave_line(char* buf, const char* name, int i, float v, const char* unit, bool crlf)
{
    // Callers count waves from 1, and unit brings its own leading space: wave 2 at -6 gives "Level
    // of Wave 2 = -6 dBFS".
    int n = put(buf, 0, name);
    n = put(buf, n, " of Wave ");
    n = put_int(buf, n, i);
    n = put(buf, n, " = ");
    n = put_short(buf, n, v);
    return put_eol(buf, put(buf, n, unit), crlf);
}

}  // namespace

int param_real(char* buf, float v, int width)
{
    char digits[48];  // the largest float has 39 digits
    const auto r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 0);
    const auto len = static_cast<int>(r.ptr - digits);
    // A number wider than the field is never cut. With width 6, 997 gets three spaces, while
    // 1234567 gets none and takes seven chars.
    const int pad = width > len ? width - len : 0;
    std::memset(buf, ' ', static_cast<std::size_t>(pad));
    std::memcpy(buf + pad, digits, static_cast<std::size_t>(len));
    return pad + len;
}

int log_fsmp(char* buf, float fsmp, bool crlf)
{
    int n = put(buf, 0, "Sampling Frequency = ");
    n = put_real(buf, n, fsmp, 6);
    return put_eol(buf, put(buf, n, " Hertz"), crlf);
}

int log_wave(char* buf, int i, float fwv, bool crlf)
{
    int n = put(buf, 0, "Frequency of Wave ");
    n = put_int(buf, n, i);
    n = put(buf, n, " = ");
    n = put_real(buf, n, fwv, 6);
    return put_eol(buf, put(buf, n, " Hertz"), crlf);
}

int log_nsmp(char* buf, float nsmp, bool crlf)
{
    int n = put(buf, 0, "Number of samples = ");
    n = put_real(buf, n, nsmp, 4);
    return put_eol(buf, n, crlf);
}

// Works on the integer because a float would round large counts: 16777217 would become 16777216. A
// count of 64 gets two spaces in front, and one of four or more digits gets none.
int log_count(char* buf, std::uint32_t n, bool crlf)
{
    int len = put(buf, 0, "Number of samples = ");
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const auto k = static_cast<int>(end - digits);
    for (int i = k; i < 4; ++i)
        buf[len++] = ' ';
    std::memcpy(buf + len, digits, static_cast<std::size_t>(k));
    return put_eol(buf, len + k, crlf);
}

int log_guard(char* buf, int16_t guard, bool crlf)
{
    int n = put(buf, 0, "Guard bits = ");
    n = put_int(buf, n, guard);
    return put_eol(buf, n, crlf);
}

int log_used(char* buf, int i, double f, bool crlf)
{
    int n = put(buf, 0, "Frequency of Wave ");
    n = put_int(buf, n, i);
    n = put(buf, n, " = ");
    char digits[128];  // a double in fixed notation takes at most 17 digits and 325 zeros
    // Fixed notation keeps exponents out of the log: 100000 stays "100000" where the shortest form
    // would be "1e+05".
    const auto r = std::to_chars(digits, digits + sizeof digits, f, std::chars_format::fixed);
    const auto len = r.ec == std::errc() ? static_cast<int>(r.ptr - digits) : 0;
    for (int k = len; k < 6; ++k)
        buf[n++] = ' ';
    std::memcpy(buf + n, digits, static_cast<std::size_t>(len));
    return put_eol(buf, put(buf, n + len, " Hertz"), crlf);
}

int log_level(char* buf, int i, float db, bool crlf)
{
    return wave_line(buf, "Level", i, db, " dBFS", crlf);
}

int log_phase(char* buf, int i, float deg, bool crlf)
{
    return wave_line(buf, "Phase", i, deg, " Degrees", crlf);
}

int log_dc(char* buf, float dc, bool crlf)
{
    return line_of(buf, "DC", dc, " of full scale", crlf);
}

int log_noise(char* buf, float db, bool crlf) { return line_of(buf, "Noise", db, " dBFS", crlf); }

int log_seed(char* buf, std::uint64_t seed, bool crlf)
{
    const int n = put(buf, 0, "Noise seed = ");
    return put_eol(buf, put_u64(buf, n, seed), crlf);
}

int log_impulse(char* buf, std::uint32_t k, bool crlf)
{
    const int n = put(buf, 0, "Impulse at sample = ");
    return put_eol(buf, put_u64(buf, n, k), crlf);
}

int log_window(char* buf, const char* name, bool crlf)
{
    // The inner call runs first, so the label precedes the name.
    return put_eol(buf, put(buf, put(buf, 0, "Window = "), name), crlf);
}

namespace {

// "NAME = VALUE UNIT" of a double, with the digits that give it back.
int double_line(char* buf, const char* name, double v, const char* unit, bool crlf)
{
    int n = put(buf, put(buf, 0, name), " = ");
    // Uses the double overload, since put_short would first round v to a float and lose digits.
    n = static_cast<int>(std::to_chars(buf + n, buf + max_param_line, v).ptr - buf);
    return put_eol(buf, put(buf, n, unit), crlf);
}

}  // namespace

int log_window_gain(char* buf, double gain, bool crlf)
{
    // A gain has no unit, so the empty string lets the line end follow the digits directly.
    return double_line(buf, "Window coherent gain", gain, "", crlf);
}

int log_window_bandwidth(char* buf, double bins, bool crlf)
{
    return double_line(buf, "Window noise bandwidth", bins, " bins", crlf);
}

int log_frames(char* buf, std::uint32_t m, bool crlf)
{
    const int n = put(buf, 0, "Frames = ");
    return put_eol(buf, put_u64(buf, n, m), crlf);
}
