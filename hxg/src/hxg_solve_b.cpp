/*
 * The backward solve (mode 21): checks of the output count, the output
 * times against the end of the forward pass and the direction of each
 * backward problem, then one call of the backward driver per output time,
 * which advances every backward problem together. Outputs: status, the
 * times reached and the states; with several backward problems each is a
 * cell array with one cell per problem, in the order of their indices.
 */
#include <cmath>
#include <cstdio>
#include <vector>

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
  mxArray *t;  /* 1-by-ntout */
  mxArray *y;  /* nB-by-ntout */
};

struct hxgSolveB {
  const double *tout;
  long int ntout;
  int itask;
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
  if (s->itask == HX_ONE_STEP && s->ntout > 1)
    return fail("More than one tout value prohibited in ONE_STEP mode.");
  return 0;
}

/* One solution slot per idxB. A record whose problem was never created
 * has no index in the integrator and gets none here. */
void allocate(hxgSolveB *s) {
  s->sol.assign(hxgData->NbckPb, hxgSolutionB{nullptr, nullptr, nullptr});
  for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next) {
    if (pb->index < 0 || pb->index >= hxgData->NbckPb) continue;
    hxgSolutionB &out = s->sol[pb->index];
    out.pb = pb;
    out.t = mxCreateDoubleMatrix(1, s->ntout, mxREAL);
    out.y = mxCreateDoubleMatrix(pb->n, s->ntout, mxREAL);
  }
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
      if (HalyxGetB(mem, out.pb->index, &tret, out.pb->Y) != HX_SUCCESS) return -1;
      mxGetPr(out.t)[k] = tret;
      GetData(out.pb->Y, mxGetPr(out.y) + k * out.pb->n, out.pb->n);
    }
  }
  return flag;
}

int solveB(int nlhs, const mxArray *prhs[], hxgSolveB *s) {
  if (nlhs < 3) return fail("Too few output arguments.");
  if (nlhs > 3) return fail("Too many output arguments.");
  hxgDropUncreatedBackward();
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
  allocate(s);
  return advance(s);
}

/* Output k: the arrays of field of every problem, one matrix for a
 * single problem, else a cell array by idxB. */
mxArray *collectOutput(const hxgSolveB &s, mxArray *hxgSolutionB::*field) {
  if (s.sol.size() == 1) return s.sol[0].*field;
  mxArray *c = mxCreateCellMatrix(s.sol.size(), 1);
  for (size_t i = 0; i < s.sol.size(); i++)
    if (s.sol[i].*field != nullptr) mxSetCell(c, i, s.sol[i].*field);
  return c;
}

}  // namespace

int HXG_SolveB(int, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  hxgSolveB s{nullptr, 0, HX_NORMAL, {}};
  int status = solveB(nlhs, prhs, &s);
  hxgSetStatus(nlhs, plhs, 0, status < 0 ? -1.0 : status);
  if (status < 0) {
    for (hxgSolutionB &out : s.sol) {
      if (out.t != nullptr) mxDestroyArray(out.t);
      if (out.y != nullptr) mxDestroyArray(out.y);
    }
    for (int k = 1; k < (nlhs > 3 ? nlhs : 3); k++)
      hxgSetOutput(nlhs, plhs, k, mxCreateDoubleMatrix(0, 0, mxREAL));
    return -1;
  }
  hxgSetOutput(nlhs, plhs, 1, collectOutput(s, &hxgSolutionB::t));
  hxgSetOutput(nlhs, plhs, 2, collectOutput(s, &hxgSolutionB::y));
  return status;
}
