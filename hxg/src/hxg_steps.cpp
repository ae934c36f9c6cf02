/*
 * Single steps collected in the module (mode 23): the integrator is called
 * in one-step mode toward tout until it reaches tout, returns at a root,
 * or has taken the given number of steps, and every step comes back at
 * once. A caller that wants every step (hxode) then pays one module call
 * per batch of steps rather than one front-end call per step.
 *
 * Inputs: tout, the number of steps allowed, the fractions of a step at
 * which to interpolate points inside it (a row, may be empty), the end of
 * the last step returned (a root return in between ends no step), whether
 * to record the interpolating polynomial of each step, and the time of the
 * last step recorded so.
 * Outputs: status, time and state of the last return (as in one-step
 * mode), then the times (a row) and states (columns) of the steps with
 * their inner points, the number of steps, and when asked the recorded
 * steps: their times, orders and the scaled derivatives y^(k)/k!,
 * k = 0..q, q+1 columns per step.
 * A root return is not among the collected steps; the caller handles it.
 */
#include <cmath>
#include <vector>

#include "hxg_backward.h"
#include "hxg_hostcall.h"
#include "hxg_inputs.h"
#include "hxg_ops.h"
#include "hxg_vector.h"
#include "nvm.h"

#include "halyxs/halyxs.h"

