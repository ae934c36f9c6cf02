/*
 * Optional inputs and outputs of the adjoint module: the tolerances and
 * Set functions of backward problems (each forwards to the core function
 * on the problem's own integrator), the checkpoint queries, the
 * interpolated forward state and the stored data points.
 */
#include "halyxa_impl.h"

namespace {

/* The adjoint record with its stored data points, for the data-point
 * queries of kind type. */
HXadjMem hxaDataPointsOrReport(void *halyx_mem, int type, int which, const char *fname,
                               int *flag) {
  // Each path that returns null leaves a code in *flag, because the two data-point queries return
  // that flag as their own result.
  HXadjMem ca = hxaMemOrReport(halyx_mem, fname, flag);
  if (ca == nullptr) return nullptr;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  // The two kinds of stored point are read by different helpers, hxaHermitePointData and
  // hxaPolynomialPointData, so a query of the wrong kind is refused before it can touch dt_mem.
  if (ca->ca_IM->type != type) {
    *flag = hxaFail(m, HX_ILL_INPUT, fname, MSGAM_WRONG_INTERP);
    return nullptr;
  }
  /* Only the points of the current interval exist. */
  if (ca->ca_firstHalyxFcall || which < 0 || which >= ca->ca_np) {
    *flag = hxaFail(m, HX_ILL_INPUT, fname, MSGAM_BAD_POINT);
    return nullptr;
  }
  // From here which lies in 0..ca_np-1, so callers index dt_mem without a check of their own. With
  // ca_np = 5, point 4 is accepted and 5 is refused.
  return ca;
}

}  // namespace

// Callers read *flag only after a null result. It then holds the code of the check that failed,
// either the adjoint memory or the index.
HalyxBMemRec *hxaBackwardOrReport(void *halyx_mem, int which, const char *fname, int *flag) {
  HXadjMem ca = hxaMemOrReport(halyx_mem, fname, flag);
  if (ca == nullptr) return nullptr;
  // The lookup runs only for an index in range. With two problems, 0 and 1 are looked up, while -1
  // and 2 skip the search and get the same report as a failed lookup.
  HalyxBMemRec *b = (which >= 0 && which < ca->ca_nbckpbs) ? hxaFindBackward(ca, which) : nullptr;
  if (b == nullptr) *flag = hxaFail(static_cast<HalyxMem>(halyx_mem), HX_ILL_INPUT, fname,
                                    MSGAM_BAD_WHICH);
  return b;
}

extern "C" {

int HalyxSStolerancesB(void *halyx_mem, int which, realtype reltolB, realtype abstolB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSStolerancesB",
                       [&](void *bm) { return HalyxSStolerances(bm, reltolB, abstolB); });
}

int HalyxSVtolerancesB(void *halyx_mem, int which, realtype reltolB, N_Vector abstolB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSVtolerancesB",
                       [&](void *bm) { return HalyxSVtolerances(bm, reltolB, abstolB); });
}

// The pointer goes into the problem's record and not through hxaOnBackward. Wrappers such as
// HXArhsQ read hx_user_data from that record at each call, so a new value counts from the next
// callback on. They also cast the pointer the integrator gives them to the forward memory, which
// is why that one must not be replaced here.
int HalyxSetUserDataB(void *halyx_mem, int which, void *user_dataB) {
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, "HalyxSetUserDataB", &flag);
  if (b == nullptr) return flag;
  /* The backward integrator's own user data stays the forward memory. */
  b->hx_user_data = user_dataB;
  return HX_SUCCESS;
}

int HalyxSetIterTypeB(void *halyx_mem, int which, int iterB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetIterTypeB",
                       [&](void *bm) { return HalyxSetIterType(bm, iterB); });
}

int HalyxSetMaxOrdB(void *halyx_mem, int which, int maxordB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetMaxOrdB",
                       [&](void *bm) { return HalyxSetMaxOrd(bm, maxordB); });
}

int HalyxSetMaxNumStepsB(void *halyx_mem, int which, long int mxstepsB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetMaxNumStepsB",
                       [&](void *bm) { return HalyxSetMaxNumSteps(bm, mxstepsB); });
}

int HalyxSetStabLimDetB(void *halyx_mem, int which, int stldetB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetStabLimDetB",
                       [&](void *bm) { return HalyxSetStabLimDet(bm, stldetB); });
}

int HalyxSetInitStepB(void *halyx_mem, int which, realtype hinB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetInitStepB",
                       [&](void *bm) { return HalyxSetInitStep(bm, hinB); });
}

int HalyxSetMinStepB(void *halyx_mem, int which, realtype hminB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetMinStepB",
                       [&](void *bm) { return HalyxSetMinStep(bm, hminB); });
}

int HalyxSetMaxStepB(void *halyx_mem, int which, realtype hmaxB) {
  return hxaOnBackward(halyx_mem, which, "HalyxSetMaxStepB",
                       [&](void *bm) { return HalyxSetMaxStep(bm, hmaxB); });
}

