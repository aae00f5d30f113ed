// The benchmarks run in full by hand (bench/README.md) and once, on a tiny
// size, as a smoke check of the test command: QV_BENCH_SMOKE=1 in the
// environment selects the tiny run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace quorvane {

inline bool smokeRun() {
  static const bool smoke = std::getenv("QV_BENCH_SMOKE") != nullptr;
  return smoke;
}

// `full` in a full run, a hundredth of it (at least 1) in a smoke run.
inline std::int64_t benchSize(std::int64_t full) { return smokeRun() ? std::max<std::int64_t>(1, full / 100) : full; }

// `full` iterations in a full run, one in a smoke run.
inline int benchIterations(int full) { return smokeRun() ? 1 : full; }

// Runs for at least `seconds` in a full run, once in a smoke run.
inline benchmark::internal::Benchmark* minTime(benchmark::internal::Benchmark* b, double seconds) {
  return smokeRun() ? b->Iterations(1) : b->MinTime(seconds);
}

}  // namespace quorvane
