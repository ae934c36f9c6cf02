/*
 * Backward problems of the adjoint module: their records, creation,
 * initialization and release, the right-hand side installed in every
 * backward integrator (interpolation of the forward state, then the
 * user's function), and the backward driver HalyxB, which walks the
 * checkpoints from the newest to the oldest, regenerates each interval's
 * data by re-integrating it forward and advances every backward problem
 * across it (checkpointing after Griewank, Optim. Methods Softw. 1
 * (1992)).
 */
#include <cstdlib>

#include "halyxa_impl.h"

namespace {

constexpr realtype HXA_TFUZZ_FACTOR = 100.0;  /* tBout within 100 roundoffs of t0 */

realtype hxaSign(const HXadjMem ca) { return (ca->ca_tfinal - ca->ca_tinitial > 0.0) ? 1.0 : -1.0; }

realtype hxaCurrentTime(const HalyxBMemRec *b) {
  return static_cast<HalyxMem>(b->hx_mem)->hx_tn;
}

/* The checks of the first HalyxB call after a forward pass: every
 * problem starts within the forward interval and before tBout. */
int hxaFirstBackwardChecks(HalyxMem m, HXadjMem ca, realtype tBout, realtype sign) {
  const char *fname = "HalyxB";
  for (HalyxBMemRec *b = ca->hxB_mem; b != nullptr; b = b->hx_next) {
    const realtype tBn = hxaCurrentTime(b);
    if ((tBn - ca->ca_tinitial) * sign < 0.0 || (ca->ca_tfinal - tBn) * sign < 0.0) {
      hxProcessError(m, HX_BAD_TB0, HXA_MODULE, fname, MSGAM_BAD_TB0, b->hx_index);
      return HX_BAD_TB0;
    }
    if ((tBn - tBout) * sign <= 0.0) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_BAD_TBOUT);
    if (b->hx_f_withSensi) ca->ca_IMinterpSensi = 1;
  }
  return HX_SUCCESS;
}

/* tBout within the forward interval; one just before its start by less
 * than the fuzz becomes the start. */
int hxaCheckTBout(HalyxMem m, HXadjMem ca, realtype sign, realtype *tBout) {
  const bool before = (*tBout - ca->ca_tinitial) * sign < 0.0;
  const bool after = (ca->ca_tfinal - *tBout) * sign < 0.0;
  if (!before && !after) return HX_SUCCESS;
  const realtype tfuzz =
      HXA_TFUZZ_FACTOR * m->hx_uround * (RAbs(ca->ca_tinitial) + RAbs(ca->ca_tfinal));
  if (before && RAbs(*tBout - ca->ca_tinitial) < tfuzz) {
    *tBout = ca->ca_tinitial;
    return HX_SUCCESS;
  }
  return hxaFail(m, HX_ILL_INPUT, "HalyxB", MSGAM_BAD_TBOUT);
}

/* The newest checkpoint whose interval some problem still has to cross. */
CkpntMemRec *hxaStartCheckpoint(HXadjMem ca, realtype tBout, int itaskB, realtype sign) {
  CkpntMemRec *ck = ca->ck_mem;
  for (; ck->ck_next != nullptr; ck = ck->ck_next) {
    const realtype t0 = ck->ck_t0;
    for (const HalyxBMemRec *b = ca->hxB_mem; b != nullptr; b = b->hx_next) {
      const realtype tBn = hxaCurrentTime(b);
      if ((tBn - t0) * sign > 0.0) return ck;
      if (itaskB == HX_NORMAL && tBn == t0 && (tBout - t0) * sign >= 0.0) return ck;
    }
  }
  return ck;
}

/* Whether problem b has nothing to do in the interval starting at t0:
 * it is already past it, it sits at its start, or (HX_NORMAL) it has not
 * started and starts at or beyond tBout, where its driver could only fail. */
bool hxaLeftAlone(const HalyxBMemRec *b, realtype t0, realtype tBout, int itaskB,
                  realtype sign) {
  const realtype tBn = hxaCurrentTime(b);
  if (t0 != tBn && (tBn - t0) * sign < 0.0) return true;
  if (t0 == tBn && (itaskB == HX_ONE_STEP || (tBout - t0) * sign < 0.0)) return true;
  const bool unstarted = static_cast<HalyxMem>(b->hx_mem)->hx_nst == 0;
  return itaskB == HX_NORMAL && unstarted && (tBn - tBout) * sign <= 0.0;
}

/* Advances every problem across the interval of ck; the flag of the last
 * problem of the list, or the failure of one. */
