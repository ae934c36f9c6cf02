/*
 * The integrator memory: creation with its defaults, initialization and
 * re-initialization with an initial state, the three tolerance rules and
 * the built-in error weights, release, and the error-reporting path with
 * its default handler.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "halyxs/halyxa.h"
#include "halyxs_impl.h"

namespace {

/* The record starts zero-filled, so every field not named here is 0. */
void hxSetDefaults(HalyxMem m, int lmm, int iter) {
  m->hx_uround = UNIT_ROUNDOFF;
  m->hx_lmm = lmm;
  m->hx_iter = iter;
  m->hx_mxstep = HX_MXSTEP_DEFAULT;
  m->hx_mxhnil = HX_MXHNIL_DEFAULT;
  m->hx_sldeton = 0;
  m->hx_hin = 0.0;
  m->hx_nlscoef = HX_NLSCOEF_DEFAULT;
  m->hx_hmin = 0.0;
  m->hx_hmax_inv = 0.0;
  m->hx_qmax = (lmm == HX_ADAMS) ? ADAMS_Q_MAX : BDF_Q_MAX;
  m->hx_tstopset = 0;
  m->hx_maxcor = HX_MAXCOR_DEFAULT;
  m->hx_maxnef = HX_MAXNEF_DEFAULT;
  m->hx_qfail = 0;
  m->hx_maxncf = HX_MAXNCF_DEFAULT;
  m->hx_select = {HX_STEP_THRESHOLD_DEFAULT, HX_ORDER_THRESHOLD_DEFAULT, HX_ETF_BIAS_DEFAULT,
                  HX_CF_REDUCTION_DEFAULT, HX_DECREASE_THRESHOLD_DEFAULT, HX_QM1_BIAS_DEFAULT};
  m->hx_msbp = HX_MSBP_DEFAULT;
  m->hx_crsetup = HX_CRSETUP_DEFAULT;
  m->hx_ehfun = hxErrHandler;
  m->hx_eh_data = m;
  m->hx_errfp = stderr;
  m->hx_nrtfn = 0;
  m->hx_mxgnull = 1;
  m->hx_qmax_alloc = m->hx_qmax;
  m->hx_lrw = HX_RECORD_LRW;
  m->hx_liw = HX_RECORD_LIW;
  hxSensSetDefaults(m);
}

/* Every operation the core calls on state vectors. */
bool hxCheckNvector(N_Vector v) {
  const N_Vector_Ops ops = v->ops;
  return ops != nullptr && ops->nvclone != nullptr && ops->nvdestroy != nullptr &&
         ops->nvlinearsum != nullptr && ops->nvconst != nullptr && ops->nvprod != nullptr &&
         ops->nvdiv != nullptr && ops->nvscale != nullptr && ops->nvabs != nullptr &&
         ops->nvinv != nullptr && ops->nvaddconst != nullptr && ops->nvmaxnorm != nullptr &&
         ops->nvwrmsnorm != nullptr && ops->nvmin != nullptr;
}

/* The work vectors of the state, in the order they are cloned. */
constexpr int HX_NUM_WORK = 4;
N_Vector *hxWorkVector(HalyxMem m, int i) {
  N_Vector *work[HX_NUM_WORK] = {&m->hx_ewt, &m->hx_acor, &m->hx_tempv, &m->hx_ftemp};
  return work[i];
}

void hxFreeWork(HalyxMem m, int count) {
  for (int i = 0; i < count; i++) {
    N_VDestroy(*hxWorkVector(m, i));
    *hxWorkVector(m, i) = nullptr;
  }
}

/* Clones ewt, acor, tempv, ftemp, then the state history zn[0..qmax],
 * from tmpl; on a failed clone destroys every vector made and returns
 * false. */
