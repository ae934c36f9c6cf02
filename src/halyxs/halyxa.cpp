/*
 * The adjoint memory and the checkpointed forward pass: creation,
 * re-initialization and release of the adjoint record, the checkpoints
 * made every Nd forward steps and their restoration, the data points of
 * the newest interval, and the forward driver HalyxF. Checkpointing after
 * A. Griewank, "Achieving logarithmic growth of temporal and spatial
 * complexity in reverse automatic differentiation", Optim. Methods Softw.
 * 1 (1992).
 */
#include <cstdlib>
#include <vector>

#include "halyxa_impl.h"
#include "halyxs/halyxs_quadsens.h"
#include "halyxs/halyxs_sens.h"

namespace {

/* Calls op(j) for every history column a checkpoint holds. */
template <typename Op>
void hxaForEachColumn(const CkpntMemRec *ck, Op op) {
  for (int j = 0; j <= ck->ck_q; j++) op(j);
  if (ck->ck_zqm != 0) op(ck->ck_zqm);
}

/* Whether checkpoints keep family f: the state and the sensitivities
 * always (backward problems may read both), the quadrature families only
 * under error control, where they steer the steps. */
bool hxaFamilyKept(HalyxMem m, int f) {
  const HXFamily &fam = m->hx_fam[f];
  if (!fam.active) return false;
  if (f == HX_FAMILY_STATE || f == HX_FAMILY_SENS) return true;
  return fam.errcon != nullptr && *fam.errcon;
}

/* Calls op(stored column, integrator column) for every column of every
 * member of every family the checkpoint keeps and the integrator still
 * holds. */
template <typename Ck, typename Op>
void hxaForEachStored(HalyxMem m, Ck *ck, Op op) {
  for (int f = 0; f < HX_NUM_FAMILIES; f++) {
    auto &kf = ck->ck_fam[f];
    const HXFamily &fam = m->hx_fam[f];
    if (fam.hist == nullptr || fam.nhist < kf.nhist) continue;
    for (int i = 0; i < kf.nhist; i++)
      hxaForEachColumn(ck, [&](int j) { op(kf.zn[i][j], fam.hist[i].zn[j]); });
  }
}

/* Column 0 of every member of a kept family: the initial values that
 * restart it. */
std::vector<N_Vector> hxaInitialColumns(const CkpntMemRec *ck, int f) {
  std::vector<N_Vector> cols;
  for (int i = 0; i < ck->ck_fam[f].nhist; i++) cols.push_back(ck->ck_fam[f].zn[i][0]);
  return cols;
}

/* Restarts the integrator from the initial checkpoint: the state, then
 * every other kept family from its initial values. */
int hxaRestartFromInitial(HalyxMem m, const CkpntMemRec *ck) {
  const std::vector<N_Vector> y0 = hxaInitialColumns(ck, HX_FAMILY_STATE);
  const std::vector<N_Vector> q0 = hxaInitialColumns(ck, HX_FAMILY_QUAD);
  std::vector<N_Vector> s0 = hxaInitialColumns(ck, HX_FAMILY_SENS);
  std::vector<N_Vector> qs0 = hxaInitialColumns(ck, HX_FAMILY_QUADSENS);
  if (y0.empty() || HalyxReInit(m, ck->ck_t0, y0[0]) != HX_SUCCESS) return HX_REIFWD_FAIL;
  if (!q0.empty() && HalyxQuadReInit(m, q0[0]) != HX_SUCCESS) return HX_REIFWD_FAIL;
  if (!s0.empty() && HalyxSensReInit(m, m->hx_ism, s0.data()) != HX_SUCCESS)
    return HX_REIFWD_FAIL;
  if (!qs0.empty() && HalyxQuadSensReInit(m, qs0.data()) != HX_SUCCESS) return HX_REIFWD_FAIL;
  return HX_SUCCESS;
}

void hxaCheckpointFree(CkpntMemRec *ck) {
  for (HXaCkFamily &kf : ck->ck_fam) {
    for (int i = 0; i < kf.nhist; i++)
      for (N_Vector &v : kf.zn[i]) N_VDestroy(v);
    std::free(kf.zn);
    kf.zn = nullptr;
    kf.nhist = 0;
  }
  std::free(ck);
}

/* A zero-filled checkpoint of order q at the integrator's time with the
 * columns of every kept family allocated (not filled), or null with
 * nothing kept. */
CkpntMemRec *hxaCheckpointAlloc(HalyxMem m, int q, int zqm) {
  CkpntMemRec *ck = static_cast<CkpntMemRec *>(std::calloc(1, sizeof(CkpntMemRec)));
  if (ck == nullptr) return nullptr;
  ck->ck_q = q;
  ck->ck_zqm = zqm;
  ck->ck_t0 = ck->ck_t1 = m->hx_tn;
  bool ok = true;
  for (int f = 0; ok && f < HX_NUM_FAMILIES; f++) {
    if (!hxaFamilyKept(m, f)) continue;
    const HXFamily &fam = m->hx_fam[f];
    HXaCkFamily &kf = ck->ck_fam[f];
    kf.zn = static_cast<N_Vector(*)[L_MAX]>(std::calloc(fam.nhist, sizeof *kf.zn));
    ok = kf.zn != nullptr;
    if (ok) kf.nhist = fam.nhist;
  }
  hxaForEachStored(m, ck, [&](N_Vector &col, N_Vector from) {
    if (ok) col = N_VClone(from);
    ok = ok && col != nullptr;
  });
  if (!ok) {
    hxaCheckpointFree(ck);
    return nullptr;
  }
  return ck;
}

/* The initial checkpoint: the initial values alone; the integrator is
 * restarted from them rather than restored. */
CkpntMemRec *hxaCheckpointInit(HalyxMem m) {
  CkpntMemRec *ck = hxaCheckpointAlloc(m, 1, 0);
  if (ck == nullptr) return nullptr;
  for (int f = 0; f < HX_NUM_FAMILIES; f++)
    for (int i = 0; i < ck->ck_fam[f].nhist; i++)
      N_VScale(1.0, m->hx_fam[f].hist[i].zn[0], ck->ck_fam[f].zn[i][0]);
  return ck;
}

/* A checkpoint of the integrator as it is after a step: the history and
 * every step-control quantity the next step reads. */
CkpntMemRec *hxaCheckpointNew(HalyxMem m) {
  CkpntMemRec *ck = hxaCheckpointAlloc(m, m->hx_q, (m->hx_q < m->hx_qmax) ? m->hx_qmax : 0);
  if (ck == nullptr) return nullptr;
  hxaForEachStored(m, ck, [](N_Vector col, N_Vector from) { N_VScale(1.0, from, col); });
  for (int j = 0; j <= L_MAX; j++) ck->ck_tau[j] = m->hx_tau[j];
  for (int j = 0; j <= NUM_TESTS; j++) ck->ck_tq[j] = m->hx_tq[j];
  for (int j = 0; j <= m->hx_q; j++) ck->ck_l[j] = m->hx_l[j];
  ck->ck_nst = m->hx_nst;
  ck->ck_tretlast = m->hx_tretlast;
  ck->ck_qprime = m->hx_qprime;
  ck->ck_qwait = m->hx_qwait;
  ck->ck_L = m->hx_L;
  ck->ck_gammap = m->hx_gammap;
  ck->ck_h = m->hx_h;
  ck->ck_hprime = m->hx_hprime;
  ck->ck_hscale = m->hx_hscale;
  ck->ck_eta = m->hx_eta;
  ck->ck_etamax = m->hx_etamax;
  ck->ck_saved_tq5 = m->hx_saved_tq5;
  return ck;
}

/* Loads the integrator with a checkpoint made by hxaCheckpointNew. */
void hxaCheckpointLoad(HalyxMem m, const CkpntMemRec *ck) {
  m->hx_tretlast = ck->ck_tretlast;
  m->hx_nst = ck->ck_nst;
  m->hx_qprime = ck->ck_qprime;
  m->hx_q = ck->ck_q;
  m->hx_qwait = ck->ck_qwait;
  m->hx_gammap = ck->ck_gammap;
  m->hx_h = ck->ck_h;
  m->hx_L = ck->ck_L;
  m->hx_hprime = ck->ck_hprime;
  m->hx_hscale = ck->ck_hscale;
  m->hx_eta = ck->ck_eta;
  m->hx_etamax = ck->ck_etamax;
  m->hx_tn = ck->ck_t0;
  m->hx_saved_tq5 = ck->ck_saved_tq5;
  hxaForEachStored(m, ck, [](N_Vector col, N_Vector to) { N_VScale(1.0, col, to); });
  for (int j = 0; j <= L_MAX; j++) m->hx_tau[j] = ck->ck_tau[j];
  for (int j = 0; j <= NUM_TESTS; j++) m->hx_tq[j] = ck->ck_tq[j];
  for (int j = 0; j <= ck->ck_q; j++) m->hx_l[j] = ck->ck_l[j];
  /* The forward pass made a fresh setup after this checkpoint; so does
   * the re-integration, and both take the same steps. */
  m->hx_forceSetup = 1;
}

void hxaCheckpointsDelete(HXadjMem ca) {
  while (ca->ck_mem != nullptr) {
    CkpntMemRec *older = ca->ck_mem->ck_next;
    hxaCheckpointFree(ca->ck_mem);
    ca->ck_mem = older;
  }
  ca->ca_nckpnts = 0;
  ca->ca_ckpntData = nullptr;
}

/* The interpolation data at the integrator's time as point i. */
void hxaStorePoint(HalyxMem m, HXadjMem ca, long int i) {
  ca->dt_mem[i].t = m->hx_tn;
  ca->ca_IM->store(m, &ca->dt_mem[i]);
}

/* First HalyxF call: the initial checkpoint, the interpolation storage
 * (made once per adjoint memory) and the first data point. */
int hxaForwardFirstCall(HalyxMem m, HXadjMem ca) {
  CkpntMemRec *ck = hxaCheckpointInit(m);
  if (ck == nullptr) return hxaFail(m, HX_MEM_FAIL, "HalyxF", MSGAM_MEM_FAIL);
  if (!ca->ca_IMmallocDone) {
    /* The storage is made once, with the sensitivities of this pass. */
    if (!m->hx_sensi) ca->ca_IMstoreSensi = 0;
    if (!ca->ca_IM->malloc(m)) {
      hxaCheckpointFree(ck);
      return hxaFail(m, HX_MEM_FAIL, "HalyxF", MSGAM_MEM_FAIL);
    }
    ca->ca_IMmallocDone = 1;
  }
  ca->ck_mem = ck;
  ca->ca_tinitial = ca->ca_tfinal = m->hx_tn;
  hxaStorePoint(m, ca, 0);
  ca->ca_firstHalyxFcall = 0;
  return HX_SUCCESS;
}

/* After a forward step: a new checkpoint every Nd steps, then the data
 * point of the step. */
int hxaForwardAfterStep(HalyxMem m, HXadjMem ca, realtype tret) {
  const long int i = m->hx_nst % ca->ca_nsteps;
  if (i == 0) {
    ca->ck_mem->ck_t1 = m->hx_tn;
    CkpntMemRec *ck = hxaCheckpointNew(m);
    if (ck == nullptr) return hxaFail(m, HX_MEM_FAIL, "HalyxF", MSGAM_MEM_FAIL);
    ck->ck_next = ca->ck_mem;
    ca->ck_mem = ck;
    ca->ca_nckpnts++;
    /* The re-integration from this checkpoint starts with a setup. */
    m->hx_forceSetup = 1;
  }
  hxaStorePoint(m, ca, i);
  ca->ck_mem->ck_t1 = m->hx_tn;
  ca->ca_tfinal = tret;
  return HX_SUCCESS;
}

/* Single driver steps until tout is reached (HX_NORMAL) or one step is
 * taken (HX_ONE_STEP), recording each step. A root or stop-time return
 * ends the call as it ends an ordinary driver call. */
int hxaForwardSteps(HalyxMem m, HXadjMem ca, realtype tout, N_Vector yout, realtype *tret,
                    int itask) {
  for (;;) {
    const long int nst_before = m->hx_nst;
    int flag = Halyx(m, tout, yout, tret, HX_ONE_STEP);
    if (flag < 0) return flag;
    /* A return without a new step (the rest of the last step, a root
     * already located) records nothing twice. */
    if (m->hx_nst != nst_before) {
      const int sflag = hxaForwardAfterStep(m, ca, *tret);
      if (sflag != HX_SUCCESS) return sflag;
    }
    if (itask == HX_ONE_STEP || flag > 0) return flag;
    if ((*tret - tout) * m->hx_h >= 0.0) {
      *tret = tout;
      HalyxGetDky(m, tout, 0, yout);
      m->hx_tretlast = tout;
      return flag;
    }
  }
}

/* A backward pass leaves the integrator in an older interval; the newest
 * one is re-integrated to bring it back to where the forward pass ended. */
int hxaForwardResume(HalyxMem m, HXadjMem ca) {
  if (ca->ca_ckpntData == ca->ck_mem) return HX_SUCCESS;
  int flag = hxaCheckpointGet(m, ca->ck_mem);
  if (flag == HX_SUCCESS) flag = hxaDataStore(m, ca->ck_mem);
  return flag;
}

/* Every HalyxF call ends here: the data of the newest interval are
 * current. */
int hxaForwardExit(HalyxMem m, HXadjMem ca, int *ncheckPtr, int flag) {
  if (ncheckPtr != nullptr) *ncheckPtr = ca->ca_nckpnts;
  ca->ca_ckpntData = ca->ck_mem;
  ca->ca_IMnewData = 1;
  ca->ca_np = (m->hx_nst - ca->ck_mem->ck_nst) + 1;
  return flag;
}

int hxaCheckForwardArgs(HalyxMem m, N_Vector yout, realtype *tret, int itask) {
  const char *fname = "HalyxF";
  if (yout == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_YOUT);
  if (tret == nullptr) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_NULL_TRET);
  if (itask != HX_NORMAL && itask != HX_ONE_STEP)
    return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_BAD_ITASK);
  /* The initial checkpoint copies the initial value. */
  if (!m->hx_MallocDone) return hxaFail(m, HX_NO_MALLOC, fname, MSGHX_NO_MALLOC);
  return HX_SUCCESS;
}

}  // namespace

