/*
 * Cuts this process's block out of a global array that each caller passes in full, and copies it
 * into a parallel vector without sending components between processes.
 */
#include "support/mpi_test_util.h"

#include <numeric>

namespace mpitest {

int WorldRank() {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  return rank;
}

int WorldSize() {
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  return size;
}

// Sums the lengths before `rank`: layout {2, 3, 1} gives 0, 2 and 5.
long BlockOffset(const std::vector<long> &layout, int rank) {
  return std::accumulate(layout.begin(), layout.begin() + rank, 0L);
}

std::vector<double> BlockOf(const std::vector<double> &values, const std::vector<long> &layout) {
  int rank = WorldRank();
  auto first = values.begin() + BlockOffset(layout, rank);
  // The layout needs an entry for this rank, and its blocks must fit inside `values`.
  return std::vector<double>(first, first + layout[rank]);
}

VecPtr ParallelOf(const std::vector<double> &values, const std::vector<long> &layout) {
  std::vector<double> block = BlockOf(values, layout);
  VecPtr v(N_VNew_Parallel(MPI_COMM_WORLD, static_cast<long>(block.size()),
                           static_cast<long>(values.size())));
  // Returns the null vector before the loop can write through it.
  if (v == nullptr) return v;
  for (size_t i = 0; i < block.size(); ++i) NV_Ith_P(v.get(), i) = block[i];
  return v;
}

std::vector<double> LocalValues(N_Vector v) {
  const realtype *d = NV_DATA_P(v);
  // A copy, so it stays valid after `v` is destroyed.
  return std::vector<double>(d, d + NV_LOCLENGTH_P(v));
}

} // namespace mpitest
