// Lines of the parameter file "param.dat", their line end (CR LF or LF)
// included.  Reals are
// printed like "%.0f" (rounded to nearest, ties to even, no decimal point)
// right-aligned in their field, whatever the C library or locale.
#ifndef SAMPGEN_PARAM_H
#define SAMPGEN_PARAM_H

#include <cstdint>

constexpr int max_param_line = 96;

// Each writes its line to buf (room for max_param_line chars) and returns
// its length.
int log_fsmp(char* buf, float fsmp, bool crlf);        // "Sampling Frequency = %6.0f Hertz"
int log_wave(char* buf, int i, float fwv, bool crlf);  // "Frequency of Wave %d = %6.0f Hertz"
int log_nsmp(char* buf, float nsmp, bool crlf);        // "Number of samples = %4.0f"
int log_guard(char* buf, int16_t guard, bool crlf);    // "Guard bits = %d"
// "Number of samples = %4.0f" of a whole count, exactly as it is.
int log_count(char* buf, std::uint32_t n, bool crlf);

// v like "%*.0f" with this width; returns the length.  buf needs room for
// 48 chars or the width, whichever is more.
int fmt_real(char* buf, float v, int width);

#endif
