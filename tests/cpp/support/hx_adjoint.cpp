/*
 * Computes the gradient of g = c · y(T) with respect to the initial state y0 in independent ways,
 * so that tests can compare them. AdjointGradient integrates forward to T, then integrates the
 * adjoint system backward from yB(T) = c to 0, where yB is the gradient. FiniteDifferenceGradient
 * repeats tight forward integrations from shifted initial states, and one problem also has a
 * closed form. Each problem carries its right-hand side, Jacobian, horizon and weights, and the
 * backward callbacks receive it through their user-data pointer.
 */
#include "support/hx_adjoint.h"

#include <cmath>

#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "nvector/nvector_serial.h"
#include "support/hx_test_problems.h"

namespace hxtest {

namespace {

int DeclineRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  const realtype y1 = NV_Ith_S(y, 0), y2 = NV_Ith_S(y, 1);
  NV_Ith_S(ydot, 0) = -y1 * y1;
  NV_Ith_S(ydot, 1) = -y1 * y2;
  return 0;
}

// J is row-major, J[2 * i + j] = df_i/dy_j, the layout MinusJacobianTransposed expects.
void DeclineJac(const realtype *y, realtype *J) {
  J[0] = -2.0 * y[0];
  J[1] = 0.0;
  J[2] = -y[1];
  J[3] = -y[0];
}

int RobertsonRhs(realtype, N_Vector y, N_Vector ydot, void *) {
  RobertsonDerivative(NV_DATA_S(y), NV_DATA_S(ydot));
  return 0;
}

void RobertsonJac(const realtype *y, realtype *J) {
  for (long i = 0; i < 3; i++)
    for (long j = 0; j < 3; j++) J[3 * i + j] = RobertsonJacobian(y, i, j);
}

/* -J(y)^T, row-major. */
std::vector<realtype> MinusJacobianTransposed(const AdjointProblem &p, N_Vector y) {
  const size_t n = p.y0.size();
  std::vector<realtype> J(n * n), JB(n * n);
  p.jac(NV_DATA_S(y), J.data());
  // For Decline at y = (1.5, 0.5), J = [-3, 0; -0.5, -1.5] becomes JB = [3, 0.5; 0, 1.5].
  for (size_t i = 0; i < n; i++)
    for (size_t j = 0; j < n; j++) JB[i * n + j] = -J[j * n + i];
  return JB;
}

// AdjointRhsB is linear in yB, so its Jacobian is the matrix M itself and depends on the forward
// state y alone.
int DenseJacB(long int n, realtype, N_Vector y, N_Vector, N_Vector, DlsMat JB, void *problem,
              N_Vector, N_Vector, N_Vector) {
  const std::vector<realtype> M =
      MinusJacobianTransposed(*static_cast<const AdjointProblem *>(problem), y);
  for (long i = 0; i < n; i++)
    for (long j = 0; j < n; j++) DENSE_ELEM(JB, i, j) = M[i * n + j];
  return 0;
}

int BandJacB(long int n, long int mu, long int ml, realtype, N_Vector y, N_Vector, N_Vector,
             DlsMat JB, void *problem, N_Vector, N_Vector, N_Vector) {
  const std::vector<realtype> M =
      MinusJacobianTransposed(*static_cast<const AdjointProblem *>(problem), y);
  // Only entries within mu above and ml below the diagonal are written, since band storage has no
  // room for others; the bounds clip each column to rows 0..n-1.
  for (long j = 0; j < n; j++)
    for (long i = std::max(0L, j - mu); i <= std::min(n - 1, j + ml); i++)
      BAND_ELEM(JB, i, j) = M[i * n + j];
  return 0;
}

// Takes y0 separately from the problem so that callers can perturb it. The tolerances are tight
// because integration error in g is later divided by the small difference step. A failed
// integration gives NAN, which carries through into the gradient.
realtype Functional(const AdjointProblem &p, const std::vector<realtype> &y0) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  Vec y = MakeVec(y0);
  const long n = static_cast<long>(y0.size());
  HalyxInit(mem.get(), p.f, 0.0, y.get());
  HalyxSStolerances(mem.get(), 1.0e-12, 1.0e-16);
  HalyxSetMaxNumSteps(mem.get(), 1000000);
  HXDense(mem.get(), n);
  realtype t;
  if (Halyx(mem.get(), p.T, y.get(), &t, HX_NORMAL) < 0) return NAN;
  realtype g = 0.0;
  for (long i = 0; i < n; i++) g += p.c[i] * NV_Ith_S(y.get(), i);
  return g;
}

}  // namespace

AdjointProblem Decline() { return {"Decline", {1.5, 0.5}, 3.0, DeclineRhs, DeclineJac, {1.0, 1.0}}; }

std::vector<realtype> DeclineGradient(const AdjointProblem &p) {
  // The solution is y1 = a / (1 + a t), y2 = b / (1 + a t), so g = (a + b) / d. For a = 1.5, b =
  // 0.5, T = 3, d is 5.5 and the gradient is about (-0.0165, 0.1818).
  const realtype a = p.y0[0], b = p.y0[1], d = 1.0 + a * p.T;
  return {(1.0 - b * p.T) / (d * d), 1.0 / d};
}

AdjointProblem RobertsonAdjoint() {
  return {"Robertson", {1.0, 0.0, 0.0}, 4.0, RobertsonRhs, RobertsonJac, {0.0, 0.0, 1.0}};
}

