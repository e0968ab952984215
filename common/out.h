// The data files.  Written in binary through the descriptor, so that every
// byte, CR LF included, goes out as given; buffered; every failure reported
// once as "PROGRAM: NAME: reason".
//
// A run's files are opened together, and none is emptied until all are
// open: a run that cannot open one of them leaves all as they were.  The
// buffer only ever goes out whole, and callers write whole lines, so a file
// holds whole lines whenever the program stops; a write that fails part way
// is cut back to where it began.
#ifndef FFTDATA_OUT_H
#define FFTDATA_OUT_H

#include <cstddef>

constexpr std::size_t out_buf_size = 1 << 16;

struct out_file {
    const char* name;
    int fd;
    bool failed;       // a failure has been reported
    long long offset;  // bytes in the file
    std::size_t used;  // bytes in buf
    char buf[out_buf_size];
};

// Opens the n files f[i]->name for writing and then empties them; false,
// reported, when one cannot be opened, and then the files are left as they
// were (one that did not exist is removed again).
bool out_open(out_file* const f[], int n);

// Writes n bytes of s, one or more whole lines; false, reported once, when
// a write fails (and from then on).
bool out_write(out_file* f, const char* s, std::size_t n);

// Writes out what is buffered.
bool out_flush(out_file* f);

// Flushes and closes f; false, reported once, when anything written to it
// was lost.
bool out_close(out_file* f);

// Flushes standard output; false, reported, when it could not be written.
bool out_flush_stdout();

#endif
