// The data files of a run, replaced whole or not at all.
//
// Each name is followed through its symbolic links to the file it reaches,
// as a shell redirection follows them (a dangling link is followed to the
// file it names, which is then created).  A regular file, or none, is
// written to a new temporary file beside it, named "NAME.unfinished-XXXXXX",
// and only out_commit renames the temporaries over the files they replace,
// once the whole run has succeeded: a run that fails or is stopped by a
// signal leaves every earlier file as it was, and removes its temporaries
// (all but SIGKILL, after which one may be left, never read).  Anything
// else (a FIFO, a terminal, /dev/null, /dev/stdout) is written in place.
//
// The renames of one run follow each other with nothing slow between them:
// the files they replace are held open (on Windows, linked under a
// temporary's name) until the last rename is made, so that their pages
// are freed after it and not inside each rename.  A temporary is held by
// its run from its creation to its rename (an flock on POSIX, an open
// handle on Windows); out_open removes the temporaries of its own names
// in its folders that no run holds any more, those a killed run left.
//
// Written in binary through the descriptor, so that every byte, CR LF
// included, goes out as given; buffered; every failure reported once as
// "PROGRAM: NAME: reason".
#ifndef FFTDATA_OUT_H
#define FFTDATA_OUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t out_buf_size = 1 << 16;
constexpr int max_out_files = 64;  // files of one run

struct out_file {
    std::string name;    // as given, relative to the run's folder
    std::string target;  // the file it reaches
    std::string temp;    // the temporary beside target; empty when written in place
    int fd = -1;
    std::intptr_t keep = -1;  // the temporary held from its close to its rename (fd or handle)
    bool failed = false;      // a failure has been reported
    std::size_t used = 0;
    char buf[out_buf_size];
};

// Opens the n files (n at most max_out_files) of a run, first removing
// the temporaries of their names that a run which has gone left beside
// them.  Refused, reported, when two names reach one file (a hard or
// symbolic link), when a name is a folder or cannot be written, or a
// temporary cannot be made; then nothing is left behind.
bool out_open(out_file* const f[], int n);

// Writes n bytes of s; false, reported once, when a write fails (and from
// then on).
bool out_write(out_file* f, const char* s, std::size_t n);

// Flushes, synchronises and closes the n files, written in full; false,
// reported, when anything written to one of them was lost, and then the
// run is to be discarded.
bool out_close(out_file* const f[], int n);

// Puts the n files in place: each still open is closed as out_close does,
// and then, under a lock of each folder they are in, every temporary is renamed
// over its file, the signals held meanwhile, so that two runs in one folder
// at once leave the files of one of them.  false, reported, when a step
// fails; the temporaries not yet renamed are then removed.  The files of
// stale (each in a folder of the n files: the rest of an earlier, larger
// set) are removed after the last rename, under the same locks, and only
// where every rename was made.
bool out_commit(out_file* const f[], int n, const std::vector<std::string>& stale = {});

// Whether name reaches one of the files of read (the same file, through a
// link or another path): that file's name as given, or empty.
std::string out_reads(const std::string& name, const std::vector<std::string>& read);

// Closes the n files and removes their temporaries: the files they would
// have replaced stay as they were.
void out_discard(out_file* const f[], int n);

// Closes and removes every temporary of the run; safe in a signal handler.
void out_remove_temps();

// Flushes standard output; false, reported, when it could not be written.
bool out_flush_stdout();

// The last part of a path, after its folders; and that without its
// extension: the name the heads of a file's format give its array.
std::string path_stem(const std::string& path);
std::string file_stem(const std::string& path);

#endif
