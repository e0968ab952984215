// The data files: created in binary mode so that every byte, CR LF
// included, is written as given; buffered; every failure reported as
// "PROGRAM: NAME: reason".
#ifndef FFTDATA_OUT_H
#define FFTDATA_OUT_H

#include <cstddef>
#include <cstdio>

// Creates (or empties) the file name for writing; nullptr, reported, when
// it cannot.
std::FILE* out_create(const char* name);

// Writes n bytes of s; false, reported, when the write fails.
bool out_write(std::FILE* f, const char* name, const char* s, std::size_t n);

// Flushes and closes f; false, reported, when anything written to it was
// lost.
bool out_close(std::FILE* f, const char* name);

// Flushes standard output; false, reported, when it could not be written.
bool out_flush_stdout();

#endif