HXadjMem hxaMemOrReport(void *halyx_mem, const char *fname, int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HX_MEM_NULL, HXA_MODULE, fname, MSGAM_NULL_HXMEM);
    *flag = HX_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (!m->hx_adjMallocDone || m->hx_adj_mem == nullptr) {
    *flag = hxaFail(m, HX_NO_ADJ, fname, MSGAM_NO_ADJ);
    return nullptr;
  }
  *flag = HX_SUCCESS;
  return m->hx_adj_mem;
}

int hxaFail(HalyxMem m, int code, const char *fname, const char *msg) {
  hxProcessError(m, code, HXA_MODULE, fname, "%s", msg);
  return code;
}

int hxaCheckpointGet(HalyxMem m, CkpntMemRec *ck) {
  /* From here until the interval is regenerated, the stored points
   * describe no interval: a failure half-way must not leave them named
   * as the old interval's. */
  m->hx_adj_mem->ca_ckpntData = nullptr;
  m->hx_adj_mem->ca_IMnewData = 1;
  if (ck->ck_next != nullptr) {
    hxaCheckpointLoad(m, ck);
    return HX_SUCCESS;
  }
  /* The initial interval is restarted with the first step the forward
   * pass used. */
  HalyxSetInitStep(m, m->hx_h0u);
  return hxaRestartFromInitial(m, ck);
}

