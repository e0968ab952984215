// The blocks of a run, computed by worker threads and written in order by
// the calling thread through a bounded ring, so that memory stays the same
// whatever the number of samples, and the bytes the same whatever the
// number of threads.
#ifndef SAMPGEN_JOBS_H
#define SAMPGEN_JOBS_H

#include <cstdint>

#include "stimuli/block.h"
#include "words/words_out.h"

constexpr int max_jobs = 256;  // threads of -j

// The number of processors that this process may run on, at most max_jobs.
int smp_processors();

// Computes the count samples of w, block by block, on threads workers (1:
// on the calling thread alone), and writes their lines to fp in order (the
// imaginary parts of complex stimuli to fp_im).  Stops early when a write
// fails; false then.  Fallbacks of the vectorised cosine are added to
// *fallbacks, the words of the stimuli clamped to *clamped.
bool smp_jobs(const smp_work& w, std::uint64_t count, int threads, word_file* fp, word_file* fp_im,
              std::uint64_t* fallbacks, std::uint64_t* clamped);

#endif