namespace {

const char *const HXG_STEPS = "Halyx";

/* The inputs and the columns collected so far. */
struct hxgSteps {
  void *mem;
  hxgPbData pb;
  double tout;
  long int budget;
  const double *frac;        /* fractions of the step for the inner points */
  long int nfrac;
  double tprev;              /* end of the last step returned */
  bool dense;
  double tdense;             /* time of the last recorded step */
  N_Vector work;             /* interpolated values */
  std::vector<double> t, y;  /* outputs: times and states */
  long int nsteps;
  std::vector<double> td, qd, d;  /* recorded steps: times, orders, derivatives */
};

int fail(const char *msg) {
  hxgReport(HXG_ERROR, HXG_STEPS, "%s", msg);
  return -1;
}

int readInputs(const mxArray *prhs[], hxgSteps *s) {
  double budget = 0.0;
  double dense = 0.0;
  if (!hxgInputScalar(prhs[0], &s->tout) || !std::isfinite(s->tout))
    return fail("tout must be a finite real scalar.");
  if (!hxgInputScalar(prhs[1], &budget) || !(budget >= 1) || budget > 1e15)
    return fail("The number of steps must be positive.");
  if (!hxgInputDoubleArray(prhs[2])) return fail("The step fractions must be real doubles.");
  if (!hxgInputScalar(prhs[3], &s->tprev))
    return fail("The end of the last step must be a real scalar.");
  if (!hxgInputScalar(prhs[4], &dense) || !hxgInputScalar(prhs[5], &s->tdense))
    return fail("The dense flag and the last recorded time must be real scalars.");
  s->budget = static_cast<long int>(budget);
  s->frac = mxGetPr(prhs[2]);
  s->nfrac = static_cast<long int>(mxGetNumberOfElements(prhs[2]));
  for (long int j = 0; j < s->nfrac; j++)
    if (!(s->frac[j] > 0 && s->frac[j] < 1)) return fail("The step fractions must lie in (0, 1).");
  s->dense = dense != 0;
  return 0;
}

void append(std::vector<double> &to, N_Vector v, long int n) {
  std::size_t at = to.size();
  to.resize(at + static_cast<std::size_t>(n));
  GetData(v, to.data() + at, n);
}

/* The interpolating polynomial of the step just taken, once per step:
 * y^(k)(tcur) / k! for k = 0..qlast. */
int recordStep(hxgSteps *s) {
  double tcur = 0.0;
  int q = 0;
  if (HalyxGetCurrentTime(s->mem, &tcur) != HX_SUCCESS) return -1;
  if (tcur == s->tdense) return 0;
  if (HalyxGetLastOrder(s->mem, &q) != HX_SUCCESS) return -1;
  double factorial = 1.0;
  for (int k = 0; k <= q; k++) {
    if (k > 0) factorial *= k;
    if (HalyxGetDky(s->mem, tcur, k, s->work) != HX_SUCCESS) return -1;
    std::size_t at = s->d.size();
    append(s->d, s->work, s->pb->n);
    for (std::size_t i = at; i < s->d.size(); i++) s->d[i] /= factorial;
  }
  s->td.push_back(tcur);
  s->qd.push_back(q);
  s->tdense = tcur;
  return 0;
}

/* The outputs of a step from tprev to tn: the inner points, then its end. */
int stepOutputs(hxgSteps *s, double tprev, double tn) {
  for (long int j = 0; j < s->nfrac; j++) {
    double tk = tprev + s->frac[j] * (tn - tprev);
    if (HalyxGetDky(s->mem, tk, 0, s->work) != HX_SUCCESS) return -1;
    s->t.push_back(tk);
    append(s->y, s->work, s->pb->n);
  }
  s->t.push_back(tn);
  append(s->y, s->pb->Y, s->pb->n);
  return 0;
}

/* Steps until tout, a root or the budget; the flag of the last return. */
int collect(hxgSteps *s, double *tret) {
  int flag = 0;
  double tprev = s->tprev;
  while (s->nsteps < s->budget) {
    flag = hxgForwardStep(s->mem, s->tout, s->pb->Y, tret, HX_ONE_STEP);
    if (flag < 0) {
      hxgRaisePendingHostError(HXG_STEPS);
      return -1;
    }
    if (s->dense && recordStep(s) != 0) return -1;
    if (flag == HX_ROOT_RETURN) break;
    if (stepOutputs(s, tprev, *tret) != 0) return -1;
    tprev = *tret;
    s->nsteps++;
    if (flag == HX_TSTOP_RETURN || *tret == s->tout) break;
  }
  return flag;
}

mxArray *rowOf(const std::vector<double> &v) {
  mxArray *a = mxCreateDoubleMatrix(1, static_cast<mwSize>(v.size()), mxREAL);
  for (std::size_t i = 0; i < v.size(); i++) mxGetPr(a)[i] = v[i];
  return a;
}

mxArray *columnsOf(const std::vector<double> &v, long int n) {
  mwSize cols = n > 0 ? static_cast<mwSize>(v.size() / static_cast<std::size_t>(n)) : 0;
  mxArray *a = mxCreateDoubleMatrix(static_cast<mwSize>(n), cols, mxREAL);
  for (std::size_t i = 0; i < v.size(); i++) mxGetPr(a)[i] = v[i];
  return a;
}

void setOutputs(int nlhs, mxArray *plhs[], const hxgSteps &s, double tret) {
  const long int n = s.pb->n;
  mxArray *yn = mxCreateDoubleMatrix(static_cast<mwSize>(n), 1, mxREAL);
  GetData(s.pb->Y, mxGetPr(yn), n);
  hxgSetOutput(nlhs, plhs, 1, mxCreateDoubleScalar(tret));
  hxgSetOutput(nlhs, plhs, 2, yn);
  hxgSetOutput(nlhs, plhs, 3, rowOf(s.t));
  hxgSetOutput(nlhs, plhs, 4, columnsOf(s.y, n));
  hxgSetOutput(nlhs, plhs, 5, mxCreateDoubleScalar(static_cast<double>(s.nsteps)));
  hxgSetOutput(nlhs, plhs, 6, rowOf(s.td));
  hxgSetOutput(nlhs, plhs, 7, rowOf(s.qd));
  hxgSetOutput(nlhs, plhs, 8, columnsOf(s.d, n));
}

}  // namespace

int HXG_SolveSteps(int, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  int status = -1;
  if (!hxgData->ready) {
    fail("The last initialization failed; call HalyxReInit or HalyxInit before Halyx.");
  } else {
    hxgOwnedVector work(N_VClone(pb->Y));
    hxgSteps s{hxgData->halyx_mem, pb, 0.0, 0, nullptr, 0, 0.0, false, 0.0, work.get(),
               {}, {}, 0, {}, {}, {}};
    double tret = 0.0;
    if (!work)
      fail("A memory request failed.");
    else if (readInputs(prhs, &s) == 0)
      status = collect(&s, &tret);
    if (status >= 0) setOutputs(nlhs, plhs, s, tret);
  }
  hxgSetStatus(nlhs, plhs, 0, status);
  for (int k = 1; status < 0 && k < nlhs; k++)
    hxgSetOutput(nlhs, plhs, k, mxCreateDoubleMatrix(0, 0, mxREAL));
  return status;
}