bool hxAllocVectors(HalyxMem m, N_Vector tmpl) {
  for (int i = 0; i < HX_NUM_WORK; i++) {
    N_Vector v = N_VClone(tmpl);
    if (v == nullptr) {
      hxFreeWork(m, i);
      return false;
    }
    *hxWorkVector(m, i) = v;
  }
  if (!hxStateFamilyAlloc(m, tmpl)) {
    hxFreeWork(m, HX_NUM_WORK);
    return false;
  }
  m->hx_lrw += HX_NUM_WORK * m->hx_lrw1;
  m->hx_liw += HX_NUM_WORK * m->hx_liw1;
  m->hx_qmax_alloc = m->hx_qmax;
  return true;
}

void hxFreeVectors(HalyxMem m) {
  hxStateFamilyFree(m);
  hxFreeWork(m, HX_NUM_WORK);
  m->hx_lrw -= HX_NUM_WORK * m->hx_lrw1;
  m->hx_liw -= HX_NUM_WORK * m->hx_liw1;
  if (m->hx_VabstolMallocDone) {
    N_VDestroy(m->hx_Vabstol);
    m->hx_Vabstol = nullptr;
    m->hx_lrw -= m->hx_lrw1;
    m->hx_liw -= m->hx_liw1;
    m->hx_VabstolMallocDone = 0;
  }
}

/* The initial state and the counters, shared by HalyxInit and
 * HalyxReInit. */
void hxResetState(HalyxMem m, realtype t0, N_Vector y0) {
  m->hx_tn = t0;
  N_VScale(1.0, y0, m->hx_zn[0]);
  m->hx_q = 1;
  m->hx_L = 2;
  m->hx_qwait = m->hx_L;
  m->hx_etamax = 10000.0;
  m->hx_qu = 0;
  m->hx_hu = 0.0;
  /* No step size until the first driver call: dense output gives only
   * the initial value until then. */
  m->hx_h = 0.0;
  m->hx_tolsf = 1.0;
  m->hx_forceSetup = 0;

  m->hx_nst = 0;
  m->hx_nfe = 0;
  m->hx_ncfn = 0;
  m->hx_netf = 0;
  m->hx_nnegf = 0;
  m->hx_nni = 0;
  m->hx_nsetups = 0;
  m->hx_nhnil = 0;
  m->hx_nstlp = 0;
  m->hx_nscon = 0;
  m->hx_nge = 0;
  m->hx_irfnd = 0;
  m->hx_h0u = 0.0;
  m->hx_next_h = 0.0;
  m->hx_next_q = 0;
  m->hx_nor = 0;
  for (auto &row : m->hx_ssdat)
    for (realtype &x : row) x = 0.0;
}

/* The tolerance functions share the handle and initialization checks. */
HalyxMem hxMemForTolerances(void *halyx_mem, const char *fname, int *flag) {
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  if (m == nullptr) {
    *flag = HX_MEM_NULL;
    return nullptr;
  }
  if (!m->hx_MallocDone) {
    hxProcessError(m, HX_NO_MALLOC, HX_MODULE, fname, MSGHX_NO_MALLOC);
    *flag = HX_NO_MALLOC;
    return nullptr;
  }
  *flag = HX_SUCCESS;
  return m;
}

template <typename T>
void hxFreeArray(T *&a) {
  std::free(a);
  a = nullptr;
}

void hxUseBuiltinWeights(HalyxMem m, int itol, realtype reltol) {
  m->hx_reltol = reltol;
  m->hx_itol = itol;
  m->hx_user_efun = 0;
  m->hx_efun = hxEwtSet;
}

}  // namespace