int hxaDataStore(HalyxMem m, CkpntMemRec *ck) {
  HXadjMem ca = m->hx_adj_mem;
  const realtype sign = (ca->ca_tfinal > ca->ca_tinitial) ? 1.0 : -1.0;
  hxaStorePoint(m, ca, 0);
  /* The forward pass's stop time, where it lies ahead of this interval. */
  if (ca->ca_tstopHalyxFcall && (ca->ca_tstopHalyxF - ck->ck_t0) * sign > 0.0)
    HalyxSetStopTime(m, ca->ca_tstopHalyxF);
  long int i = 0;
  /* An interval of no length (a pass that ended on its checkpoint) takes
   * no step. */
  while ((ck->ck_t1 - m->hx_tn) * sign > 0.0) {
    realtype t;
    if (Halyx(m, ck->ck_t1, ca->ca_ytmp, &t, HX_ONE_STEP) < 0) return HX_FWD_FAIL;
    /* Points are indexed by step, so a return without a step stores
     * nothing new, and a re-integration that would need more steps than
     * the forward pass took cannot overrun the Nd + 1 records. */
    i = m->hx_nst - ck->ck_nst;
    if (i > ca->ca_nsteps) {
      hxProcessError(m, HX_FWD_FAIL, HXA_MODULE, "HalyxB", MSGAM_FWD_OVERRUN, ck->ck_t0);
      return HX_FWD_FAIL;
    }
    hxaStorePoint(m, ca, i);
  }
  ca->ca_IMnewData = 1;
  ca->ca_ckpntData = ck;
  ca->ca_np = i + 1;
  return HX_SUCCESS;
}

