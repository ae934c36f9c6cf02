/*
 * The Krylov solvers attached to a backward problem: the attach functions,
 * the backward problem's own record with the user's backward
 * preconditioner and Jacobian-vector routines, the optional inputs on the
 * problem's solver, and the wrappers that the backward integrator calls
 * as its preconditioner and product, which hand the user's routines the
 * interpolated forward solution.
 */
#include "halyxa_linsol.h"
#include "halyxs/halyxs_spbcgs.h"
#include "halyxs/halyxs_spgmr.h"
#include "halyxs/halyxs_sptfqmr.h"
#include "halyxs_spils_impl.h"

namespace {

/* The backward record: what the wrappers call. */
struct HXSpilsMemRecB {
  HXSpilsJacTimesVecFnB s_jtimesB; /* user backward product, or NULL */
  HXSpilsPrecSetupFnB s_psetB;     /* user backward preconditioner setup, or NULL */
  HXSpilsPrecSolveFnB s_psolveB;   /* user backward preconditioner solve, or NULL */
};

const HXaLinSolChecks SPILS_CHECKS = {HXSPILS_MODULE, MSGAM_NO_ADJ, MSGAM_BAD_WHICH};

/* Releases the backward record; as the problem's hx_lfree it also tells a
 * Krylov record from the other solvers' ones. */
void hxSpilsFreeB(HalyxBMemRec *b) {
  std::free(b->hx_lmem);
  b->hx_lmem = nullptr;
}

/* The common steps of the three attach functions: the problem, a new
 * backward record, then attach(backward integrator memory). */
template <typename Attach>
int hxaSpilsAttachB(void *halyx_mem, int which, const char *module, const char *fname,
                    Attach attach) {
  const HXaLinSolChecks checks = {module, MSGAM_NO_ADJ, MSGAM_BAD_WHICH};
  int flag;
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, checks, fname, &flag);
  if (b == nullptr) return flag;
  void *rec =
      hxaNewRecordB(static_cast<HalyxMem>(halyx_mem), sizeof(HXSpilsMemRecB), module, fname);
  if (rec == nullptr) return HXSPILS_MEM_FAIL;
  return hxaAttachWithRecordB(b, rec, hxSpilsFreeB, attach);
}

/* An optional input set on the problem's own solver. */
template <typename Set>
int hxaSpilsSetB(void *halyx_mem, int which, const char *fname, Set set) {
  int flag;
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, SPILS_CHECKS, fname, &flag);
  if (b == nullptr) return flag;
  return set(b->hx_mem);
}

/* The problem and its backward record for the routine setters: checks
 * reported as fname, a missing Krylov solver as fnameNoRecord. */
HalyxBMemRec *hxaSpilsRecordB(void *halyx_mem, int which, const char *fname,
                              const char *fnameNoRecord, int *flag) {
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, SPILS_CHECKS, fname, flag);
  if (b == nullptr) return nullptr;
  if (b->hx_lfree != hxSpilsFreeB || hxSpilsMemOf(static_cast<HalyxMem>(b->hx_mem)) == nullptr) {
    hxProcessError(static_cast<HalyxMem>(halyx_mem), HXSPILS_LMEMB_NULL, HXSPILS_MODULE,
                   fnameNoRecord, "%s", MSGA_LS_LMEMB_NULL);
    *flag = HXSPILS_LMEMB_NULL;
    return nullptr;
  }
  return b;
}

HXSpilsMemRecB *recordOf(const HalyxBMemRec *b) {
  return static_cast<HXSpilsMemRecB *>(b->hx_lmem);
}

/* The record of the problem being integrated, with the forward solution
 * at t in ca_ytmp; null after a report. */
const HXSpilsMemRecB *hxaSpilsPoint(HalyxMem m, realtype t, const char *fname,
                                    const HalyxBMemRec **b) {
  *b = hxaForwardAt(m, t, HXSPILS_MODULE, fname);
  if (*b == nullptr) return nullptr;
  if ((*b)->hx_lfree != hxSpilsFreeB) {
    hxProcessError(m, -1, HXSPILS_MODULE, fname, "%s", MSGA_LS_LMEMB_NULL);
    return nullptr;
  }
  return recordOf(*b);
}

/* A preconditioner module of the problem's solver (band or
 * band-block-diagonal) goes before the user's routines come in: they
 * must be given the forward memory, not the module's record. */
void hxaDropPrecModuleB(HalyxBMemRec *b) {
  HalyxMem bm = static_cast<HalyxMem>(b->hx_mem);
  HXSpilsMem s = hxSpilsMemOf(bm);
  if (s->s_pfree != nullptr) s->s_pfree(bm);
  s->s_pfree = nullptr;
  s->s_P_data = bm->hx_user_data;
  hxaReplacePrecB(b, nullptr, nullptr);
}

int hxSpilsPrecSetupBWrapper(realtype t, N_Vector yB, N_Vector fyB, booleantype jokB,
                             booleantype *jcurPtrB, realtype gammaB, void *forward_mem,
                             N_Vector tmp1B, N_Vector tmp2B, N_Vector tmp3B) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = nullptr;
  const HXSpilsMemRecB *rec = hxaSpilsPoint(m, t, "hxSpilsPrecSetupBWrapper", &b);
  if (rec == nullptr || rec->s_psetB == nullptr) return -1;
  return rec->s_psetB(t, m->hx_adj_mem->ca_ytmp, yB, fyB, jokB, jcurPtrB, gammaB, b->hx_user_data,
                      tmp1B, tmp2B, tmp3B);
}

