/*
 * Outputs of the forward sensitivities and of the quadrature
 * sensitivities: their values and derivatives inside the last step, and
 * their statistics. Both are families of Ns members; one row of
 * MEMBER_OUTPUTS says how each is recognised and reported.
 */
#include <utility>

#include "halyxs_impl.h"

namespace {

/* What the outputs of one member family need. */
struct HXMemberOutputs {
  // These are pointers to members, not values, so a row can be constexpr and is applied to
  // whichever record a call brings in, as in m->*o.hist.
  int HalyxMemRec::*active;   /* integrated while set */
  int code;                   /* code and message while not */
  const char *msg;
  // The field leads to an array of histories, one per member, which hxMemberDky1 indexes with is.
  HXHistory *HalyxMemRec::*hist;
};

constexpr HXMemberOutputs SENS{&HalyxMemRec::hx_sensi, HX_NO_SENS, MSGHX_NO_SENSI,
                               &HalyxMemRec::hx_sensHist};
constexpr HXMemberOutputs QUADSENS{&HalyxMemRec::hx_quadr_sensi, HX_NO_QUADSENS,
                                   MSGHX_NO_QUADSENSI, &HalyxMemRec::hx_quadSensHist};

// The gate that the helpers below pass first. A null result means that *flag holds the code to
// hand back, so callers must test the record before they touch it.
HalyxMem hxActive(const HXMemberOutputs &o, void *halyx_mem, const char *fname, int *flag) {
  return hxMemWith(halyx_mem, fname, o.active, o.code, o.msg, flag);
}

// Derivative k at time t of the single member is. All refusals come from the gate or from
// hxDkyCheckMember; once both have passed, the evaluation itself reports no failure and the result
// is HX_SUCCESS.
int hxMemberDky1(const HXMemberOutputs &o, void *halyx_mem, const char *fname, realtype t, int k,
                 int is, N_Vector dky) {
  int flag;
  HalyxMem m = hxActive(o, halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  flag = hxDkyCheckMember(m, t, k, is, m->hx_Ns, dky, fname);
  if (flag != HX_SUCCESS) return flag;
  // Here is becomes an array index, so this line must stay behind the check that compares it with
  // hx_Ns.
  hxCheckedDky(m, &(m->*o.hist)[is], t, k, dky);
  return HX_SUCCESS;
}

/* Every member in turn, stopping at the first failure, reported as
 * fname1's. */
int hxMemberDky(const HXMemberOutputs &o, void *halyx_mem, const char *fname, const char *fname1,
                realtype t, int k, N_Vector *dky) {
  int flag;
  HalyxMem m = hxActive(o, halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  // The array has to be tested here, because the loop reads dky[is] before hxMemberDky1 can look
  // at the single vector.
  if (dky == nullptr) return hxFail(m, HX_BAD_DKY, fname, MSGHX_NULL_DKYA);
  for (int is = 0; is < m->hx_Ns; is++) {
    // The gate runs again for each member, now under fname1. If member 2 fails, dky[0] and dky[1]
    // are already filled and the later vectors are untouched.
    flag = hxMemberDky1(o, m, fname1, t, k, is, dky[is]);
    if (flag != HX_SUCCESS) return flag;
  }
  return HX_SUCCESS;
}

/* The record for the value functions, with *tret the last returned time. */
HalyxMem hxMemberValue(const HXMemberOutputs &o, void *halyx_mem, const char *fname,
                       realtype *tret, int *flag) {
  HalyxMem m = hxActive(o, halyx_mem, fname, flag);
  if (m == nullptr) return nullptr;
  // Tested before the assignment below writes through it. The refusal goes through *flag, since
  // the return value can only say that there is no record.
  if (tret == nullptr) {
    *flag = hxFail(m, HX_ILL_INPUT, fname, MSGHX_TRET_NULL);
    return nullptr;
  }
  *tret = m->hx_tretlast;
  // By now *tret is set, so it stays changed even if the caller's following request for the values
  // fails, for instance on a bad member index.
  return m;
}

using Counter = long int HalyxMemRec::*;
// Keeps an output next to the field it receives, so hxMemberGet can take a varying number of such
// pairs as one argument pack.
std::pair<long int *, Counter> hxOut(long int *p, Counter field) { return {p, field}; }

/* Copies counters of the record into the outputs, in order. */
template <typename... Out>
int hxMemberGet(const HXMemberOutputs &o, void *halyx_mem, const char *fname, Out... out) {
  int flag;
  HalyxMem m = hxActive(o, halyx_mem, fname, &flag);
  // A refusal leaves the outputs as they were, since the writes come after it. The fold then
  // dereferences the output pointers untested, so they must not be null.
  if (m == nullptr) return flag;
  ((*out.first = m->*out.second), ...);
  return HX_SUCCESS;
}

/* The per-sensitivity counters of HX_STAGGERED1 into out; nothing is
 * written for the other correctors. */
int hxStgr1Get(void *halyx_mem, const char *fname, long int *out, long int *HalyxMemRec::*field) {
  int flag;
  HalyxMem m = hxActive(SENS, halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  // With another corrector the call still succeeds and out keeps its old contents, so a caller
  // cannot tell from the flag that nothing was stored. With HX_STAGGERED1, out needs room for
  // hx_Ns entries.
  if (m->hx_ism == HX_STAGGERED1)
    for (int i = 0; i < m->hx_Ns; i++) out[i] = (m->*field)[i];
  return HX_SUCCESS;
}

/* Copies the weights when copy is set; succeeds either way. */
int hxMemberWeights(const HXMemberOutputs &o, void *halyx_mem, const char *fname,
                    N_Vector *HalyxMemRec::*weights, int HalyxMemRec::*copy, N_Vector *out) {
  int flag;
  HalyxMem m = hxActive(o, halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  // A null copy means that the weights are copied unconditionally. It must be tested first,
  // because m->*copy may not be evaluated with a null member pointer. Scaling by 1.0 is the copy,
  // into vectors the caller has already created.
  if (copy == nullptr || m->*copy)
    for (int i = 0; i < m->hx_Ns; i++) N_VScale(1.0, (m->*weights)[i], out[i]);
  return HX_SUCCESS;
}

}  // namespace

extern "C" {

/* ---- sensitivities ---- */

int HalyxGetSensDky1(void *halyx_mem, realtype t, int k, int is, N_Vector dkyS) {
  return hxMemberDky1(SENS, halyx_mem, "HalyxGetSensDky1", t, k, is, dkyS);
}

int HalyxGetSensDky(void *halyx_mem, realtype t, int k, N_Vector *dkyS) {
  return hxMemberDky(SENS, halyx_mem, "HalyxGetSensDky", "HalyxGetSensDky1", t, k, dkyS);
}

int HalyxGetSens1(void *halyx_mem, realtype *tret, int is, N_Vector ySout) {
  int flag;
  HalyxMem m = hxMemberValue(SENS, halyx_mem, "HalyxGetSens1", tret, &flag);
  // The derivative of order 0 at the last returned time is the value itself. A bad is or ySout is
  // therefore reported under the name HalyxGetSensDky1, not under this function's.
  return (m == nullptr) ? flag : HalyxGetSensDky1(m, m->hx_tretlast, 0, is, ySout);
}

int HalyxGetSens(void *halyx_mem, realtype *tret, N_Vector *ySout) {
  int flag;
  HalyxMem m = hxMemberValue(SENS, halyx_mem, "HalyxGetSens", tret, &flag);
  // As in HalyxGetSens1, the values are derivatives of order 0, here for the whole set; a failure
  // can leave the first vectors of ySout filled.
  return (m == nullptr) ? flag : HalyxGetSensDky(m, m->hx_tretlast, 0, ySout);
}

int HalyxGetSensNumRhsEvals(void *halyx_mem, long int *nfSevals) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensNumRhsEvals",
                     hxOut(nfSevals, &HalyxMemRec::hx_nfSe));
}

int HalyxGetNumRhsEvalsSens(void *halyx_mem, long int *nfevalsS) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetNumRhsEvalsSens",
                     hxOut(nfevalsS, &HalyxMemRec::hx_nfeS));
}

// In the staggered methods hxSensStage hands this counter to the one error test that covers all
// members, so it is not kept per sensitivity.
int HalyxGetSensNumErrTestFails(void *halyx_mem, long int *nSetfails) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensNumErrTestFails",
                     hxOut(nSetfails, &HalyxMemRec::hx_netfS));
}