extern "C" {

int HalyxAdjInit(void *halyx_mem, long int steps, int interp) {
  const char *fname = "HalyxAdjInit";
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HX_MEM_NULL, HXA_MODULE, fname, MSGAM_NULL_HXMEM);
    return HX_MEM_NULL;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  if (steps <= 0) return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_BAD_STEPS);
  if (interp != HX_HERMITE && interp != HX_POLYNOMIAL)
    return hxaFail(m, HX_ILL_INPUT, fname, MSGAM_BAD_INTERP);

  /* A second initialization replaces the first with all it holds. */
  HalyxAdjFree(m);

  HXadjMem ca = static_cast<HXadjMem>(std::calloc(1, sizeof(struct HXadjMemRec)));
  DtpntMemRec *dt = nullptr;
  if (ca != nullptr)
    dt = static_cast<DtpntMemRec *>(std::calloc(static_cast<size_t>(steps) + 1, sizeof *dt));
  if (dt == nullptr) {
    std::free(ca);
    return hxaFail(m, HX_MEM_FAIL, fname, MSGAM_MEM_FAIL);
  }
  ca->dt_mem = dt;
  ca->ca_nsteps = steps;
  ca->ca_IM = (interp == HX_HERMITE) ? &hxaHermiteKind : &hxaPolynomialKind;
  ca->ca_firstHalyxFcall = 1;
  ca->ca_firstHalyxBcall = 1;
  ca->ca_IMstoreSensi = 1;
  m->hx_adj_mem = ca;
  m->hx_adj = 1;
  m->hx_adjMallocDone = 1;
  return HX_SUCCESS;
}

