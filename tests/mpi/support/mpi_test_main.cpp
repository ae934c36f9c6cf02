/*
 * Entry of the MPI test programs: every process runs every test, in the
 * same order, so that the collectives inside them meet. Process 0 prints
 * the usual report; the others print only their failures, tagged with
 * their rank, so that a failure on one process is still seen.
 */
#include <mpi.h>

#include <gtest/gtest.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class RankFailurePrinter : public testing::EmptyTestEventListener {
public:
  explicit RankFailurePrinter(int rank) : rank_(rank) {}

  void OnTestPartResult(const testing::TestPartResult &result) override
  {
    if (!result.failed()) return;
    std::fprintf(stderr, "[process %d] %s:%d: Failure\n%s\n", rank_,
                 result.file_name() != nullptr ? result.file_name() : "?",
                 result.line_number(), result.summary());
  }

private:
  int rank_;
};

} // namespace

int main(int argc, char **argv) {
  MPI_Init(&argc, &argv);
  testing::InitGoogleTest(&argc, argv);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  if (rank != 0) {
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new RankFailurePrinter(rank));
  }
  int failed = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  /* Leaks are looked for while Open MPI still holds its own memory: after
   * MPI_Finalize its unloaded components leave blocks nobody can free. */
  __lsan_do_leak_check();
#endif
  MPI_Finalize();
  return failed;
}