// hxStgrNewton raises this counter right after a setup call and before it looks at the result, so
// failed setups are included.
int HalyxGetSensNumLinSolvSetups(void *halyx_mem, long int *nlinsetupsS) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensNumLinSolvSetups",
                     hxOut(nlinsetupsS, &HalyxMemRec::hx_nsetupsS));
}

int HalyxGetSensStats(void *halyx_mem, long int *nfSevals, long int *nfevalsS,
                      long int *nSetfails, long int *nlinsetupsS) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensStats", hxOut(nfSevals, &HalyxMemRec::hx_nfSe),
                     hxOut(nfevalsS, &HalyxMemRec::hx_nfeS),
                     hxOut(nSetfails, &HalyxMemRec::hx_netfS),
                     hxOut(nlinsetupsS, &HalyxMemRec::hx_nsetupsS));
}

// The staggered iteration raises hx_nniS only when it corrects the whole set. Under HX_STAGGERED1
// it counts in hx_nniS1 instead, which HalyxGetStgrSensNumNonlinSolvIters returns.
int HalyxGetSensNumNonlinSolvIters(void *halyx_mem, long int *nSniters) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensNumNonlinSolvIters",
                     hxOut(nSniters, &HalyxMemRec::hx_nniS));
}

// Like the iteration count, the staggered failures go to hx_ncfnS for the whole set and to
// hx_ncfnS1[is] under HX_STAGGERED1.
int HalyxGetSensNumNonlinSolvConvFails(void *halyx_mem, long int *nSncfails) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensNumNonlinSolvConvFails",
                     hxOut(nSncfails, &HalyxMemRec::hx_ncfnS));
}

