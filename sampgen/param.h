// Lines of the parameter file "param.dat", their line end (CR LF or LF)
// included.  Reals are
// printed like "%.0f" (rounded to nearest, ties to even, no decimal point)
// right-aligned in their field, whatever the C library or locale.
#ifndef SAMPGEN_PARAM_H
#define SAMPGEN_PARAM_H

#include <cstdint>

constexpr int max_param_line = 192;

// Each writes its line to buf (room for max_param_line chars) and returns
// its length.
int log_fsmp(char* buf, float fsmp, bool crlf);        // "Sampling Frequency = %6.0f Hertz"
int log_wave(char* buf, int i, float fwv, bool crlf);  // "Frequency of Wave %d = %6.0f Hertz"
int log_nsmp(char* buf, float nsmp, bool crlf);        // "Number of samples = %4.0f"
int log_guard(char* buf, int16_t guard, bool crlf);    // "Guard bits = %d"
// "Number of samples = %4.0f" of a whole count, exactly as it is.
int log_count(char* buf, std::uint32_t n, bool crlf);

// The lines of the stimuli.  A frequency that coherent sampling moved is
// printed with the digits that give its double back, fixed-point; levels,
// phases and the constant with those that give their float back.
int log_used(char* buf, int i, double f, bool crlf);     // "Frequency of Wave %d = %6s Hertz"
int log_level(char* buf, int i, float db, bool crlf);    // "Level of Wave %d = %s dBFS"
int log_phase(char* buf, int i, float deg, bool crlf);   // "Phase of Wave %d = %s Degrees"
int log_dc(char* buf, float dc, bool crlf);              // "DC = %s of full scale"
int log_noise(char* buf, float db, bool crlf);           // "Noise = %s dBFS"
int log_seed(char* buf, std::uint64_t seed, bool crlf);  // "Noise seed = %llu"
int log_impulse(char* buf, std::uint32_t k, bool crlf);  // "Impulse at sample = %u"
// "Window = NAME", and its coherent gain and noise bandwidth over the
// samples with the digits that give their double back.
int log_window(char* buf, const char* name, bool crlf);
int log_window_gain(char* buf, double gain, bool crlf);       // "Window coherent gain = %s"
int log_window_bandwidth(char* buf, double bins, bool crlf);  // "Window noise bandwidth = %s bins"
int log_frames(char* buf, std::uint32_t m, bool crlf);        // "Frames = %u"

// v like "%*.0f" with this width; returns the length.  buf needs room for
// 48 chars or the width, whichever is more.
int param_real(char* buf, float v, int width);

#endif