int hxSpilsPrecSolveBWrapper(realtype t, N_Vector yB, N_Vector fyB, N_Vector rB, N_Vector zB,
                             realtype gammaB, realtype deltaB, int lrB, void *forward_mem,
                             N_Vector tmpB) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = nullptr;
  const HXSpilsMemRecB *rec = hxaSpilsPoint(m, t, "hxSpilsPrecSolveBWrapper", &b);
  if (rec == nullptr || rec->s_psolveB == nullptr) return -1;
  return rec->s_psolveB(t, m->hx_adj_mem->ca_ytmp, yB, fyB, rB, zB, gammaB, deltaB, lrB,
                        b->hx_user_data, tmpB);
}

int hxSpilsJacTimesVecBWrapper(N_Vector vB, N_Vector JvB, realtype t, N_Vector yB, N_Vector fyB,
                               void *forward_mem, N_Vector tmpB) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = nullptr;
  const HXSpilsMemRecB *rec = hxaSpilsPoint(m, t, "hxSpilsJacTimesVecBWrapper", &b);
  if (rec == nullptr || rec->s_jtimesB == nullptr) return -1;
  return rec->s_jtimesB(vB, JvB, t, m->hx_adj_mem->ca_ytmp, yB, fyB, b->hx_user_data, tmpB);
}

}  // namespace

extern "C" {

int HXSpgmrB(void *halyx_mem, int which, int pretypeB, int maxlB) {
  return hxaSpilsAttachB(halyx_mem, which, "HXSPGMR", "HXSpgmrB",
                         [&](void *bm) { return HXSpgmr(bm, pretypeB, maxlB); });
}

int HXSpbcgB(void *halyx_mem, int which, int pretypeB, int maxlB) {
  return hxaSpilsAttachB(halyx_mem, which, "HXSPBCG", "HXSpbcgB",
                         [&](void *bm) { return HXSpbcg(bm, pretypeB, maxlB); });
}

int HXSptfqmrB(void *halyx_mem, int which, int pretypeB, int maxlB) {
  return hxaSpilsAttachB(halyx_mem, which, "HXSPTFQMR", "HXSptfqmrB",
                         [&](void *bm) { return HXSptfqmr(bm, pretypeB, maxlB); });
}

int HXSpilsSetPrecTypeB(void *halyx_mem, int which, int pretypeB) {
  return hxaSpilsSetB(halyx_mem, which, "HXSpilsSetPrecTypeB",
                      [&](void *bm) { return HXSpilsSetPrecType(bm, pretypeB); });
}

int HXSpilsSetGSTypeB(void *halyx_mem, int which, int gstypeB) {
  return hxaSpilsSetB(halyx_mem, which, "HXSpilsSetGSTypeB",
                      [&](void *bm) { return HXSpilsSetGSType(bm, gstypeB); });
}

int HXSpilsSetEpsLinB(void *halyx_mem, int which, realtype eplifacB) {
  return hxaSpilsSetB(halyx_mem, which, "HXSpilsSetEpsLinB",
                      [&](void *bm) { return HXSpilsSetEpsLin(bm, eplifacB); });
}

int HXSpilsSetMaxlB(void *halyx_mem, int which, int maxlB) {
  return hxaSpilsSetB(halyx_mem, which, "HXSpilsSetMaxlB",
                      [&](void *bm) { return HXSpilsSetMaxl(bm, maxlB); });
}

int HXSpilsSetPreconditionerB(void *halyx_mem, int which, HXSpilsPrecSetupFnB psetB,
                              HXSpilsPrecSolveFnB psolveB) {
  /* The two report names are those that callers have always matched. */
  int flag;
  HalyxBMemRec *b = hxaSpilsRecordB(halyx_mem, which, "HXSpilsSetPreconsitionerB",
                                    "HXSpilsSetPreconditonerB", &flag);
  if (b == nullptr) return flag;
  hxaDropPrecModuleB(b);
  recordOf(b)->s_psetB = psetB;
  recordOf(b)->s_psolveB = psolveB;
  return HXSpilsSetPreconditioner(b->hx_mem,
                                  (psetB != nullptr) ? hxSpilsPrecSetupBWrapper : nullptr,
                                  (psolveB != nullptr) ? hxSpilsPrecSolveBWrapper : nullptr);
}

int HXSpilsSetJacTimesVecFnB(void *halyx_mem, int which, HXSpilsJacTimesVecFnB jtvB) {
  const char *fname = "HXSpilsSetJacTimesVecFnB";
  int flag;
  HalyxBMemRec *b = hxaSpilsRecordB(halyx_mem, which, fname, fname, &flag);
  if (b == nullptr) return flag;
  recordOf(b)->s_jtimesB = jtvB;
  return HXSpilsSetJacTimesVecFn(b->hx_mem,
                                 (jtvB != nullptr) ? hxSpilsJacTimesVecBWrapper : nullptr);
}

}  // extern "C"
