/*
 * Fixtures of the adjoint tests: problems y' = f(y) with their Jacobians,
 * the gradient of g = c^T y(T) with respect to y(0) by the adjoint method
 * (lambda' = -J(y)^T lambda, lambda(T) = c, gradient lambda(0)), and the
 * same gradient by central differences of tight forward solutions.
 */
#ifndef HX_ADJOINT_H
#define HX_ADJOINT_H

#include <string>
#include <vector>

#include "halyxs/halyxa.h"
#include "support/hx_test_util.h"

namespace hxtest {

struct AdjointProblem {
  std::string name;
  std::vector<realtype> y0;
  realtype T;                                  /* final time of the forward pass */
  HXRhsFn f;                                   /* right-hand side, user data below */
  void (*jac)(const realtype *y, realtype *J); /* df/dy, row-major N x N */
  std::vector<realtype> c;                     /* g = c^T y(T) */
  void *data = nullptr;                        /* user data of f */
};

/* y1' = -y1^2, y2' = -y1 y2: y1 = a / (1 + a t), y2 = b / (1 + a t), so
 * the gradient of y1(T) + y2(T) is ((1 - b T) / (1 + a T)^2, 1 / (1 + a T)). */
AdjointProblem Decline();
std::vector<realtype> DeclineGradient(const AdjointProblem &p);
/* Robertson kinetics up to T = 4 with g = y3(T). */
AdjointProblem RobertsonAdjoint();

enum class SolverB { Functional, Dense, DenseUserJac, Band, BandUserJac };

struct AdjointSetup {
  int interp;      /* HX_HERMITE or HX_POLYNOMIAL */
  long Nd;         /* steps between checkpoints */
  int lmmF;        /* forward method; BDF gets a dense solver */
  int lmmB;        /* backward method */
  SolverB solverB; /* backward corrector */
  realtype rtol;   /* both directions; abstol = rtol * atolScale */
  realtype atolScale;
};

/* The problem and its backward problems, owned together. */
class AdjointRun {
 public:
  AdjointRun(const AdjointProblem &p, const AdjointSetup &s);
  void *mem() const { return mem_.get(); }
  /* The forward pass to T; its driver flag. */
  int Forward(int *ncheck);
  /* A backward problem lambda(tB0) = cB with the setup's solver. */
  int AddBackward(realtype tB0, const std::vector<realtype> &cB);
  const AdjointProblem &problem() const { return p_; }
  ErrorLog &log() { return log_; }

 private:
  AdjointProblem p_;
  AdjointSetup s_;
  ErrorLog log_;
  Mem mem_;
};

/* lambda(0) of one backward problem from T, or an empty vector when a
 * call failed; *ncheck the checkpoints of the forward pass. */
std::vector<realtype> AdjointGradient(const AdjointProblem &p, const AdjointSetup &s,
                                      int *ncheck = nullptr);

/* Central differences of g over tight forward solutions. */
std::vector<realtype> FiniteDifferenceGradient(const AdjointProblem &p, realtype delta);

/* The backward right-hand side -J(y)^T yB; user data the problem. */
int AdjointRhsB(realtype t, N_Vector y, N_Vector yB, N_Vector yBdot, void *problem);

}  // namespace hxtest

#endif