int HalyxGetSensNonlinSolvStats(void *halyx_mem, long int *nSniters, long int *nSncfails) {
  return hxMemberGet(SENS, halyx_mem, "HalyxGetSensNonlinSolvStats",
                     hxOut(nSniters, &HalyxMemRec::hx_nniS),
                     hxOut(nSncfails, &HalyxMemRec::hx_ncfnS));
}

// One count per sensitivity, in index order: with hx_Ns = 3 the array receives entries 0 to 2.
int HalyxGetStgrSensNumNonlinSolvIters(void *halyx_mem, long int *nSTGR1niters) {
  return hxStgr1Get(halyx_mem, "HalyxGetStgrSensNumNonlinSolvIters", nSTGR1niters,
                    &HalyxMemRec::hx_nniS1);
}

int HalyxGetStgrSensNumNonlinSolvConvFails(void *halyx_mem, long int *nSTGR1ncfails) {
  return hxStgr1Get(halyx_mem, "HalyxGetStgrSensNumNonlinSolvConvFails", nSTGR1ncfails,
                    &HalyxMemRec::hx_ncfnS1);
}

// No copy condition is passed, since these weights matter without error control too: the
// correctors measure their convergence with hx_ewtS whether or not hx_errconS is set.
int HalyxGetSensErrWeights(void *halyx_mem, N_Vector *eSweight) {
  return hxMemberWeights(SENS, halyx_mem, "HalyxGetSensErrWeights", &HalyxMemRec::hx_ewtS,
                         nullptr, eSweight);
}

/* ---- quadrature sensitivities ---- */

int HalyxGetQuadSensDky1(void *halyx_mem, realtype t, int k, int is, N_Vector dkyQS) {
  return hxMemberDky1(QUADSENS, halyx_mem, "HalyxGetQuadSensDky1", t, k, is, dkyQS);
}

int HalyxGetQuadSensDky(void *halyx_mem, realtype t, int k, N_Vector *dkyQS_all) {
  return hxMemberDky(QUADSENS, halyx_mem, "HalyxGetQuadSensDky", "HalyxGetQuadSensDky1", t, k,
                     dkyQS_all);
}

int HalyxGetQuadSens1(void *halyx_mem, realtype *tret, int is, N_Vector yQSout) {
  int flag;
  HalyxMem m = hxMemberValue(QUADSENS, halyx_mem, "HalyxGetQuadSens1", tret, &flag);
  // Goes through the public derivative function with k = 0, so the index and the output vector are
  // checked there.
  return (m == nullptr) ? flag : HalyxGetQuadSensDky1(m, m->hx_tretlast, 0, is, yQSout);
}

int HalyxGetQuadSens(void *halyx_mem, realtype *tret, N_Vector *yQSout) {
  int flag;
  HalyxMem m = hxMemberValue(QUADSENS, halyx_mem, "HalyxGetQuadSens", tret, &flag);
  return (m == nullptr) ? flag : HalyxGetQuadSensDky(m, m->hx_tretlast, 0, yQSout);
}

int HalyxGetQuadSensNumRhsEvals(void *halyx_mem, long int *nfQSevals) {
  return hxMemberGet(QUADSENS, halyx_mem, "HalyxGetQuadSensNumRhsEvals",
                     hxOut(nfQSevals, &HalyxMemRec::hx_nfQSe));
}

int HalyxGetQuadSensNumErrTestFails(void *halyx_mem, long int *nQSetfails) {
  return hxMemberGet(QUADSENS, halyx_mem, "HalyxGetQuadSensNumErrTestFails",
                     hxOut(nQSetfails, &HalyxMemRec::hx_netfQS));
}

int HalyxGetQuadSensStats(void *halyx_mem, long int *nfQSevals, long int *nQSetfails) {
  return hxMemberGet(QUADSENS, halyx_mem, "HalyxGetQuadSensStats",
                     hxOut(nfQSevals, &HalyxMemRec::hx_nfQSe),
                     hxOut(nQSetfails, &HalyxMemRec::hx_netfQS));
}

// When hx_errconQS is zero the result is still HX_SUCCESS and eQSweight keeps its old contents.
int HalyxGetQuadSensErrWeights(void *halyx_mem, N_Vector *eQSweight) {
  /* Without error control there are no weights to give. */
  return hxMemberWeights(QUADSENS, halyx_mem, "HalyxGetQuadSensErrWeights",
                         &HalyxMemRec::hx_ewtQS, &HalyxMemRec::hx_errconQS, eQSweight);
}

}  // extern "C"
