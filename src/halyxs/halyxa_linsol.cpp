/*
 * The checks, the forward interpolation and the record replacement that
 * the backward forms of the linear solvers and preconditioners share (see
 * halyxa_linsol.h).
 */
#include "halyxa_linsol.h"

#include "halyxs/halyxs_diag.h"
#include "halyxs/halyxs_direct.h"
#include "halyxs/halyxs_spils.h"

// hxaLinSolBackward returns HXA_LS_ codes, which the solver functions pass on as their own. If a
// family changed one of these values, its callers would misread the result, so the build stops
// instead.
static_assert(HXDLS_MEM_NULL == HXA_LS_MEM_NULL && HXDIAG_MEM_NULL == HXA_LS_MEM_NULL &&
                  HXSPILS_MEM_NULL == HXA_LS_MEM_NULL,
              "one code for a null memory");
static_assert(HXDLS_ILL_INPUT == HXA_LS_ILL_INPUT && HXDIAG_ILL_INPUT == HXA_LS_ILL_INPUT &&
                  HXSPILS_ILL_INPUT == HXA_LS_ILL_INPUT,
              "one code for an illegal input");
static_assert(HXDLS_MEM_FAIL == HXA_LS_MEM_FAIL && HXDIAG_MEM_FAIL == HXA_LS_MEM_FAIL &&
                  HXSPILS_MEM_FAIL == HXA_LS_MEM_FAIL,
              "one code for a failed allocation");
static_assert(HXDLS_NO_ADJ == HXA_LS_NO_ADJ && HXDIAG_NO_ADJ == HXA_LS_NO_ADJ &&
                  HXSPILS_NO_ADJ == HXA_LS_NO_ADJ,
              "one code for a missing adjoint memory");

// Unlike hxaBackwardOrReport, this reports under the tag and texts in checks, and it sets *flag on
// success as well.
HalyxBMemRec *hxaLinSolBackward(void *halyx_mem, int which, const HXaLinSolChecks &checks,
                                const char *fname, int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXA_LS_MEM_NULL, checks.module, fname, "%s", MSGA_LS_HXMEM_NULL);
    *flag = HXA_LS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  HXadjMem ca = m->hx_adjMallocDone ? m->hx_adj_mem : nullptr;
  if (ca == nullptr) {
    hxProcessError(m, HXA_LS_NO_ADJ, checks.module, fname, "%s", checks.noAdj);
    *flag = HXA_LS_NO_ADJ;
    return nullptr;
  }
  HalyxBMemRec *b = (which >= 0 && which < ca->ca_nbckpbs) ? hxaFindBackward(ca, which) : nullptr;
  if (b == nullptr) {
    hxProcessError(m, HXA_LS_ILL_INPUT, checks.module, fname, "%s", checks.badWhich);
    *flag = HXA_LS_ILL_INPUT;
    return nullptr;
  }
  *flag = HXA_LS_SUCCESS;
  return b;
}

// Zeroing makes the routine pointers of a new Krylov record null until a setter fills them, and
// the wrappers test for that. The caller owns the block until a replace function installs it.
void *hxaNewRecordB(HalyxMem m, size_t size, const char *module, const char *fname) {
  void *rec = std::calloc(1, size);
  if (rec == nullptr) hxProcessError(m, HXA_LS_MEM_FAIL, module, fname, "%s", MSGA_LS_MEM_FAIL);
  return rec;
}

// ca_ytmp is one shared buffer that the next interpolation overwrites, so wrappers pass it to the
// user's routine right after this call.
const HalyxBMemRec *hxaForwardAt(HalyxMem m, realtype t, const char *module, const char *fname) {
  HXadjMem ca = m->hx_adj_mem;
  /* Only HalyxB integrates a backward problem; a backward integrator
   * driven directly has no problem to serve. */
  if (ca == nullptr || ca->ca_bckpbCrt == nullptr || ca->ca_IM->get(m, t, ca->ca_ytmp, nullptr) != 0) {
    hxProcessError(m, -1, module, fname, "%s", MSGA_LS_BAD_T);
    return nullptr;
  }
  return ca->ca_bckpbCrt;
}

void hxaReplacePrecB(HalyxBMemRec *b, void *pmem, HXaRecordFreeB pfree) {
  // The old release function must run before the fields change. HXBBDPrecFreeB, for one, frees
  // whatever hx_pmem points to, so storing pmem first would free the new record and leak the old
  // one.
  if (b->hx_pfree != nullptr) b->hx_pfree(b);
  b->hx_pmem = pmem;
  b->hx_pfree = pfree;
}

void hxaReplaceLinSolB(HalyxBMemRec *b, void *lmem, HXaRecordFreeB lfree) {
  /* The solver attached before took its preconditioner with it. */
  hxaReplacePrecB(b, nullptr, nullptr);
  // The same order matters here: hxSpilsFreeB frees hx_lmem, which must still be the old record.
  if (b->hx_lfree != nullptr) b->hx_lfree(b);
  b->hx_lmem = lmem;
  b->hx_lfree = lfree;
}
