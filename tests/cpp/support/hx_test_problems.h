/*
 * Reference problems of the integrator tests, with their exact solutions
 * where one is known, and a right-hand side wrapper that fails on purpose.
 */
#ifndef HX_TEST_PROBLEMS_H
#define HX_TEST_PROBLEMS_H

#include <limits>
#include <string>
#include <vector>

#include "halyxs/halyxs.h"

namespace hxtest {

struct Problem {
  std::string name;
  std::vector<realtype> y0;  /* initial value at t0 = 0 */
  HXRhsFn f;
  /* Exact solution at t into y, or null when none is known. */
  void (*exact)(realtype t, realtype *y, void *data);
  void *data;                /* user data of f and exact */
};

/* y' = -y, y(0) = 1. */
Problem Decay();
/* y' = lambda (y - cos t) - sin t, y(0) = 1, solution cos t; *lambda must
 * outlive the problem. */
Problem ProtheroRobinson(realtype *lambda);
/* y1' = y2, y2' = -y1, y(0) = (1, 0), solution (cos t, -sin t). */
Problem Oscillator();
/* Restricted three-body problem with the periodic Arenstorf orbit. */
Problem Arenstorf();
constexpr realtype ARENSTORF_PERIOD = 17.0652165601579625588917206249;

/* Robertson kinetics, the stiff test of the direct solvers: three
 * species, rate constants 0.04, 1e4 and 3e7, total mass y1 + y2 + y3
 * conserved. RobertsonDerivative writes f(u) into du; RobertsonJacobian
 * is element (i, j) of df/du at u. Suites wrap them in right-hand sides and
 * Jacobians that count their calls in their own user data. */
void RobertsonDerivative(const realtype *u, realtype *du);
realtype RobertsonJacobian(const realtype *u, long i, long j);

/* Wraps a right-hand side and returns fail_value instead of calling it
 * on the calls for which ShouldFail says so. Calls are numbered from 1. */
struct RhsFault {
  HXRhsFn inner = nullptr;
  void *inner_data = nullptr;
  long calls = 0;
  /* Calls first_fail .. first_fail + fail_count - 1 fail (0: none). */
  long first_fail = 0;
  long fail_count = 0;
  /* Every call at t >= fail_from_t fails as well (unless infinite). */
  realtype fail_from_t = std::numeric_limits<realtype>::infinity();
  /* Calls at exactly t == t_exact after the first such call fail. */
  bool fail_repeat_at_t = false;
  realtype t_exact = 0.0;
  long calls_at_t = 0;
  /* Once a call failed, every later call fails too. */
  bool sticky = false;
  bool failed = false;
  int fail_value = 1;
};
int FaultyRhs(realtype t, N_Vector y, N_Vector ydot, void *data);

/* Largest absolute deviation of y from the exact solution at t. */
realtype MaxError(const Problem &p, realtype t, N_Vector y);

}  // namespace hxtest

#endif
