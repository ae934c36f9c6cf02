/*
 * Parameter-dependent problems of the sensitivity tests and the set-up
 * that every sensitivity suite shares: Robertson kinetics with its three
 * rate constants, y' = -p y with its exact sensitivity, user sensitivity
 * right-hand sides in both forms, and the choices a case makes
 * (corrector, right-hand side, error control, scaling, parameter subset).
 */
#ifndef HX_SENS_H
#define HX_SENS_H

#include <string>
#include <vector>

#include "halyxs/halyxs_quadsens.h"
#include "halyxs/halyxs_sens.h"
#include "support/hx_test_util.h"

namespace hxtest {

/* The user data of every problem here: the parameters (perturbed in place
 * by the difference quotients), the parameter of each sensitivity, and
 * fault injection for the sensitivity functions. */
struct SensData {
  std::vector<realtype> p;
  std::vector<int> plist;      /* parameter index of each sensitivity */
  long fs_calls = 0;           /* calls of the user sensitivity functions */
  long fs_fail_from = 0;       /* calls from this one on return fs_fail_value (0: none) */
  int fs_fail_value = 0;
  long fqs_calls = 0;          /* the same for fQS */
  long fqs_fail_from = 0;
  int fqs_fail_value = 0;
};

/* y1' = -p0 y1 + p1 y2 y3, y2' = p0 y1 - p1 y2 y3 - p2 y2^2, y3' = p2 y2^2. */
int RobertsonP(realtype t, N_Vector y, N_Vector ydot, void *data);
/* y' = -p0 y, y(0) = 1: s = -t exp(-p0 t). */
int DecayP(realtype t, N_Vector y, N_Vector ydot, void *data);

/* Sensitivity right-hand sides J s + df/dp_plist[i] of both problems in the
 * all-at-once and one-at-a-time forms; the data is a SensData. */
int RobertsonSensAll(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS,
                     N_Vector *ySdot, void *data, N_Vector tmp1, N_Vector tmp2);
int RobertsonSensOne(int Ns, realtype t, N_Vector y, N_Vector ydot, int is, N_Vector yS,
                     N_Vector ySdot, void *data, N_Vector tmp1, N_Vector tmp2);
int DecaySensAll(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS, N_Vector *ySdot,
                 void *data, N_Vector tmp1, N_Vector tmp2);
int DecaySensOne(int Ns, realtype t, N_Vector y, N_Vector ydot, int is, N_Vector yS,
                 N_Vector ySdot, void *data, N_Vector tmp1, N_Vector tmp2);

/* The quadrature q' = y1 and its sensitivities q_i' = s_i1. */
int FirstComponent(realtype t, N_Vector y, N_Vector yQdot, void *data);
int FirstComponentSens(int Ns, realtype t, N_Vector y, N_Vector *yS, N_Vector yQdot,
                       N_Vector *yQSdot, void *data, N_Vector tmp, N_Vector tmpQ);

/* How a case computes the sensitivity right-hand side. */
enum class SensRhs { UserAll, UserOne, DqCentered, DqForward, DqCenteredSplit, DqForwardSplit };
std::string Name(SensRhs rhs);
bool IsDq(SensRhs rhs);

/* A memory for the problem with sensitivities set up: the state with the
 * given tolerances and, under Newton iteration, a dense solver; Ns zero
 * initial sensitivities (or s0 when given); EE sensitivity tolerances;
 * parameters with scales pbar (empty: none) and the plist of data. */
struct SensSetup {
  HXRhsFn f;
  std::vector<realtype> y0;
  int lmm;
  int iter;
  realtype rtol;
  std::vector<realtype> atol;
  int ism;
  SensRhs rhs;
  bool errcon;
  std::vector<realtype> pbar;
};
Mem MakeSensMem(const SensSetup &s, SensData *data, ErrorLog *log = nullptr);

/* The state at the output times, one vector per time, of the problem
 * solved without sensitivities at the tolerances given, followed by the
 * quadrature of FirstComponent from 0 under the same tolerances. */
std::vector<std::vector<realtype>> SolveStates(HXRhsFn f, const std::vector<realtype> &y0,
                                               SensData *data,
                                               const std::vector<realtype> &touts,
                                               const std::vector<realtype> &atol,
                                               realtype rtol);

}  // namespace hxtest

#endif
