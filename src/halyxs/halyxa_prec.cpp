/*
 * The band and band-block-diagonal preconditioners of a backward
 * problem's Krylov solver. The band one differentiates the backward
 * integrator's own right-hand side, which already sees the interpolated
 * forward solution, and keeps no backward record. The band-block-diagonal
 * one keeps the user's backward local and communication functions in the
 * problem's preconditioner record; the wrappers installed as its g and
 * communication function interpolate the forward solution and call them.
 */
#include "halyxa_linsol.h"
#include "halyxs_bandpre_impl.h"
#include "halyxs_bbdpre_impl.h"

namespace {

#define MSGAP_NO_ADJ "Illegal attempt to call before calling HalyxAdjInit."

const HXaLinSolChecks BANDPRE_CHECKS = {HXBANDPRE_MODULE, MSGAP_NO_ADJ,
                                        "Illegal value for parameter which."};
const HXaLinSolChecks BBDPRE_CHECKS = {HXBBDPRE_MODULE, MSGAP_NO_ADJ,
                                       "Illegal value for the which parameter."};

/* The backward functions of the band-block-diagonal preconditioner. */
struct HXBBDPrecDataRecB {
  HXLocalFnB glocB; /* the user's backward local function */
  HXCommFnB cfnB;   /* the user's backward communication function, or NULL */
};

/* Releases the problem's record; as its hx_pfree it also tells the
 * record apart. */
void HXBBDPrecFreeB(HalyxBMemRec *b) {
  std::free(b->hx_pmem);
  b->hx_pmem = nullptr;
}

/* The problem being integrated and its record; null after a report. */
const HXBBDPrecDataRecB *bbdRecordB(const HalyxBMemRec *b, HalyxMem m, const char *fname) {
  if (b != nullptr && b->hx_pfree == HXBBDPrecFreeB)
    return static_cast<const HXBBDPrecDataRecB *>(b->hx_pmem);
  hxProcessError(m, -1, HXBBDPRE_MODULE, fname, "%s", MSGBBD_PMEM_NULL);
  return nullptr;
}

int hxGlocWrapper(long int NlocalB, realtype t, N_Vector yB, N_Vector gB, void *forward_mem) {
  const char *fname = "hxGlocWrapper";
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = hxaForwardAt(m, t, HXBBDPRE_MODULE, fname);
  if (b == nullptr) return -1;
  const HXBBDPrecDataRecB *rec = bbdRecordB(b, m, fname);
  if (rec == nullptr) return -1;
  return rec->glocB(NlocalB, t, m->hx_adj_mem->ca_ytmp, yB, gB, b->hx_user_data);
}

int hxCfnWrapper(long int NlocalB, realtype t, N_Vector yB, void *forward_mem) {
  const char *fname = "hxCfnWrapper";
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  /* Without a communication function there is nothing to interpolate for. */
  const HXBBDPrecDataRecB *rec = bbdRecordB(m->hx_adj_mem->ca_bckpbCrt, m, fname);
  if (rec == nullptr) return -1;
  if (rec->cfnB == nullptr) return 0;
  const HalyxBMemRec *b = hxaForwardAt(m, t, HXBBDPRE_MODULE, fname);
  if (b == nullptr) return -1;
  return rec->cfnB(NlocalB, t, m->hx_adj_mem->ca_ytmp, yB, b->hx_user_data);
}

}  // namespace

extern "C" {

int HXBandPrecInitB(void *halyx_mem, int which, long int nB, long int muB, long int mlB) {
  int flag;
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, BANDPRE_CHECKS, "HXBandPrecInitB", &flag);
  if (b == nullptr) return flag;
  flag = HXBandPrecInit(b->hx_mem, nB, muB, mlB);
  /* A band-block-diagonal preconditioner installed before went with it. */
  if (flag == HXSPILS_SUCCESS) hxaReplacePrecB(b, nullptr, nullptr);
  return flag;
}

int HXBBDPrecInitB(void *halyx_mem, int which, long int NlocalB, long int mudqB, long int mldqB,
                   long int mukeepB, long int mlkeepB, realtype dqrelyB, HXLocalFnB glocB,
                   HXCommFnB cfnB) {
  const char *fname = "HXBBDPrecInitB";
  int flag;
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, BBDPRE_CHECKS, fname, &flag);
  if (b == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  /* Every setup calls g. */
  if (glocB == nullptr) {
    hxProcessError(m, HXSPILS_ILL_INPUT, HXBBDPRE_MODULE, fname, "%s", MSGBBD_NO_GLOC);
    return HXSPILS_ILL_INPUT;
  }
  /* The record first: once the preconditioner is installed its wrappers
   * must find the functions. */
  auto *rec = static_cast<HXBBDPrecDataRecB *>(
      hxaNewRecordB(m, sizeof(HXBBDPrecDataRecB), HXBBDPRE_MODULE, fname));
  if (rec == nullptr) return HXSPILS_MEM_FAIL;
  rec->glocB = glocB;
  rec->cfnB = cfnB;
  flag = HXBBDPrecInit(b->hx_mem, NlocalB, mudqB, mldqB, mukeepB, mlkeepB, dqrelyB, hxGlocWrapper,
                       hxCfnWrapper);
  if (flag != HXSPILS_SUCCESS) {
    std::free(rec);
    return flag;
  }
  hxaReplacePrecB(b, rec, HXBBDPrecFreeB);
  return HXSPILS_SUCCESS;
}

int HXBBDPrecReInitB(void *halyx_mem, int which, long int mudqB, long int mldqB, realtype dqrelyB) {
  int flag;
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, BBDPRE_CHECKS, "HXBBDPrecReInitB", &flag);
  if (b == nullptr) return flag;
  return HXBBDPrecReInit(b->hx_mem, mudqB, mldqB, dqrelyB);
}

}  // extern "C"