int hxaBackwardInterval(HalyxMem m, HXadjMem ca, const CkpntMemRec *ck, realtype tBout,
                        int itaskB, realtype sign) {
  int flag = HX_SUCCESS;
  for (HalyxBMemRec *b = ca->hxB_mem; b != nullptr; b = b->hx_next) {
    if (hxaLeftAlone(b, ck->ck_t0, tBout, itaskB, sign)) {
      flag = HX_SUCCESS;
      continue;
    }
    ca->ca_bckpbCrt = b;
    /* The backward step never leaves the interval whose data are stored. */
    HalyxSetStopTime(b->hx_mem, ck->ck_t0);
    realtype tBret = hxaCurrentTime(b);
    flag = Halyx(b->hx_mem, tBout, b->hx_y, &tBret, itaskB);
    b->hx_tout = tBret;
    if (flag < 0) {
      hxProcessError(m, flag, HXA_MODULE, "HalyxB", MSGAM_BCK_FAIL, b->hx_index);
      return flag;
    }
  }
  return flag;
}

bool hxaAllReached(const HXadjMem ca, realtype tBout, realtype sign) {
  for (const HalyxBMemRec *b = ca->hxB_mem; b != nullptr; b = b->hx_next)
    if ((b->hx_tout - tBout) * sign > 0.0) return false;
  return true;
}

/* The common checks of HalyxB before the walk; may move tBout onto the
 * start of the forward interval. */
int hxaBackwardChecks(HalyxMem m, HXadjMem ca, realtype *tBout, int itaskB) {
  const char *fname = "HalyxB";
  if (ca->ca_nbckpbs == 0) return hxaFail(m, HX_NO_BCK, fname, MSGAM_NO_BCK);
  if (ca->ca_firstHalyxFcall) return hxaFail(m, HX_NO_FWD, fname, MSGAM_NO_FWD);
  const realtype sign = hxaSign(ca);
  if (ca->ca_firstHalyxBcall) {
    const int flag = hxaFirstBackwardChecks(m, ca, *tBout, sign);
    if (flag != HX_SUCCESS) return flag;
    ca->ca_firstHalyxBcall = 0;
  }
  /* Also for an integrand that reads them, set up after the first call. */
  if (ca->ca_IMinterpSensi && !ca->ca_IMstoreSensi)
    return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_SENSI_NOT_STORED);
  if (itaskB != HX_NORMAL && itaskB != HX_ONE_STEP)
    return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_BAD_ITASKB);
  return hxaCheckTBout(m, ca, sign, tBout);
}

/* HalyxInitB with fB, HalyxInitBS with fBs (the other one null). */
int hxaInitBackward(void *halyx_mem, int which, const char *fname, HXRhsFnB fB, HXRhsFnBS fBs,
                    realtype tB0, N_Vector yB0) {
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, fname, &flag);
  if (b == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (fB == nullptr && fBs == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_FB);
  flag = HalyxInit(b->hx_mem, HXArhs, tB0, yB0);
  if (flag != HX_SUCCESS) return flag;
  N_Vector y = N_VClone(yB0);
  if (y == nullptr) return hxaFail(m, HX_MEM_FAIL, fname, MSGAM_MEM_FAIL);
  N_VScale(1.0, yB0, y);
  N_VDestroy(b->hx_y);
  b->hx_y = y;
  b->hx_t0 = b->hx_tout = tB0;
  b->hx_f = fB;
  b->hx_fs = fBs;
  b->hx_f_withSensi = fBs != nullptr;
  return HX_SUCCESS;
}

}  // namespace

const HalyxBMemRec *hxaInterpolateFor(HalyxMem m, realtype t, const char *fname) {
  HXadjMem ca = m->hx_adj_mem;
  const HalyxBMemRec *b = ca->ca_bckpbCrt;
  /* Only HalyxB integrates a backward problem; a driver called directly
   * on a backward memory before it has no problem to serve. */
  if (b == nullptr ||
      ca->ca_IM->get(m, t, ca->ca_ytmp, ca->ca_IMinterpSensi ? ca->ca_yStmp : nullptr) != 0) {
    hxProcessError(m, -1, HXA_MODULE, fname, MSGAM_BAD_T, t);
    return nullptr;
  }
  return b;
}

HalyxBMemRec *hxaFindBackward(HXadjMem ca, int which) {
  for (HalyxBMemRec *b = ca->hxB_mem; b != nullptr; b = b->hx_next)
    if (b->hx_index == which) return b;
  return nullptr;
}

void hxaBackwardDelete(HalyxBMemRec *b) {
  HalyxFree(&b->hx_mem);
  if (b->hx_lfree != nullptr) b->hx_lfree(b);
  if (b->hx_pfree != nullptr) b->hx_pfree(b);
  N_VDestroy(b->hx_y);
  std::free(b);
}

