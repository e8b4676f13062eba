#pragma once
// The noise of a run's single samples, as the coarse-scale detection weighs it.
#include <cstddef>
#include <vector>

namespace kv::engine {

// The median absolute difference of neighbours over a subsample of the run (some 65536 pairs),
// scaled for a Gaussian; 0 for fewer than 16 samples or when no difference is finite. A
// noise-free signal gives (nearly) 0.
float noiseOf(const std::vector<float>& v);

// The noise as the second differences of neighbours show it: the median of |x[i-1] - 2 x[i] +
// x[i+1]| over a subsample of the run, scaled for Gaussian noise. A drifting or sloping signal and
// the flanks of smooth peaks leave it (nearly) untouched, and so does a signal that is smooth but
// stored in coarse steps: only noise that turns from sample to sample counts. 0 for fewer than 16
// samples or when no difference is finite.
float turningNoiseOf(const std::vector<float>& v);

// The k-th smallest (from 0) of d, whose values are all finite and carry no sign (+0, never -0),
// for k < d.size(); d is reordered. The same value std::nth_element finds, by counting instead of
// partitioning: on noise every comparison of a partition is a coin toss the processor mispredicts.
float kthSmallestMagnitude(std::vector<float>& d, std::size_t k);

}  // namespace kv::engine
