/*
 * The backward solve (mode 21): checks of the output count, the output
 * times against the end of the forward pass and the direction of each
 * backward problem, then one call of the backward driver per output time,
 * which advances every backward problem together; a single monitored
 * problem is instead advanced one step at a time with a monitor call
 * after each. Outputs: status, the times reached, the states and, when
 * some problem has quadratures, the quadratures; with several backward
 * problems each is a cell array with one cell per problem, in the order
 * of their indices (a problem without quadratures has an empty cell).
 */
#include <cmath>
#include <cstdio>
#include <vector>

#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_hostcall.h"
#include "hxg_inputs.h"
#include "nvm.h"

namespace {

const char *const HXG_SOLVE_B = "HalyxB";

const hxgKeyword TASKS[] = {{"Normal", HX_NORMAL}, {"OneStep", HX_ONE_STEP}, {nullptr, 0}};

int fail(const char *msg) {
  hxgReport(HXG_ERROR, HXG_SOLVE_B, "%s", msg);
  return -1;
}

/* The output arrays of one backward problem. */
struct hxgSolutionB {
  hxgPbData pb;
  mxArray *t;   /* 1-by-ntout */
  mxArray *y;   /* nB-by-ntout */
  mxArray *yq;  /* nqB-by-ntout; none without quadratures */
};

struct hxgSolveB {
  const double *tout;
  long int ntout;
  int itask;
  bool any_quadr;                 /* some problem has quadratures */
  bool any_mon;                   /* some problem has a monitor */
  std::vector<hxgSolutionB> sol;  /* by idxB */
};

int readTimesB(const mxArray *tout_in, hxgSolveB *s) {
  if (!hxgInputDoubleArray(tout_in)) return fail("toutB is not a real double array.");
  s->ntout = static_cast<long int>(mxGetNumberOfElements(tout_in));
  if (s->ntout == 0) return fail("toutB is empty.");
  s->tout = mxGetPr(tout_in);
  for (long int k = 0; k < s->ntout; k++)
    if (std::isnan(s->tout[k])) return fail("Illegal value of tout.");
  return 0;
}

/* The first backward output time must not lie beyond the end of the
 * forward pass; h gets the forward direction. The end is that of the
 * newest checkpoint's interval: a backward solve re-integrates the
 * forward problem from older checkpoints, which leaves the forward
 * integrator's current time anywhere inside the pass. */
int checkForwardEnd(const hxgSolveB *s, double *h) {
  void *mem = hxgData->halyx_mem;
  int count = 0;
  *h = 0.0;
  if (HalyxGetAdjNumCheckPoints(mem, &count) != HX_SUCCESS) return -1;
  if (count == 0) return 0;  /* no forward pass yet: the driver reports it */
  std::vector<HXadjCheckPointRec> ck(count);
  if (HalyxGetAdjCheckPointsInfo(mem, ck.data()) != HX_SUCCESS) return -1;
  double tend = ck[0].t1;
  *h = tend - ck[count - 1].t0;
  if ((tend - s->tout[0]) * *h < 0) return fail("tout value in wrong direction.");
  return 0;
}

/* Where a backward problem stands: its time, its steps and, once it has
 * taken one, its last step (else 0). 0 or -1. */
int position(hxgPbData pb, double *tBcur, long int *nst, double *hB) {
  void *memB = HalyxGetAdjHalyxBmem(hxgData->halyx_mem, pb->index);
  if (memB == nullptr) return -1;
  *hB = 0.0;
  if (HalyxGetCurrentTime(memB, tBcur) != HX_SUCCESS) return -1;
  if (HalyxGetNumSteps(memB, nst) != HX_SUCCESS) return -1;
  if (*nst > 0 && HalyxGetLastStep(memB, hB) != HX_SUCCESS) return -1;
  return 0;
}

/* The direction checks of a single backward problem. */
int checkOne(const hxgSolveB *s, hxgPbData pb) {
  double tBcur = 0.0, hB = 0.0;
  long int nst = 0;
  if (position(pb, &tBcur, &nst, &hB) != 0) return -1;
  if (nst == 0) {
    hB = s->tout[0] - tBcur;
  } else if ((s->tout[0] - tBcur + hB) * hB < 0) {
    return fail("Illegal value of tout.");
  }
  for (long int i = 1; i < s->ntout; i++)
    if ((s->tout[i] - s->tout[i - 1]) * hB < 0) return fail("tout values are not monotonic.");
  return 0;
}

/* The checks of several problems; h is the forward direction. */
int checkMore(const hxgSolveB *s, double h) {
  char msg[80];
  for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next) {
    double tBcur = 0.0, hB = 0.0;
    long int nst = 0;
    if (position(pb, &tBcur, &nst, &hB) != 0) return -1;
    if (nst > 0 && (s->tout[0] - tBcur + hB) * hB < 0) {
      std::snprintf(msg, sizeof msg, "HalyxB:: illegal value of tout (pb. %d).", pb->index + 1);
      return fail(msg);
    }
    for (long int i = 1; i < s->ntout; i++)
      if ((s->tout[i] - s->tout[i - 1]) * h > 0) {
        std::snprintf(msg, sizeof msg, "HalyxB:: tout values are not monotonic (pb. %d).",
                      pb->index + 1);
        return fail(msg);
      }
  }
  return 0;
}