int HalyxSetAdjNoSensi(void *halyx_mem) {
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, "HalyxSetAdjNoSensi", &flag);
  if (ca == nullptr) return flag;
  /* The storage, once made, keeps what it was made with. */
  if (!ca->ca_IMmallocDone) ca->ca_IMstoreSensi = 0;
  return HX_SUCCESS;
}

int HalyxAdjReInit(void *halyx_mem) {
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, "HalyxAdjReInit", &flag);
  if (ca == nullptr) return flag;
  hxaCheckpointsDelete(ca);
  ca->ca_firstHalyxFcall = 1;
  ca->ca_tstopHalyxFcall = 0;
  ca->ca_firstHalyxBcall = 1;
  return HX_SUCCESS;
}

void HalyxAdjFree(void *halyx_mem) {
  if (halyx_mem == nullptr) return;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  HXadjMem ca = m->hx_adj_mem;
  if (!m->hx_adjMallocDone || ca == nullptr) return;
  hxaCheckpointsDelete(ca);
  if (ca->ca_IMmallocDone) ca->ca_IM->free(m);
  std::free(ca->dt_mem);
  while (ca->hxB_mem != nullptr) {
    HalyxBMemRec *older = ca->hxB_mem->hx_next;
    hxaBackwardDelete(ca->hxB_mem);
    ca->hxB_mem = older;
  }
  std::free(ca);
  m->hx_adj_mem = nullptr;
  m->hx_adj = 0;
  m->hx_adjMallocDone = 0;
}

int HalyxF(void *halyx_mem, realtype tout, N_Vector yout, realtype *tret, int itask,
           int *ncheckPtr) {
  int flag;
  HXadjMem ca = hxaMemOrReport(halyx_mem, "HalyxF", &flag);
  if (ca == nullptr) return flag;
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  flag = hxaCheckForwardArgs(m, yout, tret, itask);
  if (flag != HX_SUCCESS) return flag;

  if (m->hx_tstopset) {
    ca->ca_tstopHalyxFcall = 1;
    ca->ca_tstopHalyxF = m->hx_tstop;
  }
  if (ca->ca_firstHalyxFcall) {
    flag = hxaForwardFirstCall(m, ca);
    if (flag != HX_SUCCESS) return flag;
  } else {
    flag = hxaForwardResume(m, ca);
    if (flag != HX_SUCCESS) return flag;
    if (m->hx_nst > 0 && (m->hx_tn - tout) * m->hx_h >= 0.0) {
      /* tout lies within the steps already taken. */
      *tret = tout;
      return hxaForwardExit(m, ca, ncheckPtr, HalyxGetDky(m, tout, 0, yout));
    }
  }
  return hxaForwardExit(m, ca, ncheckPtr, hxaForwardSteps(m, ca, tout, yout, tret, itask));
}

}  // extern "C"
