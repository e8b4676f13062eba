#pragma once
// Whether the processor has eight float lanes to a vector (AVX). A few loops over every sample
// take them where it does: each lane makes the same compare as in four lanes, so the results are
// the same bits either way, and the tests run both ways.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KV_EIGHT_LANES 1
#include <immintrin.h>
#endif

namespace kv::engine {

inline bool hasEightLanes() {
#if defined(KV_EIGHT_LANES)
  static const bool has = __builtin_cpu_supports("avx");
  return has;
#else
  return false;
#endif
}

}  // namespace kv::engine