// The adjoint equation yB' = -J(y)^T yB, with y the forward solution at the same time.
int AdjointRhsB(realtype, N_Vector y, N_Vector yB, N_Vector yBdot, void *problem) {
  const AdjointProblem &p = *static_cast<const AdjointProblem *>(problem);
  const std::vector<realtype> M = MinusJacobianTransposed(p, y);
  const size_t n = p.y0.size();
  for (size_t i = 0; i < n; i++) {
    realtype s = 0.0;
    for (size_t j = 0; j < n; j++) s += M[i * n + j] * NV_Ith_S(yB, j);
    NV_Ith_S(yBdot, i) = s;
  }
  return 0;
}

AdjointRun::AdjointRun(const AdjointProblem &p, const AdjointSetup &s)
    : p_(p), s_(s), mem_(HalyxCreate(s.lmmF, s.lmmF == HX_BDF ? HX_NEWTON : HX_FUNCTIONAL)) {
  log_.Attach(mem());
  Vec y0 = MakeVec(p.y0);
  HalyxInit(mem(), p.f, 0.0, y0.get());
  HalyxSetUserData(mem(), p.data);
  HalyxSStolerances(mem(), s.rtol, s.rtol * s.atolScale);
  HalyxSetMaxNumSteps(mem(), 100000);
  // Newton iteration needs a linear solver; functional iteration, chosen for other methods, does
  // not.
  if (s.lmmF == HX_BDF) HXDense(mem(), static_cast<long>(p.y0.size()));
  HalyxAdjInit(mem(), s.Nd, s.interp);
}

int AdjointRun::Forward(int *ncheck) {
  Vec y = NewVec(static_cast<long>(p_.y0.size()));
  realtype t;
  return HalyxF(mem(), p_.T, y.get(), &t, HX_NORMAL, ncheck);
}

// Returns the index of the new backward problem, or the first failing flag; each call is skipped
// once one has failed. Call it after Forward, as AdjointGradient does.
int AdjointRun::AddBackward(realtype tB0, const std::vector<realtype> &cB) {
  const long n = static_cast<long>(p_.y0.size());
  const int iterB = (s_.solverB == SolverB::Functional) ? HX_FUNCTIONAL : HX_NEWTON;
  int which = -1;
  int flag = HalyxCreateB(mem(), s_.lmmB, iterB, &which);
  Vec yB0 = MakeVec(cB);
  if (flag == HX_SUCCESS) flag = HalyxInitB(mem(), which, AdjointRhsB, tB0, yB0.get());
  if (flag == HX_SUCCESS)
    flag = HalyxSStolerancesB(mem(), which, s_.rtol, s_.rtol * s_.atolScale);
  if (flag == HX_SUCCESS) flag = HalyxSetUserDataB(mem(), which, &p_);
  if (flag == HX_SUCCESS) flag = HalyxSetMaxNumStepsB(mem(), which, 100000);
  const bool dense = s_.solverB == SolverB::Dense || s_.solverB == SolverB::DenseUserJac;
  const bool band = s_.solverB == SolverB::Band || s_.solverB == SolverB::BandUserJac;
  if (flag == HX_SUCCESS && dense) flag = HXDenseB(mem(), which, n);
  // Half-bandwidths of n - 1 cover the full matrix, so the band solver drops no entry.
  if (flag == HX_SUCCESS && band) flag = HXBandB(mem(), which, n, n - 1, n - 1);
  // The Jacobian function belongs to the linear solver, so it is set after that solver is
  // attached.
  if (flag == HX_SUCCESS && s_.solverB == SolverB::DenseUserJac)
    flag = HXDlsSetDenseJacFnB(mem(), which, DenseJacB);
  if (flag == HX_SUCCESS && s_.solverB == SolverB::BandUserJac)
    flag = HXDlsSetBandJacFnB(mem(), which, BandJacB);
  return (flag == HX_SUCCESS) ? which : flag;
}

// An empty vector signals failure at any stage.
std::vector<realtype> AdjointGradient(const AdjointProblem &p, const AdjointSetup &s,
                                      int *ncheck) {
  AdjointRun run(p, s);
  if (run.Forward(ncheck) < 0) return {};
  const int which = run.AddBackward(p.T, p.c);
  if (which < 0 || HalyxB(run.mem(), 0.0, HX_NORMAL) < 0) return {};
  Vec yB = NewVec(static_cast<long>(p.y0.size()));
  // Starting from -1 makes the check for t = 0 fail unless the backward run really reports time 0.
  realtype t = -1.0;
  if (HalyxGetB(run.mem(), which, &t, yB.get()) != HX_SUCCESS || t != 0.0) return {};
  return Values(yB.get());
}

std::vector<realtype> FiniteDifferenceGradient(const AdjointProblem &p, realtype delta) {
  std::vector<realtype> grad(p.y0.size());
  for (size_t i = 0; i < p.y0.size(); i++) {
    std::vector<realtype> up = p.y0, down = p.y0;
    up[i] += delta;
    down[i] -= delta;
    // Central differences have an error of order delta squared and cost two integrations per
    // component.
    grad[i] = (Functional(p, up) - Functional(p, down)) / (2.0 * delta);
  }
  return grad;
}

}  // namespace hxtest