// The result is a pointer, so no error code can be returned: each failure is reported with code 0
// and gives null. That is why the checks of hxaBackwardOrReport are repeated here.
void *HalyxGetAdjHalyxBmem(void *halyx_mem, int which) {
  const char *fname = "HalyxGetAdjHalyxBmem";
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, 0, HXA_MODULE, fname, MSGAM_NULL_HXMEM);
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  // hx_adj_mem is read only once hx_adjMallocDone is set; until then the problem counts as having
  // no adjoint memory.
  HXadjMem ca = m->hx_adjMallocDone ? m->hx_adj_mem : nullptr;
  if (ca == nullptr) {
    hxProcessError(m, 0, HXA_MODULE, fname, MSGAM_NO_ADJ);
    return nullptr;
  }
  HalyxBMemRec *b = (which >= 0 && which < ca->ca_nbckpbs) ? hxaFindBackward(ca, which) : nullptr;
  if (b == nullptr) {
    hxProcessError(m, 0, HXA_MODULE, fname, MSGAM_BAD_WHICH);
    return nullptr;
  }
  // This is the integrator the B functions work on, not a copy, so a change made through it
  // affects the backward problem itself.
  return b->hx_mem;
}

// ca_nckpnts leaves out the initial checkpoint, hence the added one: a stored 3 is reported as 4.
// Before the forward pass the answer is 0, with success.
int HalyxGetAdjNumCheckPoints(void *halyx_mem, int *nckpnts) {
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, "HalyxGetAdjNumCheckPoints", &flag);
  if (ca == nullptr) return flag;
  /* The initial checkpoint exists once the forward pass started. */
  *nckpnts = (ca->ck_mem == nullptr) ? 0 : ca->ca_nckpnts + 1;
  return HX_SUCCESS;
}

// The caller's array needs room for the number of entries that HalyxGetAdjNumCheckPoints reports,
// since the list alone decides how many are written. An empty list writes nothing and still
// succeeds.
int HalyxGetAdjCheckPointsInfo(void *halyx_mem, HXadjCheckPointRec *ckpnt) {
  const char *fname = "HalyxGetAdjCheckPointsInfo";
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, fname, &flag);
  if (ca == nullptr) return flag;
  if (ckpnt == nullptr)
    return hxaFail(static_cast<HalyxMem>(halyx_mem), HX_ILL_INPUT, fname, MSGAM_NULL_CKPNT);
  int i = 0;
  for (CkpntMemRec *ck = ca->ck_mem; ck != nullptr; ck = ck->ck_next, i++) {
    ckpnt[i].my_addr = ck;
    // Entries follow the list order, so next_addr of entry i equals my_addr of entry i + 1 and is
    // null in the last one.
    ckpnt[i].next_addr = ck->ck_next;
    ckpnt[i].t0 = ck->ck_t0;
    ckpnt[i].t1 = ck->ck_t1;
    ckpnt[i].nstep = ck->ck_nst;
    ckpnt[i].order = ck->ck_q;
    ckpnt[i].step = ck->ck_h;
  }
  return HX_SUCCESS;
}

int HalyxGetAdjCurrentCheckPoint(void *halyx_mem, void **addr) {
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, "HalyxGetAdjCurrentCheckPoint", &flag);
  if (ca == nullptr) return flag;
  *addr = ca->ca_ckpntData;
  return HX_SUCCESS;
}

int HalyxGetAdjY(void *halyx_mem, realtype t, N_Vector y) {
  const char *fname = "HalyxGetAdjY";
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, fname, &flag);
  if (ca == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  // Interpolation needs the points of a forward pass, so this is checked before the call through
  // ca_IM.
  if (ca->ca_firstHalyxFcall) return hxaFail(m, HX_NO_FWD, fname, MSGAM_NO_FWD);
  if (y == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_YOUT);
  // The state is written straight into y, not into ca_ytmp, which the backward wrappers share. A
  // failure code of the interpolation is returned unchanged.
  return ca->ca_IM->get(m, t, y, nullptr);
}

// Each output is optional: a null t, y or yd is skipped, so a caller can ask for the time alone.
int HalyxGetAdjDataPointHermite(void *halyx_mem, int which, realtype *t, N_Vector y,
                                N_Vector yd) {
  int flag;
  HXadjMem ca = hxaDataPointsOrReport(halyx_mem, HX_HERMITE, which,
                                      "HalyxGetAdjDataPointHermite", &flag);
  if (ca == nullptr) return flag;
  const DtpntMemRec *d = &ca->dt_mem[which];
  N_Vector ys, yds;
  hxaHermitePointData(d, &ys, &yds);
  if (t != nullptr) *t = d->t;
  // Scaling by 1.0 is the vector copy. The caller gets the values in its own vector and the stored
  // point stays as it was for later interpolation.
  if (y != nullptr) N_VScale(1.0, ys, y);
  if (yd != nullptr) N_VScale(1.0, yds, yd);
  return HX_SUCCESS;
}

// Works like the Hermite query, but a polynomial point carries an order instead of a derivative.
// Null outputs are skipped here too.
int HalyxGetAdjDataPointPolynomial(void *halyx_mem, int which, realtype *t, int *order,
                                   N_Vector y) {
  int flag;
  HXadjMem ca = hxaDataPointsOrReport(halyx_mem, HX_POLYNOMIAL, which,
                                      "HalyxGetAdjDataPointPolynomial", &flag);
  if (ca == nullptr) return flag;
  const DtpntMemRec *d = &ca->dt_mem[which];
  N_Vector ys;
  int qs;
  // ys is only borrowed from the stored point, so it is copied out below and not handed to the
  // caller.
  hxaPolynomialPointData(d, &ys, &qs);
  if (t != nullptr) *t = d->t;
  if (order != nullptr) *order = qs;
  if (y != nullptr) N_VScale(1.0, ys, y);
  return HX_SUCCESS;
}

}  // extern "C"
