/*
 * The forward solve (mode 20): checks of the output count, the output
 * times and the task, then one integrator call per output time, or, with
 * a monitor, single steps with a monitor call after each and the output
 * columns filled by interpolation. Outputs: status, the times reached, the
 * states and, when active, the quadratures, column by column, and the
 * sensitivities, one n-by-Ns page per output time.
 */
#include <algorithm>
#include <cmath>

#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_hostcall.h"
#include "hxg_inputs.h"
#include "hxg_ops.h"
#include "hxg_sens.h"
#include "nvm.h"

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_sens.h"

namespace {

const char *const HXG_SOLVE = "Halyx";

const hxgKeyword TASKS[] = {{"Normal", HX_NORMAL}, {"OneStep", HX_ONE_STEP}, {nullptr, 0}};

/* A failure of the solve: -1; the integrator or the gateway has reported. */
constexpr int HXG_SOLVE_FAILED = -1;

int fail(const char *msg) {
  hxgReport(HXG_ERROR, HXG_SOLVE, "%s", msg);
  return HXG_SOLVE_FAILED;
}

/* A negative integrator flag; a user function that failed in the host is
 * the reason, and its error is raised now that the integrator is back. */
int integratorFailure() {
  hxgRaisePendingHostError(HXG_SOLVE);
  return HXG_SOLVE_FAILED;
}

/* The output arrays and the values that every step of the solve needs. */
struct hxgSolve {
  void *mem;
  hxgPbData pb;
  const double *tout;
  long int ntout;
  int itask;
  double h;          /* direction of integration (a step size) */
  mxArray *t_out;    /* 1-by-ntout */
  mxArray *y_out;    /* n-by-ntout */
  mxArray *yq_out;   /* nq-by-ntout, with quadratures only */
  mxArray *ys_out;   /* n-by-ns-by-ntout, with sensitivities only */
};

int checkOutputCount(int nlhs, const hxgPbData pb) {
  int extra = (pb->Quadr ? 1 : 0) + (pb->Fsa ? 1 : 0);
  if (nlhs < 3 || nlhs < 3 + extra) return fail("Too few output arguments.");
  if (nlhs > 5 || (nlhs == 5 && extra < 2)) return fail("Too many output arguments.");
  return 0;
}

int readTimes(const mxArray *tout_in, hxgSolve *s) {
  /* An empty tout has no first output time to check or to reach. */
  if (!hxgInputDoubleArray(tout_in)) return fail("tout is not a real double array.");
  s->ntout = static_cast<long int>(mxGetNumberOfElements(tout_in));
  if (s->ntout == 0) return fail("tout is empty.");
  s->tout = mxGetPr(tout_in);
  for (long int k = 0; k < s->ntout; k++)
    if (std::isnan(s->tout[k])) return fail("Illegal value of tout.");
  if (s->ntout > 1 && s->pb->RootSet)
    return fail("More than one tout value prohibited with rootfinding enabled.");
  if (s->ntout > 1 && s->pb->TstopSet)
    return fail("More than one tout value prohibited with tstop enabled.");
  return 0;
}

/* Normal mode: the first output time may lie inside the last step but not
 * further back, and the times must follow the direction of integration. */
int checkNormalTimes(hxgSolve *s) {
  double tcur = 0.0;
  long int nst = 0;
  if (HalyxGetCurrentTime(s->mem, &tcur) != HX_SUCCESS) return HXG_SOLVE_FAILED;
  if (HalyxGetNumSteps(s->mem, &nst) != HX_SUCCESS) return HXG_SOLVE_FAILED;
  if (nst == 0) {
    s->h = s->tout[0] - tcur;
  } else {
    if (HalyxGetLastStep(s->mem, &s->h) != HX_SUCCESS) return HXG_SOLVE_FAILED;
    if ((s->tout[0] - tcur + s->h) * s->h < 0) return fail("Illegal value of tout.");
  }
  for (long int i = 1; i < s->ntout; i++)
    if ((s->tout[i] - s->tout[i - 1]) * s->h < 0) return fail("tout values are not monotonic.");
  return 0;
}

int checkOneStep(hxgSolve *s) {
  if (s->ntout > 1) return fail("More than one tout value prohibited in ONE_STEP mode.");
  if (s->pb->Mon) {
    hxgReport(HXG_WARNING, HXG_SOLVE, "Monitoring disabled in ONE_STEP mode.");
    s->pb->Mon = 0;
  }
  return 0;
}

void storeColumn(hxgSolve *s, long int k, double tret) {
  mxGetPr(s->t_out)[k] = tret;
  GetData(s->pb->Y, mxGetPr(s->y_out) + k * s->pb->n, s->pb->n);
  if (s->pb->Quadr) GetData(s->pb->YQ, mxGetPr(s->yq_out) + k * s->pb->nq, s->pb->nq);
  if (s->pb->Fsa) hxgStoreSens(s->pb, s->ys_out, k);
}

/* The quadratures and sensitivities at the time the integrator returned;
 * 0 or HXG_SOLVE_FAILED. */
int fetchQuadAndSens(hxgSolve *s) {
  double tret = 0.0;
  if (s->pb->Quadr && HalyxGetQuad(s->mem, &tret, s->pb->YQ) != HX_SUCCESS)
    return HXG_SOLVE_FAILED;
  if (s->pb->Fsa && HalyxGetSens(s->mem, &tret, s->pb->YS) != HX_SUCCESS)
    return HXG_SOLVE_FAILED;
  return 0;
}

int interpolate(hxgSolve *s, double t) {
  if (HalyxGetDky(s->mem, t, 0, s->pb->Y) != HX_SUCCESS) return HXG_SOLVE_FAILED;
  if (s->pb->Quadr && HalyxGetQuadDky(s->mem, t, 0, s->pb->YQ) != HX_SUCCESS)
    return HXG_SOLVE_FAILED;
  if (s->pb->Fsa && HalyxGetSensDky(s->mem, t, 0, s->pb->YS) != HX_SUCCESS)
    return HXG_SOLVE_FAILED;
  return 0;
}

int solveUnmonitored(hxgSolve *s) {
  int flag = 0;
  for (long int k = 0; k < s->ntout; k++) {
    double tret = 0.0;
    flag = hxgForwardStep(s->mem, s->tout[k], s->pb->Y, &tret, s->itask);
    if (flag < 0) return integratorFailure();
    if (fetchQuadAndSens(s) != 0) return HXG_SOLVE_FAILED;
    storeColumn(s, k, tret);
  }
  return flag;
}

/* One output time with a monitor call after every internal step. */
int solveMonitoredTime(hxgSolve *s, long int k, int *flag) {
  const double tk = s->tout[k];
  long int nst = 0;
  double tcur = 0.0;
  if (HalyxGetNumSteps(s->mem, &nst) != HX_SUCCESS) return HXG_SOLVE_FAILED;
  if (HalyxGetCurrentTime(s->mem, &tcur) != HX_SUCCESS) return HXG_SOLVE_FAILED;

  if (nst > 0 && (tcur - tk) * s->h >= 0) {
    *flag = 0;  /* already passed: interpolate without stepping */
  } else {
    /* Single steps escape the integrator's limit of steps per output time,
     * which counts within one call: without this count, a step size held
     * tiny would step toward tout for ever. */
    for (long int steps = 0;; steps++) {
      if (steps >= hxgData->mxsteps) {
        (void)HalyxGetCurrentTime(s->mem, &tcur);
        hxgReport(HXG_ERROR, HXG_SOLVE, "At t = %g, mxstep steps taken before reaching tout.",
                  tcur);
        return HXG_SOLVE_FAILED;
      }
      double tret = 0.0;
      *flag = hxgForwardStep(s->mem, tk, s->pb->Y, &tret, HX_ONE_STEP);
      if (*flag < 0) return integratorFailure();
      if (fetchQuadAndSens(s) != 0) return HXG_SOLVE_FAILED;
      if (!mxW_HalyxMonitor(HXG_MON_STEP, tret, s->pb->Y, s->pb->YQ, s->pb->YS, s->pb))
        return integratorFailure();
      if (*flag == HX_TSTOP_RETURN || *flag == HX_ROOT_RETURN) {
        storeColumn(s, k, tret);  /* the state at the stop time or root */
        return 0;
      }
      if ((tret - tk) * s->h >= 0) break;
    }
  }
  if (interpolate(s, tk) != 0) return HXG_SOLVE_FAILED;
  storeColumn(s, k, tk);
  return 0;
}

int solveMonitored(hxgSolve *s) {
  int flag = 0;
  for (long int k = 0; k < s->ntout; k++)
    if (solveMonitoredTime(s, k, &flag) != 0) return HXG_SOLVE_FAILED;
  return flag;
}

int solve(int nlhs, const mxArray *prhs[], hxgSolve *s) {
  if (!hxgData->ready)
    return fail("The last initialization failed; call HalyxReInit or HalyxInit before Halyx.");
  if (checkOutputCount(nlhs, s->pb) != 0) return HXG_SOLVE_FAILED;
  if (readTimes(prhs[0], s) != 0) return HXG_SOLVE_FAILED;
  if (hxgInputKeyword(prhs[1], TASKS, &s->itask) != HXG_KEYWORD_FOUND)
    return fail("Illegal value for itask.");
  if (s->itask == HX_NORMAL ? checkNormalTimes(s) != 0 : checkOneStep(s) != 0)
    return HXG_SOLVE_FAILED;

  s->t_out = mxCreateDoubleMatrix(1, s->ntout, mxREAL);
  s->y_out = mxCreateDoubleMatrix(s->pb->n, s->ntout, mxREAL);
  if (s->pb->Quadr) s->yq_out = mxCreateDoubleMatrix(s->pb->nq, s->ntout, mxREAL);
  if (s->pb->Fsa) s->ys_out = hxgSensOutput(s->pb, s->ntout);
  return s->pb->Mon ? solveMonitored(s) : solveUnmonitored(s);
}

}  // namespace

