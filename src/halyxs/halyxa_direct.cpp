/*
 * The dense and band direct solvers attached to a backward problem: the
 * attach functions, the backward problem's own record with the user's
 * backward Jacobian, the choice of that Jacobian, and the wrappers that
 * the backward integrator calls as its Jacobian, which hand the user's
 * routine the interpolated forward solution.
 */
#include <cstdlib>

#include "halyxa_linsol.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs_direct_impl.h"

namespace {

/* The backward problem which, after the checks of the direct solvers'
 * backward functions, reported under module and fname. */
HalyxBMemRec *hxaDlsBackward(void *halyx_mem, int which, const char *module, const char *fname,
                             int *flag) {
  const HXaLinSolChecks checks = {module, MSGAM_NO_ADJ, MSGAM_BAD_WHICH};
  return hxaLinSolBackward(halyx_mem, which, checks, fname, flag);
}

/* Releases the backward record of a dense or band solver. */
void hxDlsFreeB(HalyxBMemRec *b) {
  std::free(b->hx_lmem);
  b->hx_lmem = nullptr;
}

/* The common steps of HXDenseB and HXBandB: the backward record, then
 * attach(backward integrator memory); the record replaces the one of the
 * solver attached before only when the attachment succeeded. */
template <typename Attach>
int hxaDlsAttachB(void *halyx_mem, int which, int type, const char *module, const char *fname,
                  Attach attach) {
  int flag;
  HalyxBMemRec *b = hxaDlsBackward(halyx_mem, which, module, fname, &flag);
  if (b == nullptr) return flag;
  HXDlsMemRecB *rec = static_cast<HXDlsMemRecB *>(
      hxaNewRecordB(static_cast<HalyxMem>(halyx_mem), sizeof(HXDlsMemRecB), module, fname));
  if (rec == nullptr) return HXDLS_MEM_FAIL;
  rec->d_typeB = type;
  return hxaAttachWithRecordB(b, rec, hxDlsFreeB, attach);
}

/* The direct solver's backward record of problem which, for the JacB
 * setters. */
HXDlsMemRecB *hxaDlsRecordB(void *halyx_mem, int which, const char *fname, void **bmem,
                            int *flag) {
  HalyxBMemRec *b = hxaDlsBackward(halyx_mem, which, HXDLS_MODULE, fname, flag);
  if (b == nullptr) return nullptr;
  const int kind = static_cast<HalyxMem>(b->hx_mem)->hx_lskind;
  if (b->hx_lfree != hxDlsFreeB || (kind != HX_LS_DENSE && kind != HX_LS_BAND)) {
    hxProcessError(static_cast<HalyxMem>(halyx_mem), HXDLS_LMEMB_NULL, HXDLS_MODULE, fname,
                   MSGA_LS_LMEMB_NULL);
    *flag = HXDLS_LMEMB_NULL;
    return nullptr;
  }
  *bmem = b->hx_mem;
  return static_cast<HXDlsMemRecB *>(b->hx_lmem);
}

/* The problem being integrated, with the forward solution at t in
 * ca_ytmp; null after reporting a failed interpolation. */
const HalyxBMemRec *hxaDlsJacPoint(HalyxMem m, realtype t, const char *fname) {
  return hxaForwardAt(m, t, HXDLS_MODULE, fname);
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
