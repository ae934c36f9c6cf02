/*
 * What the backward forms of the linear solvers and preconditioners
 * share: the checks that find backward problem "which" (a null memory, no
 * adjoint memory, an index out of range, each reported under the solver's
 * own tag), the interpolated forward solution that the user's backward
 * routines are given, and the records a backward problem keeps for its
 * solver and preconditioner, replaced only once the integrator accepted
 * the new attachment, so that a refused one leaves the old pair intact.
 */
#ifndef HALYXA_LINSOL_H
#define HALYXA_LINSOL_H

#include <cstdlib>

#include "halyxa_impl.h"

/* The codes of the common checks, equal in every solver family
 * (HXDLS_, HXDIAG_, HXSPILS_). */
#define HXA_LS_SUCCESS 0
#define HXA_LS_MEM_NULL -1
#define HXA_LS_ILL_INPUT -3
#define HXA_LS_MEM_FAIL -4
#define HXA_LS_NO_ADJ -101

#define MSGA_LS_HXMEM_NULL "Integrator memory is NULL."
#define MSGA_LS_MEM_FAIL "A memory request failed."
#define MSGA_LS_BAD_T "Bad t for interpolation."
#define MSGA_LS_LMEMB_NULL "Linear solver memory is NULL for the backward integration."

/* How one family reports its common checks. */
struct HXaLinSolChecks {
  const char *module;   /* tag of the reports */
  const char *noAdj;    /* text when there is no adjoint memory */
  const char *badWhich; /* text for an index out of range */
};

/* Releases a backward record of a problem. */
typedef void (*HXaRecordFreeB)(HalyxBMemRec *bck);

/* Backward problem which of a forward memory, or null after reporting the
 * failed check for fname with its code in *flag. */
HalyxBMemRec *hxaLinSolBackward(void *halyx_mem, int which, const HXaLinSolChecks &checks,
                                const char *fname, int *flag);

/* A zeroed heap block of size bytes for a backward record, or null after
 * reporting "A memory request failed." under module and fname. */
void *hxaNewRecordB(HalyxMem hx_mem, size_t size, const char *module, const char *fname);

/* The problem being integrated, with the forward solution at t in
 * ca_ytmp; null after reporting (code -1, "Bad t for interpolation.")
 * when the interpolation failed or no backward integration is under way. */
const HalyxBMemRec *hxaForwardAt(HalyxMem hx_mem, realtype t, const char *module,
                                 const char *fname);

/* Installs the backward records of a newly attached solver (lmem may be
 * null) and drops those of the solver and preconditioner before it; the
 * preconditioner alone is replaced by hxaReplacePrecB. */
void hxaReplaceLinSolB(HalyxBMemRec *bck, void *lmem, HXaRecordFreeB lfree);
void hxaReplacePrecB(HalyxBMemRec *bck, void *pmem, HXaRecordFreeB pfree);

/* attach(the problem's integrator memory); when it returns success, rec
 * becomes the problem's backward solver record, otherwise rec is freed and
 * the problem keeps what it had. */
template <typename Attach>
int hxaAttachWithRecordB(HalyxBMemRec *bck, void *rec, HXaRecordFreeB lfree, Attach attach) {
  const int flag = attach(bck->hx_mem);
  if (flag != HXA_LS_SUCCESS) {
    std::free(rec);
    return flag;
  }
  hxaReplaceLinSolB(bck, rec, lfree);
  return flag;
}

#endif
