/*
 * The dense and band direct solvers attached to a backward problem: the
 * attach functions, the backward problem's own record with the user's
 * backward Jacobian, the choice of that Jacobian, and the wrappers that
 * the backward integrator calls as its Jacobian, which hand the user's
 * routine the interpolated forward solution.
 */
#include <cstdlib>

#include "halyxa_impl.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs_direct_impl.h"

namespace {

#define MSGD_BAD_T "Bad t for interpolation."
#define MSGD_LMEMB_NULL "Linear solver memory is NULL for the backward integration."

/* The backward problem which, after the checks of the direct solvers'
 * backward functions, reported under module and fname. */
HalyxBMemRec *hxaDlsBackward(void *halyx_mem, int which, const char *module, const char *fname,
                             int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDLS_MEM_NULL, module, fname, MSGD_HXMEM_NULL);
    *flag = HXDLS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  HXadjMem ca = m->hx_adjMallocDone ? m->hx_adj_mem : nullptr;
  if (ca == nullptr) {
    hxProcessError(m, HXDLS_NO_ADJ, module, fname, MSGAM_NO_ADJ);
    *flag = HXDLS_NO_ADJ;
    return nullptr;
  }
  HalyxBMemRec *b = (which >= 0 && which < ca->ca_nbckpbs) ? hxaFindBackward(ca, which) : nullptr;
  if (b == nullptr) {
    hxProcessError(m, HXDLS_ILL_INPUT, module, fname, MSGAM_BAD_WHICH);
    *flag = HXDLS_ILL_INPUT;
    return nullptr;
  }
  *flag = HXDLS_SUCCESS;
  return b;
}

/* Releases the backward record of a dense or band solver. */
void hxDlsFreeB(HalyxBMemRec *b) {
  std::free(b->hx_lmem);
  b->hx_lmem = nullptr;
}

/* The common steps of HXDenseB and HXBandB: the backward record, then
 * attach(backward integrator memory). A failed attachment leaves no
 * backward record. */
template <typename Attach>
int hxaDlsAttachB(void *halyx_mem, int which, int type, const char *module, const char *fname,
                  Attach attach) {
  int flag;
  HalyxBMemRec *b = hxaDlsBackward(halyx_mem, which, module, fname, &flag);
  if (b == nullptr) return flag;
  HXDlsMemRecB *rec = static_cast<HXDlsMemRecB *>(std::calloc(1, sizeof(HXDlsMemRecB)));
  if (rec == nullptr) {
    hxProcessError(static_cast<HalyxMem>(halyx_mem), HXDLS_MEM_FAIL, module, fname,
                   MSGD_MEM_FAIL);
    return HXDLS_MEM_FAIL;
  }
  rec->d_typeB = type;
  /* The record of the solver attached before goes with it. */
  if (b->hx_lfree != nullptr) b->hx_lfree(b);
  b->hx_lmem = rec;
  b->hx_lfree = hxDlsFreeB;
  flag = attach(b->hx_mem);
  if (flag != HXDLS_SUCCESS) {
    hxDlsFreeB(b);
    b->hx_lfree = nullptr;
  }
  return flag;
}

/* The direct solver's backward record of problem which, for the JacB
 * setters. */
HXDlsMemRecB *hxaDlsRecordB(void *halyx_mem, int which, const char *fname, void **bmem,
                            int *flag) {
  HalyxBMemRec *b = hxaDlsBackward(halyx_mem, which, HXDLS_MODULE, fname, flag);
  if (b == nullptr) return nullptr;
  const int kind = static_cast<HalyxMem>(b->hx_mem)->hx_lskind;
  if (b->hx_lmem == nullptr || (kind != HX_LS_DENSE && kind != HX_LS_BAND)) {
    hxProcessError(static_cast<HalyxMem>(halyx_mem), HXDLS_LMEMB_NULL, HXDLS_MODULE, fname,
                   MSGD_LMEMB_NULL);
    *flag = HXDLS_LMEMB_NULL;
    return nullptr;
  }
  *bmem = b->hx_mem;
  return static_cast<HXDlsMemRecB *>(b->hx_lmem);
}

