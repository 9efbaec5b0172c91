#pragma once
// A count of the heap allocations made through the global operator new on
// the calling thread. Only programs that link CountingNew.cpp (the benchmark
// and the steady-frame allocation test) replace operator new; the game never
// does.
#include <cstdint>

namespace bench {

/// Allocations made by this thread since it started.
std::uint64_t AllocationsOnThisThread();

}  // namespace bench