int checkTask(const mxArray *itask_in, hxgSolveB *s) {
  if (hxgInputKeyword(itask_in, TASKS, &s->itask) != HXG_KEYWORD_FOUND)
    return fail("Illegal value for itask.");
  if (s->itask != HX_ONE_STEP) return 0;
  if (s->ntout > 1) return fail("More than one tout value prohibited in ONE_STEP mode.");
  if (s->any_mon) {
    hxgReport(HXG_WARNING, HXG_SOLVE_B, "Monitoring disabled in itask=HX_ONE_STEP");
    for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next) pb->Mon = 0;
    s->any_mon = false;
  }
  return 0;
}

/* One solution slot per idxB. A record whose problem was never created
 * has no index in the integrator and gets none here. */
void allocate(hxgSolveB *s) {
  s->sol.assign(hxgData->NbckPb, hxgSolutionB{nullptr, nullptr, nullptr, nullptr});
  for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next) {
    if (pb->index < 0 || pb->index >= hxgData->NbckPb) continue;
    hxgSolutionB &out = s->sol[pb->index];
    out.pb = pb;
    out.t = mxCreateDoubleMatrix(1, s->ntout, mxREAL);
    out.y = mxCreateDoubleMatrix(pb->n, s->ntout, mxREAL);
    if (pb->Quadr) out.yq = mxCreateDoubleMatrix(pb->nq, s->ntout, mxREAL);
  }
}

/* Column k of a problem's outputs: time tret, its state and quadratures
 * as they stand in the record. */
void storeColumnB(hxgSolutionB &out, long int k, double tret) {
  hxgPbData pb = out.pb;
  mxGetPr(out.t)[k] = tret;
  GetData(pb->Y, mxGetPr(out.y) + k * pb->n, pb->n);
  if (out.yq != nullptr) GetData(pb->YQ, mxGetPr(out.yq) + k * pb->nq, pb->nq);
}

/* The state and quadratures a problem reached into its record; 0 or -1. */
int fetchB(hxgPbData pb, double *tret) {
  void *mem = hxgData->halyx_mem;
  if (HalyxGetB(mem, pb->index, tret, pb->Y) != HX_SUCCESS) return -1;
  if (pb->Quadr && HalyxGetQuadB(mem, pb->index, tret, pb->YQ) != HX_SUCCESS) return -1;
  return 0;
}

int advance(hxgSolveB *s) {
  void *mem = hxgData->halyx_mem;
  int flag = 0;
  for (long int k = 0; k < s->ntout; k++) {
    flag = HalyxB(mem, s->tout[k], s->itask);
    if (flag < 0) {
      hxgRaisePendingHostError(HXG_SOLVE_B);
      return -1;
    }
    for (hxgSolutionB &out : s->sol) {
      if (out.pb == nullptr) continue;
      double tret = 0.0;
      if (fetchB(out.pb, &tret) != 0) return -1;
      storeColumnB(out, k, tret);
    }
  }
  return flag;
}

/* Where a problem stands, for the monitored steps; 0 or -1. */
int standing(void *memB, double *tcur, long int *nst) {
  if (HalyxGetNumSteps(memB, nst) != HX_SUCCESS) return -1;
  return HalyxGetCurrentTime(memB, tcur) == HX_SUCCESS ? 0 : -1;
}

/* One backward step of a monitored problem with its monitor call; the
 * time reached in *tret. 0 or -1. */
int monitoredStep(hxgPbData pb, double tk, double *tret, int *flag) {
  *flag = HalyxB(hxgData->halyx_mem, tk, HX_ONE_STEP);
  if (*flag < 0) {
    hxgRaisePendingHostError(HXG_SOLVE_B);
    return -1;
  }
  if (fetchB(pb, tret) != 0) return -1;
  if (mxW_HalyxMonitorB(HXG_MON_STEP, pb->index, *tret, pb->Y, pb->YQ, pb)) return 0;
  hxgRaisePendingHostError(HXG_SOLVE_B);
  return -1;
}

/* Output time k of a single monitored problem: single backward steps,
 * each followed by a monitor call, until tk is passed, then the solution
 * interpolated at tk. hB is the backward direction. */
