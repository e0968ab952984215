/*
 * Runs the kernel of one stage over the whole memory in place. The checks come before the first
 * write, so a false leaves re, im and counts as they were.
 */
#include "datapath/stage_run.h"

bool dp_run_stage(const dp_plan& plan, std::size_t s, std::vector<std::int32_t>* re,
                  std::vector<std::int32_t>* im, dp_counts* counts)
{
    if (s >= plan.stages.size())
        return false;
    const dp_stage& st = plan.stages[s];
    if (st.scaling != dp_scaling_fixed || st.twiddles == nullptr)
        return false;
    const auto n = static_cast<std::size_t>(plan.n);
    if (re->size() != n || im->size() != n)
        return false;
    // The stage's kernel with its twiddles, in the lanes it needs, as the
    // run takes it.
    kernel_stage k = dp_with_twiddles(st.kernel, *st.twiddles);
    // The stage's stored lanes hold for the one table lanes_for points to; with another table they
    // are worked out again from the kernel.
    const kernel_lanes_of lanes = st.lanes_for == st.twiddles.get() ? st.lanes : kernel_lanes(k);
    k.narrow = lanes.narrow;
    const kernel_counts c = kernel_run(k, lanes.bits, re->data(), im->data(), 0, n, 0, k.h);
    *counts = {};
    counts->outputs = c.outer;
    counts->inner = c.inner;
    counts->adders = c.adder;
    return true;
}
