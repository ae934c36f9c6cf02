/*
 * Integrates a reference problem through a list of output times with a
 * chosen method, for the accuracy and behaviour tests.
 */
#ifndef HX_TEST_RUN_H
#define HX_TEST_RUN_H

#include <vector>

#include "support/hx_dense_ls.h"
#include "support/hx_test_problems.h"
#include "support/hx_test_util.h"

namespace hxtest {

/* The linear solver MakeIntegration attaches under Newton iteration: the
 * library's dense solver, or the test-only one for tests that inject
 * failures into the slots or read what the integrator passed them. */
enum class Solver { Dense, TestDense };

/* A memory set up for p: created, initialized at t0 = 0 with scalar
 * tolerances, and with a dense solver under Newton iteration; ls is the
 * test-only solver when that one was asked for. */
struct Integration {
  Mem mem;
  Vec y;
  DenseLs *ls = nullptr;
};
Integration MakeIntegration(const Problem &p, int lmm, int iter, realtype rtol, realtype atol,
                            Solver solver = Solver::Dense);

struct RunResult {
  int flag = HX_SUCCESS;   /* first failure, or HX_SUCCESS */
  realtype max_error = 0;  /* largest error at the output times */
  long nst = 0;
  long nfe = 0;
};
RunResult RunProblem(const Problem &p, int lmm, int iter, realtype tol,
              const std::vector<realtype> &touts);

}  // namespace hxtest

#endif
