// The blocks of a run, computed by worker threads and written in order by
// the calling thread through a bounded ring, so that memory stays the same
// whatever the number of samples, and the bytes the same whatever the
// number of threads.
#ifndef SAMPGEN_JOBS_H
#define SAMPGEN_JOBS_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "stimuli/block.h"

constexpr int max_jobs = 256;  // threads of -j

// The number of processors that this process may run on, at most max_jobs.
int smp_processors();

// Where the lines of the blocks go, in order: put(part, text, len, n), the
// lines text[0..len) of n samples, part 0 the real parts (packed: the
// pairs), 1 the imaginary parts of complex stimuli; false stops the run.
using smp_sink = std::function<bool(int part, const char* text, std::size_t len, std::size_t n)>;

// Computes the count samples of w, block by block, on threads workers (1:
// on the calling thread alone), and hands their lines to put in order.
// Stops early when put returns false; false then.  Fallbacks of the
// vectorised cosine are added to *fallbacks, the words of the stimuli
// clamped to *clamped.
bool smp_jobs(const smp_work& w, std::uint64_t count, int threads, const smp_sink& put,
              std::uint64_t* fallbacks, std::uint64_t* clamped);

#endif