int HXG_Solve(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  hxgSolve s{hxgData->halyx_mem, hxgData->fwdPb, nullptr, 0, HX_NORMAL, 0.0,
             nullptr,             nullptr,         nullptr, nullptr};
  int status = solve(nlhs, prhs, &s);
  hxgSetStatus(nlhs, plhs, 0, status < 0 ? -1.0 : status);
  if (status < 0) {
    if (s.t_out != nullptr) mxDestroyArray(s.t_out);
    if (s.y_out != nullptr) mxDestroyArray(s.y_out);
    if (s.yq_out != nullptr) mxDestroyArray(s.yq_out);
    if (s.ys_out != nullptr) mxDestroyArray(s.ys_out);
    /* Every requested output is empty, also those that a failed count
     * check found in excess, which would otherwise be left undefined. */
    for (int k = 1; k < std::max(nlhs, 3); k++)
      hxgSetOutput(nlhs, plhs, k, mxCreateDoubleMatrix(0, 0, mxREAL));
    return -1;
  }
  hxgSetOutput(nlhs, plhs, 1, s.t_out);
  hxgSetOutput(nlhs, plhs, 2, s.y_out);
  if (s.yq_out != nullptr) hxgSetOutput(nlhs, plhs, 3, s.yq_out);
  if (s.ys_out != nullptr) hxgSetOutput(nlhs, plhs, s.yq_out != nullptr ? 4 : 3, s.ys_out);
  return status;
}
