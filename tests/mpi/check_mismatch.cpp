/*
 * Operations on mismatched parallel vectors, one case per run (the case
 * name is the argument). A mismatch found on some processes only must end
 * the whole run with a message instead of leaving the other processes in
 * a collective; CTest checks the message and its time limit catches a
 * hang. Reaching the end means the mismatch went unseen.
 */
#include "nvector/nvector_parallel.h"

#include <cstdio>
#include <cstring>

namespace {

int Rank(MPI_Comm comm) {
  int rank = 0;
  MPI_Comm_rank(comm, &rank);
  return rank;
}

/* Process 0 holds matching blocks and waits in the sum; process 1's blocks
 * differ (two processes: lengths 2+2 against 2+3). */
void LocalLengthsInReduction() {
  N_Vector x = N_VNew_Parallel(MPI_COMM_WORLD, 2, 4);
  N_Vector y = N_VNew_Parallel(MPI_COMM_WORLD, Rank(MPI_COMM_WORLD) == 0 ? 2 : 3, 5);
  N_VConst(1.0, x);
  N_VConst(1.0, y);
  std::printf("dot %g\n", N_VDotProd(x, y));
  N_VDestroy(y);
  N_VDestroy(x);
}

/* Process 0 pairs x with a vector on a duplicate of its communicator,
 * which is allowed, and waits in the sum; process 1 pairs it with a
 * vector on a communicator of its own. */
void CommunicatorsInReduction() {
  MPI_Comm dup, self;
  MPI_Comm_dup(MPI_COMM_WORLD, &dup);
  MPI_Comm_split(MPI_COMM_WORLD, Rank(MPI_COMM_WORLD), 0, &self);
  N_Vector x = N_VNew_Parallel(MPI_COMM_WORLD, 2, 4);
  N_Vector on_dup = N_VNew_Parallel(dup, 2, 4);
  N_Vector on_self = N_VNew_Parallel(self, 2, 2);
  N_VConst(1.0, x);
  N_VConst(1.0, on_dup);
  N_VConst(1.0, on_self);
  std::printf("dot %g\n", N_VDotProd(x, Rank(MPI_COMM_WORLD) == 0 ? on_dup : on_self));
  N_VDestroy(on_self);
  N_VDestroy(on_dup);
  N_VDestroy(x);
  MPI_Comm_free(&self);
  MPI_Comm_free(&dup);
}

/* An element-wise operation whose output is shorter than its inputs. */
void LocalLengthsInLinearSum() {
  N_Vector x = N_VNew_Parallel(MPI_COMM_WORLD, 3, 3);
  N_Vector z = N_VNew_Parallel(MPI_COMM_WORLD, 2, 2);
  N_VConst(1.0, x);
  N_VLinearSum(1.0, x, 1.0, x, z);
  N_VDestroy(z);
  N_VDestroy(x);
}

struct Case {
  const char *name;
  void (*run)();
};

const Case kCases[] = {
    {"local_lengths_dotprod", LocalLengthsInReduction},
    {"communicators_dotprod", CommunicatorsInReduction},
    {"local_lengths_linearsum", LocalLengthsInLinearSum},
};

} // namespace

int main(int argc, char **argv) {
  MPI_Init(&argc, &argv);
  int status = 2;
  for (const Case &c : kCases) {
    if (argc < 2 || std::strcmp(argv[1], c.name) != 0) continue;
    c.run();
    std::printf("mismatch not detected in %s\n", c.name);
    status = 1;
  }
  if (status == 2) std::fprintf(stderr, "unknown case\n");
  MPI_Finalize();
  return status;
}
