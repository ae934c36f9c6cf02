/*
 * Statistics of the forward problem (mode 30) and of a backward one
 * (mode 31): the integrator's counters,
 * step sizes and orders in one structure, with sub-structures for root
 * functions, quadratures and the linear solver (built by its row of the
 * linear-solver table, hxg_linsol.h) and sensitivities. Features that
 * are off leave theirs empty.
 */
#include <vector>

#include "hxg_backward.h"
#include "hxg_linsol.h"
#include "hxg_ops.h"
#include "hxg_sens.h"

#include "halyxs/halyxs.h"

namespace {

// Builds the statistics structure handed back to the host, for the forward problem or for one
// backward problem. Each entry point creates a structure whose fields all start empty, then runs
// the fill helpers in turn on an integrator memory and the problem data that belongs to it. A
// helper returns 0 when it succeeds or its feature is off, and -1 when a query fails, which stops
// the chain. The structure is returned in either case, with the status as second output.
const char *const STATS_FIELDS[] = {"nst",    "nfe",      "nge",      "nsetups", "netf",
                                    "nnegf",  "nni",      "ncfn",     "qlast",   "qcur",
                                    "h0used", "hlast",    "hcur",     "tcur",    "RootInfo",
                                    "QuadInfo", "LSInfo", "FSAInfo"};
// The count follows the list: 18 pointers over the size of one gives 18, so a new name needs no
// second edit.
constexpr int N_STATS_FIELDS = sizeof STATS_FIELDS / sizeof STATS_FIELDS[0];

/* A backward problem has no root functions, constraints or sensitivities. */
const char *const STATS_FIELDS_B[] = {"nst",  "nfe",  "nge",  "nsetups", "netf",
                                      "nni",  "ncfn", "qlast", "qcur",   "h0used",
                                      "hlast", "hcur", "tcur", "QuadInfo", "LSInfo"};
constexpr int N_STATS_FIELDS_B = sizeof STATS_FIELDS_B / sizeof STATS_FIELDS_B[0];

mxArray *newStruct(const char *const *names, int count) {
  return mxCreateStructMatrix(1, 1, count, const_cast<const char **>(names));
}

// The name must be in the list the structure was created with, as mxSetField does not add fields.
// The structure takes ownership of the new scalar.
void setNumber(mxArray *s, const char *name, double v) {
  mxSetField(s, 0, name, mxCreateDoubleScalar(v));
}

/* The counters of an integrator memory; with_nnegf 0 for a backward
 * problem, whose structure has no "nnegf". */
int fillCounters(void *mem, mxArray *st, bool with_nnegf) {
  long int nst, nfe, nsetups, netf, nni, ncfn;
  int qlast, qcur;
  double h0used, hlast, hcur, tcur;
  // The results are matched by position, and neighbours share a type, so swapped arguments would
  // still compile.
  if (HalyxGetIntegratorStats(mem, &nst, &nfe, &nsetups, &netf, &qlast, &qcur, &h0used, &hlast,
                              &hcur, &tcur) != HX_SUCCESS)
    return -1;
  if (HalyxGetNonlinSolvStats(mem, &nni, &ncfn) != HX_SUCCESS) return -1;
  long int nnegf = 0;
  if (with_nnegf && HalyxGetNumNonNegFails(mem, &nnegf) != HX_SUCCESS) return -1;
  // Writing starts only after every query has succeeded, so a failure leaves all the counters
  // empty rather than some of them.
  setNumber(st, "nst", nst);
  setNumber(st, "nfe", nfe);
  setNumber(st, "nsetups", nsetups);
  setNumber(st, "netf", netf);
  if (with_nnegf) setNumber(st, "nnegf", nnegf);
  setNumber(st, "nni", nni);
  setNumber(st, "ncfn", ncfn);
  setNumber(st, "qlast", qlast);
  setNumber(st, "qcur", qcur);
  setNumber(st, "h0used", h0used);
  setNumber(st, "hlast", hlast);
  setNumber(st, "hcur", hcur);
  setNumber(st, "tcur", tcur);
  return 0;
}

int fillRootInfo(void *mem, hxgPbData pb, mxArray *st) {
  if (pb->ng < 1) return 0;
  long int nge = 0;
  // The query writes one int per root function, hence ng entries.
  std::vector<int> roots(pb->ng);
  if (HalyxGetNumGEvals(mem, &nge) != HX_SUCCESS) return -1;
  if (HalyxGetRootInfo(mem, roots.data()) != HX_SUCCESS) return -1;
  const char *names[] = {"nge", "roots"};
  mxArray *ri = newStruct(names, 2);
  setNumber(ri, "nge", nge);
  mxArray *r = mxCreateDoubleMatrix(pb->ng, 1, mxREAL);
  // The host array holds doubles, so the int flags are converted one by one.
  for (int i = 0; i < pb->ng; i++) mxGetPr(r)[i] = roots[i];
  mxSetField(ri, 0, "roots", r);
  mxSetField(st, 0, "RootInfo", ri);
  return 0;
}

// Serves both directions: mem and pb must describe the same problem, since pb decides whether the
// quadratures of mem are queried.
int fillQuadInfo(void *mem, hxgPbData pb, mxArray *st) {
  if (!pb->Quadr) return 0;
  long int nfQe = 0, netfQ = 0;
  if (HalyxGetQuadStats(mem, &nfQe, &netfQ) != HX_SUCCESS) return -1;
  const char *names[] = {"nfQe", "netfQ"};
  mxArray *qi = newStruct(names, 2);
  setNumber(qi, "nfQe", nfQe);
  setNumber(qi, "netfQ", netfQ);
  mxSetField(st, 0, "QuadInfo", qi);
  return 0;
}

int fillFSAInfo(void *mem, hxgPbData pb, mxArray *st) {
  mxArray *fsa = nullptr;
  // Success with a null fsa means there is nothing to report, and the field stays empty.
  if (hxgSensInfo(mem, pb, &fsa) != 0) return -1;
  if (fsa != nullptr) mxSetField(st, 0, "FSAInfo", fsa);
  return 0;
}

int fillLSInfo(void *mem, hxgPbData pb, mxArray *st) {
  mxArray *ls = nullptr;
  if (hxgLinearSolverInfo(mem, pb, &ls) != 0) return -1;
  if (ls != nullptr) mxSetField(st, 0, "LSInfo", ls);
  return 0;
}

}  // namespace

