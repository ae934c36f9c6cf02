/*
 * Set-up and integration of reference problems for the tests.
 */
#include "support/hx_test_run.h"

#include <cmath>

#include "halyxs/halyxs_dense.h"

namespace hxtest {

Integration MakeIntegration(const Problem &p, int lmm, int iter, realtype rtol, realtype atol,
                            Solver solver) {
  Integration s;
  s.mem.reset(HalyxCreate(lmm, iter));
  s.y = MakeVec(p.y0);
  HalyxInit(s.mem.get(), p.f, 0.0, s.y.get());
  HalyxSetUserData(s.mem.get(), p.data);
  HalyxSStolerances(s.mem.get(), rtol, atol);
  // Without Newton iteration no linear solver is attached, and ls stays null.
  if (iter != HX_NEWTON) return s;
  const long n = static_cast<long>(p.y0.size());
  if (solver == Solver::TestDense)
    s.ls = AttachDenseLs(s.mem.get(), n);
  else
    HXDense(s.mem.get(), n);
  return s;
}

// The one tol serves as both relative and absolute tolerance. The same memory and vector carry on
// from one output time to the next.
RunResult RunProblem(const Problem &p, int lmm, int iter, realtype tol,
              const std::vector<realtype> &touts) {
  Integration s = MakeIntegration(p, lmm, iter, tol, tol);
  HalyxSetMaxNumSteps(s.mem.get(), 100000);
  RunResult r;
  for (realtype tout : touts) {
    realtype t = 0.0;
    r.flag = Halyx(s.mem.get(), tout, s.y.get(), &t, HX_NORMAL);
    // Stopping here keeps the first failure in flag; max_error then covers only the output times
    // reached, while the counters below are still read.
    if (r.flag != HX_SUCCESS) break;
    r.max_error = std::fmax(r.max_error, MaxError(p, tout, s.y.get()));
  }
  HalyxGetNumSteps(s.mem.get(), &r.nst);
  HalyxGetNumRhsEvals(s.mem.get(), &r.nfe);
  return r;
}

}  // namespace hxtest
