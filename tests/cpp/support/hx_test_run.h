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

/* A memory set up for p: created, initialized at t0 = 0 with scalar
 * tolerances, and with the test dense solver under Newton iteration. */
struct Integration {
  Mem mem;
  Vec y;
  DenseLs *ls = nullptr;
};
Integration MakeIntegration(const Problem &p, int lmm, int iter, realtype rtol, realtype atol);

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