/* The problem being integrated, with the forward solution at t in
 * ca_ytmp; null after reporting a failed interpolation. */
const HalyxBMemRec *hxaDlsJacPoint(HalyxMem m, realtype t, const char *fname) {
  HXadjMem ca = m->hx_adj_mem;
  if (ca->ca_IM->get(m, t, ca->ca_ytmp, nullptr) != 0) {
    hxProcessError(m, -1, HXDLS_MODULE, fname, MSGD_BAD_T);
    return nullptr;
  }
  return ca->ca_bckpbCrt;
}

int hxDlsDenseJacBWrapper(long int nB, realtype t, N_Vector yB, N_Vector fyB, DlsMat JB,
                          void *forward_mem, N_Vector tmp1B, N_Vector tmp2B, N_Vector tmp3B) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = hxaDlsJacPoint(m, t, "hxDlsDenseJacBWrapper");
  if (b == nullptr) return -1;
  const HXDlsMemRecB *rec = static_cast<const HXDlsMemRecB *>(b->hx_lmem);
  return rec->d_djacB(nB, t, m->hx_adj_mem->ca_ytmp, yB, fyB, JB, b->hx_user_data, tmp1B,
                      tmp2B, tmp3B);
}

int hxDlsBandJacBWrapper(long int nB, long int mupperB, long int mlowerB, realtype t,
                         N_Vector yB, N_Vector fyB, DlsMat JB, void *forward_mem,
                         N_Vector tmp1B, N_Vector tmp2B, N_Vector tmp3B) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = hxaDlsJacPoint(m, t, "hxDlsBandJacBWrapper");
  if (b == nullptr) return -1;
  const HXDlsMemRecB *rec = static_cast<const HXDlsMemRecB *>(b->hx_lmem);
  return rec->d_bjacB(nB, mupperB, mlowerB, t, m->hx_adj_mem->ca_ytmp, yB, fyB, JB,
                      b->hx_user_data, tmp1B, tmp2B, tmp3B);
}

}  // namespace

extern "C" {

int HXDenseB(void *halyx_mem, int which, long int nB) {
  return hxaDlsAttachB(halyx_mem, which, DLS_DENSE, HXDENSE_MODULE, "HXDenseB",
                       [&](void *bm) { return HXDense(bm, nB); });
}

int HXBandB(void *halyx_mem, int which, long int nB, long int mupperB, long int mlowerB) {
  return hxaDlsAttachB(halyx_mem, which, DLS_BAND, HXBAND_MODULE, "HXBandB",
                       [&](void *bm) { return HXBand(bm, nB, mupperB, mlowerB); });
}

int HXDlsSetDenseJacFnB(void *halyx_mem, int which, HXDlsDenseJacFnB jacB) {
  int flag;
  void *bmem = nullptr;
  HXDlsMemRecB *rec = hxaDlsRecordB(halyx_mem, which, "HXDlsSetDenseJacFnB", &bmem, &flag);
  if (rec == nullptr) return flag;
  rec->d_djacB = jacB;
  return HXDlsSetDenseJacFn(bmem, (jacB != nullptr) ? hxDlsDenseJacBWrapper : nullptr);
}

int HXDlsSetBandJacFnB(void *halyx_mem, int which, HXDlsBandJacFnB jacB) {
  int flag;
  void *bmem = nullptr;
  HXDlsMemRecB *rec = hxaDlsRecordB(halyx_mem, which, "HXDlsSetBandJacFnB", &bmem, &flag);
  if (rec == nullptr) return flag;
  rec->d_bjacB = jacB;
  return HXDlsSetBandJacFn(bmem, (jacB != nullptr) ? hxDlsBandJacBWrapper : nullptr);
}

}  // extern "C"