extern "C" {

/* The right-hand side of every backward integrator; its user data is the
 * forward integrator memory. */
int HXArhs(realtype t, N_Vector yB, N_Vector yBdot, void *forward_mem) {
  HalyxMem m = static_cast<HalyxMem>(forward_mem);
  const HalyxBMemRec *b = hxaInterpolateFor(m, t, "HXArhs");
  if (b == nullptr) return -1;
  HXadjMem ca = m->hx_adj_mem;
  if (b->hx_f_withSensi) return b->hx_fs(t, ca->ca_ytmp, ca->ca_yStmp, yB, yBdot, b->hx_user_data);
  return b->hx_f(t, ca->ca_ytmp, yB, yBdot, b->hx_user_data);
}

int HalyxCreateB(void *halyx_mem, int lmmB, int iterB, int *which) {
  const char *fname = "HalyxCreateB";
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, fname, &flag);
  if (ca == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (which == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_WHICH);

  HalyxBMemRec *b = static_cast<HalyxBMemRec *>(std::calloc(1, sizeof(HalyxBMemRec)));
  void *bmem = (b != nullptr) ? HalyxCreate(lmmB, iterB) : nullptr;
  if (bmem == nullptr) {
    std::free(b);
    return hxaFail(m, HX_MEM_FAIL, fname, MSGAM_MEM_FAIL);
  }
  /* HXArhs reaches the adjoint data through the forward memory; reports
   * go where the forward problem's go. */
  HalyxMem bm = static_cast<HalyxMem>(bmem);
  HalyxSetUserData(bm, m);
  HalyxSetMaxHnilWarns(bm, -1);
  bm->hx_ehfun = m->hx_ehfun;
  bm->hx_eh_data = m->hx_eh_data;
  bm->hx_errfp = m->hx_errfp;

  b->hx_mem = bmem;
  b->hx_index = ca->ca_nbckpbs;
  b->hx_next = ca->hxB_mem;
  ca->hxB_mem = b;
  *which = b->hx_index;
  ca->ca_nbckpbs++;
  return HX_SUCCESS;
}

int HalyxInitB(void *halyx_mem, int which, HXRhsFnB fB, realtype tB0, N_Vector yB0) {
  return hxaInitBackward(halyx_mem, which, "HalyxInitB", fB, nullptr, tB0, yB0);
}

int HalyxInitBS(void *halyx_mem, int which, HXRhsFnBS fBs, realtype tB0, N_Vector yB0) {
  return hxaInitBackward(halyx_mem, which, "HalyxInitBS", nullptr, fBs, tB0, yB0);
}

int HalyxReInitB(void *halyx_mem, int which, realtype tB0, N_Vector yB0) {
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, "HalyxReInitB", &flag);
  if (b == nullptr) return flag;
  flag = HalyxReInit(b->hx_mem, tB0, yB0);
  if (flag != HX_SUCCESS) return flag;
  /* The solution reported is the new initial one, and the next HalyxB
   * checks the new start against the forward interval. */
  N_VScale(1.0, yB0, b->hx_y);
  b->hx_t0 = b->hx_tout = tB0;
  static_cast<HalyxMem>(halyx_mem)->hx_adj_mem->ca_firstHalyxBcall = 1;
  return HX_SUCCESS;
}

int HalyxB(void *halyx_mem, realtype tBout, int itaskB) {
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, "HalyxB", &flag);
  if (ca == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  flag = hxaBackwardChecks(m, ca, &tBout, itaskB);
  if (flag != HX_SUCCESS) return flag;

  const realtype sign = hxaSign(ca);
  for (CkpntMemRec *ck = hxaStartCheckpoint(ca, tBout, itaskB, sign);; ck = ck->ck_next) {
    /* 1. The interval's data, regenerated unless they are the stored ones. */
    if (ck != ca->ca_ckpntData) {
      flag = hxaCheckpointGet(m, ck);
      if (flag == HX_SUCCESS) flag = hxaDataStore(m, ck);
      if (flag != HX_SUCCESS) return flag;
    }
    /* 2. Every problem across it. */
    flag = hxaBackwardInterval(m, ca, ck, tBout, itaskB, sign);
    if (flag < 0 || itaskB == HX_ONE_STEP || hxaAllReached(ca, tBout, sign)) return flag;
    /* A problem that stopped early in the oldest interval ends the walk. */
    if (ck->ck_next == nullptr) return flag;
  }
}

int HalyxGetB(void *halyx_mem, int which, realtype *tret, N_Vector yB) {
  const char *fname = "HalyxGetB";
  int flag;
  HalyxBMemRec *b = hxaBackwardOrReport(halyx_mem, which, fname, &flag);
  if (b == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (yB == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_YB);
  if (tret == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_TRET);
  if (b->hx_y == nullptr) return hxaFail(m, HX_NO_MALLOC, fname, MSGAM_NO_INITB);
  N_VScale(1.0, b->hx_y, yB);
  *tret = b->hx_tout;
  return HX_SUCCESS;
}

}  // extern "C"