extern "C" {

void *HalyxCreate(int lmm, int iter) {
  if (lmm != HX_ADAMS && lmm != HX_BDF) {
    hxProcessError(nullptr, 0, HX_MODULE, "HalyxCreate", MSGHX_BAD_LMM);
    return nullptr;
  }
  if (iter != HX_FUNCTIONAL && iter != HX_NEWTON) {
    hxProcessError(nullptr, 0, HX_MODULE, "HalyxCreate", MSGHX_BAD_ITER);
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(std::calloc(1, sizeof(struct HalyxMemRec)));
  if (m == nullptr) {
    hxProcessError(nullptr, 0, HX_MODULE, "HalyxCreate", MSGHX_HXMEM_FAIL);
    return nullptr;
  }
  hxSetDefaults(m, lmm, iter);
  return m;
}

int HalyxInit(void *halyx_mem, HXRhsFn f, realtype t0, N_Vector y0) {
  const char *fname = "HalyxInit";
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  if (m == nullptr) return HX_MEM_NULL;
  if (y0 == nullptr)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_Y0);
  if (f == nullptr)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_F);
  if (!hxCheckNvector(y0))
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_NVECTOR);
  /* A second initialization would orphan the vectors and the attached
   * linear solver; restarting is what HalyxReInit is for. */
  if (m->hx_MallocDone)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_ALREADY_INIT);

  long int lrw1 = 0, liw1 = 0;
  if (y0->ops->nvspace != nullptr) N_VSpace(y0, &lrw1, &liw1);
  m->hx_lrw1 = lrw1;
  m->hx_liw1 = liw1;

  if (!hxAllocVectors(m, y0))
    return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);

  /* Defined values for the optional outputs before the first step. */
  N_VConst(0.0, m->hx_ewt);
  N_VConst(0.0, m->hx_acor);

  m->hx_f = f;
  hxResetState(m, t0, y0);

  m->hx_MallocDone = 1;
  return HX_SUCCESS;
}

int HalyxReInit(void *halyx_mem, realtype t0, N_Vector y0) {
  const char *fname = "HalyxReInit";
  int flag;
  HalyxMem m = hxMemForTolerances(halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  if (y0 == nullptr)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_Y0);
  hxResetState(m, t0, y0);
  return HX_SUCCESS;
}

int HalyxSStolerances(void *halyx_mem, realtype reltol, realtype abstol) {
  const char *fname = "HalyxSStolerances";
  int flag;
  HalyxMem m = hxMemForTolerances(halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  if (reltol < 0.0)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_RELTOL);
  if (abstol < 0.0)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOL);
  m->hx_Sabstol = abstol;
  hxUseBuiltinWeights(m, HX_SS, reltol);
  return HX_SUCCESS;
}

int HalyxSVtolerances(void *halyx_mem, realtype reltol, N_Vector abstol) {
  const char *fname = "HalyxSVtolerances";
  int flag;
  HalyxMem m = hxMemForTolerances(halyx_mem, fname, &flag);
  if (m == nullptr) return flag;
  if (reltol < 0.0)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_RELTOL);
  if (abstol == nullptr)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_NULL_ABSTOL);
  if (N_VMin(abstol) < 0.0)
    return hxFail(m, HX_ILL_INPUT, fname, MSGHX_BAD_ABSTOL);
  if (!m->hx_VabstolMallocDone) {
    N_Vector v = N_VClone(m->hx_ewt);
    if (v == nullptr)
      return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    m->hx_Vabstol = v;
    m->hx_VabstolMallocDone = 1;
    m->hx_lrw += m->hx_lrw1;
    m->hx_liw += m->hx_liw1;
  }
  N_VScale(1.0, abstol, m->hx_Vabstol);
  hxUseBuiltinWeights(m, HX_SV, reltol);
  return HX_SUCCESS;
}

int HalyxWFtolerances(void *halyx_mem, HXEwtFn efun) {
  int flag;
  HalyxMem m = hxMemForTolerances(halyx_mem, "HalyxWFtolerances", &flag);
  if (m == nullptr) return flag;
  if (efun == nullptr) {
    hxProcessError(m, HX_ILL_INPUT, HX_MODULE, "HalyxWFtolerances", MSGHX_NULL_EFUN);
    return HX_ILL_INPUT;
  }
  m->hx_itol = HX_WF;
  m->hx_user_efun = 1;
  m->hx_efun = efun;
  return HX_SUCCESS;
}

/* weight_i = 1 / (reltol * |y_i| + abstol_i); -1 when a denominator is not
 * positive, and then weight is left as it was. Installed only with HX_SS
 * or HX_SV tolerances. */