int advanceMonitoredTime(hxgSolutionB &out, long int k, double tk, double hB, int *flag) {
  hxgPbData pb = out.pb;
  void *memB = HalyxGetAdjHalyxBmem(hxgData->halyx_mem, pb->index);
  double tcur = 0.0;
  long int nst = 0;
  if (memB == nullptr || standing(memB, &tcur, &nst) != 0) return -1;
  *flag = 0;
  if (nst == 0 || (tcur - tk) * hB < 0) {
    for (;;) {
      double tret = 0.0;
      if (monitoredStep(pb, tk, &tret, flag) != 0) return -1;
      if ((tret - tk) * hB >= 0) break;
      /* Every call takes a step or moves to an older interval; one that
       * did neither would repeat for ever. */
      const double tprev = tcur;
      const long int nprev = nst;
      if (standing(memB, &tcur, &nst) != 0) return -1;
      if (tcur == tprev && nst == nprev) {
        hxgReport(HXG_ERROR, HXG_SOLVE_B, "The backward problem made no progress at t = %g.",
                  tcur);
        return -1;
      }
    }
  }
  if (HalyxGetDky(memB, tk, 0, pb->Y) != HX_SUCCESS) return -1;
  if (pb->Quadr && HalyxGetQuadDky(memB, tk, 0, pb->YQ) != HX_SUCCESS) return -1;
  storeColumnB(out, k, tk);
  return 0;
}

/* A single monitored problem over all output times; hB as in checkOne. */
int advanceMonitored(hxgSolveB *s) {
  hxgSolutionB &out = s->sol[0];
  double tBcur = 0.0, hB = 0.0;
  long int nst = 0;
  if (position(out.pb, &tBcur, &nst, &hB) != 0) return -1;
  if (nst == 0) hB = s->tout[0] - tBcur;
  int flag = 0;
  for (long int k = 0; k < s->ntout; k++)
    if (advanceMonitoredTime(out, k, s->tout[k], hB, &flag) != 0) return -1;
  return flag;
}

/* Which features the backward records use. */
void survey(hxgSolveB *s) {
  for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next) {
    s->any_quadr = s->any_quadr || pb->Quadr;
    s->any_mon = s->any_mon || pb->Mon;
  }
}

int solveB(int nlhs, const mxArray *prhs[], hxgSolveB *s) {
  hxgDropUncreatedBackward();
  survey(s);
  if (nlhs < 3 || (nlhs == 3 && s->any_quadr)) return fail("Too few output arguments.");
  if (nlhs > 4) return fail("Too many output arguments.");
  if (hxgData->NbckPb == 0) return fail("No backward problems have been defined yet.");
  for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next)
    if (!pb->readyB) {
      char msg[160];
      std::snprintf(msg, sizeof msg,
                    "The last initialization of backward problem %d failed; call HalyxReInitB "
                    "before HalyxB.",
                    pb->index);
      return fail(msg);
    }
  if (readTimesB(prhs[0], s) != 0) return -1;
  double h = 0.0;
  if (checkForwardEnd(s, &h) != 0) return -1;
  if (checkTask(prhs[1], s) != 0) return -1;
  if (hxgData->NbckPb == 1 ? checkOne(s, hxgData->bckPb) != 0 : checkMore(s, h) != 0) return -1;
  if (hxgData->NbckPb > 1 && s->any_mon)
    return fail("Monitoring currently prohibited with more than one backward problem defined .");
  allocate(s);
  return s->any_mon ? advanceMonitored(s) : advance(s);
}

/* Output k: the arrays of field of every problem, one matrix for a
 * single problem, else a cell array by idxB; a problem without the
 * arrays has an empty matrix (in its cell). */
mxArray *collectOutput(const hxgSolveB &s, mxArray *hxgSolutionB::*field) {
  if (s.sol.size() == 1)
    return s.sol[0].*field != nullptr ? s.sol[0].*field : mxCreateDoubleMatrix(0, 0, mxREAL);
  mxArray *c = mxCreateCellMatrix(s.sol.size(), 1);
  for (size_t i = 0; i < s.sol.size(); i++)
    if (s.sol[i].*field != nullptr) mxSetCell(c, i, s.sol[i].*field);
  return c;
}

}  // namespace

int HXG_SolveB(int, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  hxgSolveB s{nullptr, 0, HX_NORMAL, false, false, {}};
  int status = solveB(nlhs, prhs, &s);
  hxgSetStatus(nlhs, plhs, 0, status < 0 ? -1.0 : status);
  if (status < 0) {
    for (hxgSolutionB &out : s.sol)
      for (mxArray *a : {out.t, out.y, out.yq})
        if (a != nullptr) mxDestroyArray(a);
    /* Every requested output is empty, also those in excess. */
    for (int k = 1; k < (nlhs > 3 ? nlhs : 3); k++)
      hxgSetOutput(nlhs, plhs, k, mxCreateDoubleMatrix(0, 0, mxREAL));
    return -1;
  }
  hxgSetOutput(nlhs, plhs, 1, collectOutput(s, &hxgSolutionB::t));
  hxgSetOutput(nlhs, plhs, 2, collectOutput(s, &hxgSolutionB::y));
  if (nlhs > 3) hxgSetOutput(nlhs, plhs, 3, collectOutput(s, &hxgSolutionB::yq));
  return status;
}
