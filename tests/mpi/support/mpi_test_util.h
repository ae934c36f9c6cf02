/*
 * Helpers of the MPI tests: where this process stands, block layouts of a
 * global vector, and parallel vectors filled from global data.
 */
#ifndef MPI_TEST_UTIL_H
#define MPI_TEST_UTIL_H

#include "nvector/nvector_parallel.h"
#include "support/hx_test_util.h"

#include <vector>

namespace mpitest {

using VecPtr = hxtest::Vec;

int WorldRank();
int WorldSize();

/* First global index of `rank`'s block in a layout of block lengths. */
long BlockOffset(const std::vector<long> &layout, int rank);

/* A parallel vector on MPI_COMM_WORLD holding this process's block of the
 * global `values` under `layout` (one length per process). */
VecPtr ParallelOf(const std::vector<double> &values, const std::vector<long> &layout);

/* This process's block of `values` under `layout`. */
std::vector<double> BlockOf(const std::vector<double> &values, const std::vector<long> &layout);

/* The components of a vector's local block. */
std::vector<double> LocalValues(N_Vector v);

} // namespace mpitest

#endif
