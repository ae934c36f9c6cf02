/*
 * The time spent in the parallel vector's reductions, taken through the
 * MPI profiling interface: these definitions stand in front of Open MPI's
 * MPI_Allreduce and MPI_Exscan (the only collectives the vector calls),
 * add up their wall time and call the library through PMPI_. The sum is
 * the one process-wide value of this program, as a profiling layer's
 * must be: the vector has no place for a user's timer.
 */
#include "mpi_bruss.h"

namespace {

double gReductionSeconds = 0.0; /* wall time in the wrapped collectives */

template <typename Call>
int timed(Call call) {
  const double start = PMPI_Wtime();
  const int result = call();
  gReductionSeconds += PMPI_Wtime() - start;
  return result;
}

}  // namespace

extern "C" {

int MPI_Allreduce(const void *sendbuf, void *recvbuf, int count, MPI_Datatype datatype, MPI_Op op,
                  MPI_Comm comm) {
  return timed([&] { return PMPI_Allreduce(sendbuf, recvbuf, count, datatype, op, comm); });
}

int MPI_Exscan(const void *sendbuf, void *recvbuf, int count, MPI_Datatype datatype, MPI_Op op,
               MPI_Comm comm) {
  return timed([&] { return PMPI_Exscan(sendbuf, recvbuf, count, datatype, op, comm); });
}

}  // extern "C"

double BrussReductionSeconds() { return gReductionSeconds; }
