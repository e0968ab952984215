#include "stimuli/jobs.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "files/proc.h"
#include "files/progress.h"

namespace {

constexpr int max_slots = 64;

// One place of the ring: a block to compute, then its lines.
struct slot {
    smp_job job;
    std::size_t len;
    std::size_t len_im;
    std::uint64_t fallbacks;
    std::uint64_t clamped;
    std::vector<char> text;     // room for a block's lines
    std::vector<char> text_im;  // and for those of the imaginary parts
};

// The lines of the block of s, its counts cleared first.
void compute(const smp_work& w, slot& s)
{
    s.fallbacks = 0;
    s.clamped = 0;
    s.len_im = 0;
    if (w.stim != nullptr)
        smp_stim_text(w, s.job, s.text.data(), &s.len, s.text_im.data(), &s.len_im, &s.clamped);
    else
        s.len = smp_block_text(w, s.job, s.text.data(), &s.fallbacks);
}

// Hands on the lines of s; false when put stops the run.
bool write_slot(const slot& s, bool two, const smp_sink& put)
{
    const auto n = static_cast<std::size_t>(s.job.n);
    return put(0, s.text.data(), s.len, n) && (!two || put(1, s.text_im.data(), s.len_im, n));
}

slot ring[max_slots];

// The ring's state, under its mutex.  Blocks are assigned, taken and
// written in order: assigned < next_assign, taken < next_take, written <
// next_write, and block b lives in ring[b % slots] until written.
struct ring_state {
    std::mutex m;
    std::condition_variable work;  // a block to take, or stop
    std::condition_variable done;  // a block computed
    std::uint64_t next_assign = 0;
    std::uint64_t next_take = 0;
    std::uint64_t next_write = 0;
    bool ready[max_slots] = {};  // by slot: computed
    bool stop = false;
};

void worker(const smp_work& w, ring_state& st, int slots)
{
    std::unique_lock<std::mutex> lock(st.m);
    for (;;) {
        st.work.wait(lock, [&] { return st.stop || st.next_take < st.next_assign; });
        if (st.stop)
            return;
        const std::uint64_t b = st.next_take++;
        slot& s = ring[b % static_cast<std::uint64_t>(slots)];
        lock.unlock();
        compute(w, s);
        lock.lock();
        st.ready[b % static_cast<std::uint64_t>(slots)] = true;
        st.done.notify_one();
    }
}

}  // namespace

int smp_processors()
{
    const int n = proc_processors();
    return n > max_jobs ? max_jobs : n;
}

bool smp_jobs(const smp_work& w, std::uint64_t count, int threads, const smp_sink& put,
              std::uint64_t* fallbacks, std::uint64_t* clamped)
{
    const std::uint64_t blocks = (count + block_len - 1) / block_len;
    float t = 0.0f;
    // The next block in order: its first time, from the serial time base.
    const auto next_job = [&](std::uint64_t b) {
        const std::uint64_t left = count - b * block_len;
        smp_job job = {t, b * block_len, left < block_len ? static_cast<int>(left) : block_len};
        if (!w.exact)
            t = smp_advance(t, w.t_smp, job.n);
        return job;
    };

    // Workers, as many as the system will start: a pool it refuses whole
    // leaves the blocks to this thread.
    std::vector<std::thread> pool;
    const int slots = 2 * threads + 2 < max_slots ? 2 * threads + 2 : max_slots;
    const std::size_t room = block_len * fmt_line_max(w.format);
    const bool two = w.stim != nullptr && w.stim->complex && !w.format.packed;
    for (int i = 0; i < (threads > 1 && blocks > 1 ? slots : 1); ++i) {
        ring[i].text.resize(room);
        ring[i].text_im.resize(two ? room : 0);
    }
    ring_state st;
    progress_begin("samples", count);
    if (threads > 1 && blocks > 1) {
        pool.reserve(static_cast<std::size_t>(threads));
        // The workers hold the signals, which therefore reach this thread.
        proc_hold(true);
        try {
            for (int i = 0; i < threads; ++i)
                pool.emplace_back(worker, std::cref(w), std::ref(st), slots);
        } catch (const std::system_error&) {
            // Fewer workers: the same blocks, the same bytes.
        }
        proc_hold(false);
    }

    if (pool.empty()) {
        slot& s = ring[0];
        for (std::uint64_t b = 0; b < blocks; ++b) {
            s.job = next_job(b);
            compute(w, s);
            *fallbacks += s.fallbacks;
            *clamped += s.clamped;
            if (!write_slot(s, two, put)) {
                progress_end();
                return false;
            }
            progress_add(static_cast<std::uint64_t>(s.job.n));
        }
        progress_end();
        return true;
    }

    const auto ring_len = static_cast<std::uint64_t>(slots);

    bool ok = true;
    std::unique_lock<std::mutex> lock(st.m);
    while (ok && st.next_write < blocks) {
        // Fill the ring ahead of the writer.
        bool assigned = false;
        while (st.next_assign < blocks && st.next_assign < st.next_write + ring_len) {
            const std::uint64_t b = st.next_assign;
            ring[b % ring_len].job = next_job(b);
            ++st.next_assign;
            assigned = true;
        }
        if (assigned)
            st.work.notify_all();
        const auto at = static_cast<std::size_t>(st.next_write % ring_len);
        st.done.wait(lock, [&] { return st.ready[at]; });
        st.ready[at] = false;
        lock.unlock();
        const slot& s = ring[at];
        *fallbacks += s.fallbacks;
        *clamped += s.clamped;
        ok = write_slot(s, two, put);
        progress_add(static_cast<std::uint64_t>(s.job.n));
        lock.lock();
        ++st.next_write;
    }
    st.stop = true;
    st.work.notify_all();
    lock.unlock();
    for (std::thread& th : pool)
        th.join();
    progress_end();
    return ok;
}
