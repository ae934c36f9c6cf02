/*
 * Reference problems of the integrator tests and the failing right-hand
 * side wrapper.
 */
#include "support/hx_test_problems.h"

#include <cmath>

#include "nvector/nvector_serial.h"

namespace hxtest {

namespace {

int DecayRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  NV_Ith_S(ydot, 0) = -NV_Ith_S(y, 0);
  return 0;
}
void DecayExact(realtype t, realtype *y, void *) { y[0] = std::exp(-t); }

// The lambda term vanishes on y = cos t, so the solution stays cos t whatever lambda is. Lambda is
// read through data on each call, so data must not be null.
int PrRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const realtype lambda = *static_cast<realtype *>(data);
  NV_Ith_S(ydot, 0) = lambda * (NV_Ith_S(y, 0) - std::cos(t)) - std::sin(t);
  return 0;
}
void PrExact(realtype t, realtype *y, void *) { y[0] = std::cos(t); }

int OscRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  NV_Ith_S(ydot, 0) = NV_Ith_S(y, 1);
  NV_Ith_S(ydot, 1) = -NV_Ith_S(y, 0);
  return 0;
}
void OscExact(realtype t, realtype *y, void *) {
  y[0] = std::cos(t);
  y[1] = -std::sin(t);
}

int ArenstorfRhs(realtype, N_Vector yv, N_Vector ydot, void *) {
  const realtype mu = 0.012277471;
  const realtype mup = 1.0 - mu;
  const realtype *y = NV_DATA_S(yv);
  realtype *d = NV_DATA_S(ydot);
  // The power 1.5 of a squared distance is the distance cubed. At the start y[0] = 0.994 lies
  // 0.006277471 from mup, so r2 is only about 2.5e-7.
  const realtype r1 = std::pow((y[0] + mu) * (y[0] + mu) + y[1] * y[1], 1.5);
  const realtype r2 = std::pow((y[0] - mup) * (y[0] - mup) + y[1] * y[1], 1.5);
  d[0] = y[2];
  d[1] = y[3];
  d[2] = y[0] + 2.0 * y[3] - mup * (y[0] + mu) / r1 - mu * (y[0] - mup) / r2;
  d[3] = y[1] - 2.0 * y[2] - mup * y[1] / r1 - mu * y[1] / r2;
  return 0;
}

}  // namespace

void RobertsonDerivative(const realtype *u, realtype *du) {
  du[0] = -0.04 * u[0] + 1.0e4 * u[1] * u[2];
  du[2] = 3.0e7 * u[1] * u[1];
  // Taken from the other two so that the three rates sum to zero; du[2] must therefore be set
  // first.
  du[1] = -du[0] - du[2];
}

realtype RobertsonJacobian(const realtype *u, long i, long j) {
  // Row i is the species and column j the variable; each column sums to zero, as conserved mass
  // requires. Indices outside 0 to 2 are not checked.
  const realtype J[3][3] = {{-0.04, 1.0e4 * u[2], 1.0e4 * u[1]},
                            {0.04, -1.0e4 * u[2] - 6.0e7 * u[1], -1.0e4 * u[1]},
                            {0.0, 6.0e7 * u[1], 0.0}};
  return J[i][j];
}

Problem Decay() { return {"Decay", {1.0}, DecayRhs, DecayExact, nullptr}; }

Problem ProtheroRobinson(realtype *lambda) {
  return {"ProtheroRobinson", {1.0}, PrRhs, PrExact, lambda};
}

Problem Oscillator() { return {"Oscillator", {1.0, 0.0}, OscRhs, OscExact, nullptr}; }

Problem Arenstorf() {
  return {"Arenstorf",
          {0.994, 0.0, 0.0, -2.00158510637908252240537862224},
          ArenstorfRhs,
          nullptr,
          nullptr};
}

int FaultyRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  RhsFault *fault = static_cast<RhsFault *>(data);
  // Counting comes before the tests, so the first call is number 1. With first_fail = 3 and
  // fail_count = 2, calls 3 and 4 fail.
  fault->calls++;
  bool fail = fault->first_fail > 0 && fault->calls >= fault->first_fail &&
              fault->calls < fault->first_fail + fault->fail_count;
  if (t >= fault->fail_from_t) fail = true;
  // The increment is reached only when the flag is set and t matches exactly. The first such call
  // finds 0 and passes; later ones fail.
  if (fault->fail_repeat_at_t && t == fault->t_exact && fault->calls_at_t++ > 0) fail = true;
  if (fault->sticky && fault->failed) fail = true;
  if (fail) {
    fault->failed = true;
    // A failing call leaves ydot unwritten and does not reach inner.
    return fault->fail_value;
  }
  return fault->inner(t, y, ydot, fault->inner_data);
}

// Needs a problem with an exact solution: p.exact is called unchecked, and Arenstorf has none.
realtype MaxError(const Problem &p, realtype t, N_Vector y) {
  std::vector<realtype> exact(p.y0.size());
  p.exact(t, exact.data(), p.data);
  realtype err = 0.0;
  for (size_t i = 0; i < exact.size(); i++)
    err = std::fmax(err, std::fabs(NV_Ith_S(y, i) - exact[i]));
  return err;
}

}  // namespace hxtest
