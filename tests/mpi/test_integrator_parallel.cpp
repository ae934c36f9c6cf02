/*
 * The integrator, unchanged, on the parallel vector: Adams with functional
 * iteration on a coupled linear system whose right-hand side needs a
 * global mean (a reduction inside the user function, as a distributed
 * method-of-lines residual needs its ghost values). The same problem is
 * solved on the serial vector on every process; on one process both runs
 * must agree bit for bit with identical counters, on several processes the
 * solutions must agree to within the integration tolerance.
 */
#include "support/mpi_test_util.h"

#include "halyxs/halyxs.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mpitest;

namespace {

const long kN = 24;
const realtype kRtol = 1e-6;
const realtype kAtol = 1e-9;
const realtype kOutputTimes[] = {0.5, 1.0, 2.0, 4.0};

/* y_g' = -lambda_g y_g + kappa (mean(y) - y_g) + 0.1 cos(t), for the block
 * starting at global index `offset`. */
struct Coupled {
  long offset = 0;
  long local = 0;
  N_Vector ones = nullptr; /* like y, all ones: mean(y) = (y . ones) / N */
};

realtype Lambda(long g) { return 0.5 + 0.25 * static_cast<realtype>(g % 5); }

int CoupledRhs(realtype t, N_Vector y, N_Vector ydot, void *user_data) {
  const Coupled *p = static_cast<const Coupled *>(user_data);
  realtype mean = N_VDotProd(y, p->ones) / static_cast<realtype>(kN);
  const realtype *yd = N_VGetArrayPointer(y);
  realtype *fd = N_VGetArrayPointer(ydot);
  for (long i = 0; i < p->local; ++i)
    fd[i] = -Lambda(p->offset + i) * yd[i] + 0.8 * (mean - yd[i]) + 0.1 * std::cos(t);
  return 0;
}

std::vector<double> InitialValues() {
  std::vector<double> y0(kN);
  for (long g = 0; g < kN; ++g) y0[g] = 1.0 + 0.1 * static_cast<double>(g);
  return y0;
}

/* Uneven blocks: process r holds about (r + 1) / (1 + ... + p) of the
 * components, the last one the remainder. */
std::vector<long> UnevenLayout(int size) {
  std::vector<long> layout(size);
  long given = 0;
  for (int r = 0; r + 1 < size; ++r) {
    layout[r] = kN * 2 * (r + 1) / (static_cast<long>(size) * (size + 1));
    given += layout[r];
  }
  layout[size - 1] = kN - given;
  return layout;
}

struct Counters {
  long nst = 0, nfe = 0, netf = 0, nni = 0, ncfn = 0;
  int qlast = 0;
  realtype hlast = 0;
  bool operator==(const Counters &o) const
  {
    return nst == o.nst && nfe == o.nfe && netf == o.netf && nni == o.nni && ncfn == o.ncfn &&
           qlast == o.qlast && hlast == o.hlast;
  }
};

struct Outcome {
  int flag = HX_SUCCESS;
  std::vector<std::vector<double>> y; /* this process's block at each output */
  Counters counters;
};

/* Integrates from y0 (a vector of the kind to test) through the outputs. */
Outcome Solve(N_Vector y0, Coupled &problem) {
  Outcome out;
  VecPtr ones(N_VClone(y0));
  VecPtr y(N_VClone(y0));
  N_VConst(1.0, ones.get());
  problem.ones = ones.get();
  void *mem = HalyxCreate(HX_ADAMS, HX_FUNCTIONAL);
  out.flag = HalyxInit(mem, CoupledRhs, 0.0, y0);
  if (out.flag == HX_SUCCESS) out.flag = HalyxSStolerances(mem, kRtol, kAtol);
  if (out.flag == HX_SUCCESS) out.flag = HalyxSetUserData(mem, &problem);
  for (realtype tout : kOutputTimes) {
    if (out.flag < 0) break;
    realtype tret = 0;
    out.flag = Halyx(mem, tout, y.get(), &tret, HX_NORMAL);
    const realtype *d = N_VGetArrayPointer(y.get());
    out.y.emplace_back(d, d + problem.local);
  }
  Counters &c = out.counters;
  HalyxGetNumSteps(mem, &c.nst);
  HalyxGetNumRhsEvals(mem, &c.nfe);
  HalyxGetNumErrTestFails(mem, &c.netf);
  HalyxGetNonlinSolvStats(mem, &c.nni, &c.ncfn);
  HalyxGetLastOrder(mem, &c.qlast);
  HalyxGetLastStep(mem, &c.hlast);
  HalyxFree(&mem);
  return out;
}

TEST(ParallelIntegrator, AdamsFunctionalMatchesTheSerialRun) {
  std::vector<double> y0 = InitialValues();
  std::vector<long> layout = UnevenLayout(WorldSize());
  int rank = WorldRank();

  Coupled serial_problem;
  serial_problem.local = kN;
  VecPtr y0_serial = hxtest::MakeVec(y0);
  Outcome serial = Solve(y0_serial.get(), serial_problem);

  Coupled parallel_problem;
  parallel_problem.offset = BlockOffset(layout, rank);
  parallel_problem.local = layout[rank];
  VecPtr y0_parallel = ParallelOf(y0, layout);
  ASSERT_NE(y0_parallel, nullptr);
  Outcome parallel = Solve(y0_parallel.get(), parallel_problem);

  ASSERT_EQ(serial.flag, HX_SUCCESS);
  ASSERT_EQ(parallel.flag, HX_SUCCESS);
  ASSERT_EQ(parallel.y.size(), serial.y.size());
  EXPECT_GT(serial.counters.nst, 20); /* the problem makes the integrator work */
  for (size_t k = 0; k < serial.y.size(); ++k) {
    SCOPED_TRACE("output " + std::to_string(k));
    std::vector<double> expected = BlockOf(serial.y[k], layout);
    if (WorldSize() == 1) {
      /* One process: the same arithmetic in the same order. */
      EXPECT_EQ(parallel.y[k], expected);
      continue;
    }
    /* Several: the reductions round differently, the steps may follow. */
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(parallel.y[k][i], expected[i], 10 * (kRtol * std::fabs(expected[i]) + kAtol));
  }
  if (WorldSize() == 1) {
    EXPECT_TRUE(parallel.counters == serial.counters);
  }
}

} // namespace
