/*
 * Owning handles of the C++ benchmarks: a serial vector and an integrator
 * memory released when they go out of scope.
 */
#ifndef BENCH_HANDLES_H
#define BENCH_HANDLES_H

#include <memory>

#include "halyxs/halyxs.h"
#include "nvector/nvector_serial.h"

struct VecDeleter {
  void operator()(_generic_N_Vector *v) const { N_VDestroy(v); }
};
using VecPtr = std::unique_ptr<_generic_N_Vector, VecDeleter>;

struct MemDeleter {
  void operator()(void *mem) const { HalyxFree(&mem); }
};
using MemPtr = std::unique_ptr<void, MemDeleter>;

#endif