int hxEwtSet(N_Vector ycur, N_Vector weight, void *data) {
  HalyxMem m = static_cast<HalyxMem>(data);
  N_VAbs(ycur, m->hx_tempv);
  if (m->hx_itol == HX_SS) {
    N_VScale(m->hx_reltol, m->hx_tempv, m->hx_tempv);
    N_VAddConst(m->hx_tempv, m->hx_Sabstol, m->hx_tempv);
  } else {
    N_VLinearSum(m->hx_reltol, m->hx_tempv, 1.0, m->hx_Vabstol, m->hx_tempv);
  }
  if (N_VMin(m->hx_tempv) <= 0.0) return -1;
  N_VInv(m->hx_tempv, weight);
  return 0;
}

void *hxEwtData(HalyxMem m) { return m->hx_user_efun ? m->hx_user_data : m; }

void HalyxFree(void **halyx_mem) {
  if (halyx_mem == nullptr || *halyx_mem == nullptr) return;
  HalyxMem m = static_cast<HalyxMem>(*halyx_mem);

  HalyxAdjFree(m);
  if (m->hx_MallocDone) hxFreeVectors(m);
  HalyxQuadFree(m);
  HalyxSensFree(m);
  HalyxQuadSensFree(m);

  /* The solver is released whatever the current iteration kind: one
   * attached under Newton iteration stays attached when the record is
   * switched to functional iteration, and would otherwise leak. */
  hxDetachLinearSolver(m);

  if (m->hx_nrtfn > 0) hxRootFreeArrays(m);
  hxNonNegFree(m);

  std::free(m);
  *halyx_mem = nullptr;
}

void hxRootFreeArrays(HalyxMem m) {
  hxFreeArray(m->hx_glo);
  hxFreeArray(m->hx_ghi);
  hxFreeArray(m->hx_grout);
  hxFreeArray(m->hx_iroots);
  hxFreeArray(m->hx_rootdir);
  hxFreeArray(m->hx_gactive);
  m->hx_lrw -= 3 * m->hx_nrtfn;
  m->hx_liw -= 3 * m->hx_nrtfn;
}

HalyxMem hxMemOrReport(void *halyx_mem, const char *fname) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HX_MEM_NULL, HX_MODULE, fname, MSGHX_NO_MEM);
    return nullptr;
  }
  return static_cast<HalyxMem>(halyx_mem);
}

void hxProcessError(HalyxMem hx_mem, int error_code, const char *module, const char *fname,
                    const char *msgfmt, ...) {
  /* Messages are cut at 255 characters; ours stay well below. */
  char msg[256];
  va_list ap;
  va_start(ap, msgfmt);
  std::vsnprintf(msg, sizeof msg, msgfmt, ap);
  va_end(ap);

  if (hx_mem == nullptr) {
    std::fprintf(stderr, "\n[%s ERROR]  %s\n  ", module, fname);
    std::fprintf(stderr, "%s", msg);
    std::fprintf(stderr, "\n\n");
    return;
  }
  hx_mem->hx_ehfun(error_code, module, fname, msg, hx_mem->hx_eh_data);
}

void hxErrHandler(int error_code, const char *module, const char *function, char *msg,
                  void *data) {
  HalyxMem m = static_cast<HalyxMem>(data);
  const char *kind = (error_code == HX_WARNING) ? "WARNING" : "ERROR";
  if (m->hx_errfp == nullptr) return;
  std::fprintf(m->hx_errfp, "\n[%s %s]  %s\n", module, kind, function);
  std::fprintf(m->hx_errfp, "  %s\n\n", msg);
}

}  // extern "C"

HalyxMem hxMemWith(void *halyx_mem, const char *fname, int HalyxMemRec::*ready, int code,
                   const char *msg, int *flag) {
  HalyxMem m = hxMemOrReport(halyx_mem, fname);
  *flag = HX_MEM_NULL;
  if (m == nullptr) return nullptr;
  if (!(m->*ready)) {
    *flag = hxFail(m, code, fname, msg);
    return nullptr;
  }
  *flag = HX_SUCCESS;
  return m;
}

int hxFail(HalyxMem mem, int code, const char *fname, const char *msg) {
  hxProcessError(mem, code, HX_MODULE, fname, "%s", msg);
  return code;
}