int HXG_Stats(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  void *mem = hxgData->halyx_mem;
  hxgPbData pb = hxgData->fwdPb;
  mxArray *st = newStruct(STATS_FIELDS, N_STATS_FIELDS);
  int status = 0;
  // The chain stops at the first failure. If fillQuadInfo fails, the counters and RootInfo already
  // stored stay in st, while LSInfo and FSAInfo remain empty.
  if (fillCounters(mem, st, true) != 0 || fillRootInfo(mem, pb, st) != 0 ||
      fillQuadInfo(mem, pb, st) != 0 || fillLSInfo(mem, pb, st) != 0 ||
      fillFSAInfo(mem, pb, st) != 0)
    status = -1;
  hxgSetOutput(nlhs, plhs, 0, st);
  hxgSetStatus(nlhs, plhs, 1, status);
  return status;
}

int HXG_StatsB(int, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  mxArray *st = newStruct(STATS_FIELDS_B, N_STATS_FIELDS_B);
  int status = -1;
  hxgPbData pb = hxgFindBackward(prhs[0], "HalyxGetStatsB");
  // An unknown problem gives a null pb and so a null memB, which skips every fill: the caller gets
  // a structure of empty fields and status -1.
  void *memB = pb != nullptr ? HalyxGetAdjHalyxBmem(hxgData->halyx_mem, pb->index) : nullptr;
  if (memB != nullptr && fillCounters(memB, st, false) == 0 && fillQuadInfo(memB, pb, st) == 0 &&
      fillLSInfo(memB, pb, st) == 0)
    status = 0;
  hxgSetOutput(nlhs, plhs, 0, st);
  hxgSetStatus(nlhs, plhs, 1, status);
  return status;
}
