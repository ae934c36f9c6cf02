/*
 * What the dense and band direct solvers share: attaching a solver record
 * to the integrator, choosing between the user's Jacobian and a
 * difference-quotient one, the decision to reuse a saved Jacobian, the
 * setup (M = I - gamma J, LU-factored) and solve bodies, the optional
 * inputs and outputs, and the difference-quotient Jacobians themselves.
 *
 * The difference quotients perturb y_j by
 *   inc_j = max(sqrt(uround) |y_j|, minInc / ewt_j),
 *   minInc = 1000 |h| uround N ||f||_wrms  (1 when f = 0),
 * so that each increment is well above roundoff in the error norm; the
 * band version perturbs together all columns that lie more than
 * mupper + mlower apart (Curtis, Powell and Reid, "On the estimation of
 * sparse Jacobian matrices", J. Inst. Maths Applics 13 (1974)).
 */
#include <cstdlib>
#include <cstring>

#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs_direct_impl.h"
#include "quandris/quandris_band.h"
#include "quandris/quandris_dense.h"

namespace {

constexpr realtype MIN_INC_MULT = 1000.0; /* minimum-increment multiplier */

/* The integrator and its direct solver record for a Set or Get function;
 * NULL after reporting when either is missing (or the attached solver is
 * not a direct one). */
HXDlsMem hxDlsMemFor(void *halyx_mem, const char *module, const char *fname, int *flag,
                     HalyxMem *memOut) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDLS_MEM_NULL, module, fname, MSGD_HXMEM_NULL);
    *flag = HXDLS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);
  /* Another kind of solver's memory is not ours to read. */
  const bool direct = m->hx_lskind == HX_LS_DENSE || m->hx_lskind == HX_LS_BAND;
  if (m->hx_lmem == nullptr || !direct) {
    hxProcessError(m, HXDLS_LMEM_NULL, module, fname, MSGD_LMEM_NULL);
    *flag = HXDLS_LMEM_NULL;
    return nullptr;
  }
  *flag = HXDLS_SUCCESS;
  if (memOut != nullptr) *memOut = m;
  return static_cast<HXDlsMem>(m->hx_lmem);
}

/* Installs the Jacobian routine of the record's kind: the difference
 * quotient (with the integrator memory as its data) when it is asked for
 * or when no user routine of this kind was given, else the user's (with
 * the user data). */
void hxDlsSelectJac(HalyxMem m, HXDlsMem d) {
  const bool dense = (d->d_type == DLS_DENSE);
  const bool haveUser = dense ? (d->d_djac != nullptr && d->d_djac != hxDlsDenseDQJac)
                              : (d->d_bjac != nullptr && d->d_bjac != hxDlsBandDQJac);
  if (d->d_jacDQ || !haveUser) {
    if (dense)
      d->d_djac = hxDlsDenseDQJac;
    else
      d->d_bjac = hxDlsBandDQJac;
    d->d_J_data = m;
  } else {
    d->d_J_data = m->hx_user_data;
  }
}

/* Saved Jacobian too old, never made, or blamed for a convergence
 * failure that a change of gamma does not explain. */
bool hxDlsJacIsBad(HalyxMem m, HXDlsMem d, int convfail) {
  if (m->hx_nst == 0 || m->hx_nst > d->d_nstlj + HXDLS_MSBJ) return true;
  if (convfail == HX_CONVFAIL_OTHER) return true;
  if (convfail == HX_CONVFAIL_BAD_J) {
    /* A ratio that is not a number (a step size that overflowed) explains
     * nothing either; reusing J then would retry the same failure forever. */
    const realtype dgamma = RAbs(m->hx_gamma / m->hx_gammap - 1.0);
    return !(dgamma >= HXDLS_DGMAX);
  }
  return false;
}

/* Copies the Jacobian part of one matrix of the record into another. */
void hxDlsCopy(HXDlsMem d, DlsMat from, DlsMat to) {
  if (d->d_type == DLS_DENSE)
    DenseCopy(from, to);
  else
    BandCopy(from, to, d->d_mu, d->d_ml);
}

int hxDlsCallJac(HalyxMem m, HXDlsMem d, N_Vector ypred, N_Vector fpred, N_Vector v1,
                 N_Vector v2, N_Vector v3) {
  if (d->d_type == DLS_DENSE)
    return d->d_djac(d->d_n, m->hx_tn, ypred, fpred, d->d_M, d->d_J_data, v1, v2, v3);
  return d->d_bjac(d->d_n, d->d_mu, d->d_ml, m->hx_tn, ypred, fpred, d->d_M, d->d_J_data, v1,
                   v2, v3);
}

/* M = I - gamma M, then its LU factors; 0 or the 1-based zero pivot. */
long int hxDlsFormAndFactor(HalyxMem m, HXDlsMem d) {
  if (d->d_type == DLS_DENSE) {
    DenseScale(-m->hx_gamma, d->d_M);
    AddIdentity(d->d_M);
    return DenseGETRF(d->d_M, d->d_lpivots);
  }
  BandScale(-m->hx_gamma, d->d_M);
  AddIdentity(d->d_M);
  return BandGBTRF(d->d_M, d->d_lpivots);
}

/* Quantities that fix the increments of one difference-quotient
 * Jacobian. */
struct HXDqScale {
  realtype srur;   /* sqrt(uround) */
  realtype minInc; /* smallest increment in the weighted norm */
};

HXDqScale hxDqScale(HalyxMem m, long int N, N_Vector fy) {
  HXDqScale s;
  s.srur = RSqrt(m->hx_uround);
  const realtype fnorm = N_VWrmsNorm(fy, m->hx_ewt);
  s.minInc = (fnorm != 0.0)
                 ? (MIN_INC_MULT * RAbs(m->hx_h) * m->hx_uround * static_cast<realtype>(N) * fnorm)
                 : 1.0;
  return s;
}

realtype hxDqIncrement(const HXDqScale &s, realtype yj, realtype ewtj) {
  const realtype relative = s.srur * RAbs(yj);
  const realtype floor = s.minInc / ewtj;
  return (relative > floor) ? relative : floor;
}

const char *const hxDlsFlagNames[] = {"HXDLS_SUCCESS",  "HXDLS_MEM_NULL",
                                      "HXDLS_LMEM_NULL", "HXDLS_ILL_INPUT",
                                      "HXDLS_MEM_FAIL", "HXDLS_JACFUNC_UNRECVR",
                                      "HXDLS_JACFUNC_RECVR"};
constexpr long int HXDLS_NAME_LEN = 30; /* holds the longest name */

}  // namespace

extern "C" {

/* ---- attachment ---- */

HXDlsMem hxDlsAttachBegin(void *halyx_mem, int type, long int N, int needSetArray,
                          const char *module, const char *fname, int *flag) {
  if (halyx_mem == nullptr) {
    hxProcessError(nullptr, HXDLS_MEM_NULL, module, fname, MSGD_HXMEM_NULL);
    *flag = HXDLS_MEM_NULL;
    return nullptr;
  }
  HalyxMem m = static_cast<HalyxMem>(halyx_mem);

  /* The solve works on the vectors' arrays; the dense difference quotient
   * also lends a column of J to a vector. Without HalyxInit there is no
   * template vector at all. */
  const N_Vector tmpl = m->hx_tempv;
  const bool opsOk = tmpl != nullptr && tmpl->ops->nvgetarraypointer != nullptr &&
                     (!needSetArray || tmpl->ops->nvsetarraypointer != nullptr);
  if (!opsOk) {
    hxProcessError(m, HXDLS_ILL_INPUT, module, fname, MSGD_BAD_NVECTOR);
    *flag = HXDLS_ILL_INPUT;
    return nullptr;
  }

  hxDetachLinearSolver(m);

  HXDlsMem d = static_cast<HXDlsMem>(std::calloc(1, sizeof(struct HXDlsMemRec)));
  if (d == nullptr) {
    *flag = hxDlsAttachFail(m, nullptr, HXDLS_MEM_FAIL, module, fname, MSGD_MEM_FAIL);
    return nullptr;
  }
  d->d_type = type;
  d->d_n = N;
  d->d_jacDQ = 1;
  d->d_djac = nullptr;
  d->d_bjac = nullptr;
  d->d_J_data = nullptr;
  d->d_last_flag = HXDLS_SUCCESS;
  *flag = HXDLS_SUCCESS;
  return d;
}

int hxDlsAttachEnd(HalyxMem m, HXDlsMem d, const HXLinSolSlots *slots, const char *module,
                   const char *fname) {
  if (d->d_M == nullptr || d->d_savedJ == nullptr || d->d_lpivots == nullptr)
    return hxDlsAttachFail(m, d, HXDLS_MEM_FAIL, module, fname, MSGD_MEM_FAIL);
  hxAttachLinearSolver(m, slots, d);
  return HXDLS_SUCCESS;
}

int hxDlsAttachFail(HalyxMem m, HXDlsMem d, int code, const char *module, const char *fname,
                    const char *msg) {
  hxProcessError(m, code, module, fname, "%s", msg);
  if (d != nullptr) {
    DestroyMat(d->d_M);
    DestroyMat(d->d_savedJ);
    DestroyArray(d->d_lpivots);
    std::free(d);
  }
  /* The previous solver is gone already; leave none behind, so that the
   * driver reports a missing solver. */
  hxDetachLinearSolver(m);
  return code;
}

/* ---- the slot bodies ---- */

int hxDlsInit(HalyxMem m) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  d->d_nje = 0;
  d->d_nfeDQ = 0;
  d->d_nstlj = 0;
  hxDlsSelectJac(m, d);
  d->d_last_flag = HXDLS_SUCCESS;
  return 0;
}

int hxDlsSetup(HalyxMem m, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
               N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3, const char *module,
               const char *fname) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);

  if (!hxDlsJacIsBad(m, d, convfail)) {
    /* Step 1a: reuse the saved Jacobian. */
    *jcurPtr = 0;
    hxDlsCopy(d, d->d_savedJ, d->d_M);
  } else {
    /* Step 1b: evaluate J into M and keep a copy. */
    d->d_nje++;
    d->d_nstlj = m->hx_nst;
    *jcurPtr = 1;
    SetToZero(d->d_M);
    const int retval = hxDlsCallJac(m, d, ypred, fpred, vtemp1, vtemp2, vtemp3);
    if (retval < 0) {
      hxProcessError(m, HXDLS_JACFUNC_UNRECVR, module, fname, MSGD_JACFUNC_FAILED);
      d->d_last_flag = HXDLS_JACFUNC_UNRECVR;
      return -1;
    }
    if (retval > 0) {
      d->d_last_flag = HXDLS_JACFUNC_RECVR;
      return 1;
    }
    hxDlsCopy(d, d->d_M, d->d_savedJ);
  }

  /* Step 2: M = I - gamma J and its LU factors; a zero pivot is a
   * recoverable failure that a smaller step may cure. */
  const long int ier = hxDlsFormAndFactor(m, d);
  d->d_last_flag = ier;
  return (ier > 0) ? 1 : 0;
}

int hxDlsSolve(HalyxMem m, N_Vector b) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  realtype *bd = N_VGetArrayPointer(b);
  if (d->d_type == DLS_DENSE)
    DenseGETRS(d->d_M, d->d_lpivots, bd);
  else
    BandGBTRS(d->d_M, d->d_lpivots, bd);

  /* M was built with an older gamma; for BDF this factor brings the
   * correction closer to that of the current one. */
  if (m->hx_lmm == HX_BDF && m->hx_gamrat != 1.0)
    N_VScale(2.0 / (1.0 + m->hx_gamrat), b, b);

  d->d_last_flag = HXDLS_SUCCESS;
  return 0;
}

void hxDlsFree(HalyxMem m) {
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  if (d != nullptr) {
    DestroyMat(d->d_M);
    DestroyMat(d->d_savedJ);
    DestroyArray(d->d_lpivots);
    std::free(d);
  }
  m->hx_lmem = nullptr;
}

/* ---- difference-quotient Jacobians ---- */

int hxDlsDenseDQJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J, void *data,
                    N_Vector tmp1, N_Vector tmp2, N_Vector tmp3) {
  HalyxMem m = static_cast<HalyxMem>(data);
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  N_Vector ftemp = tmp1;
  N_Vector jthCol = tmp2; /* a window onto column j of J */

  realtype *tmp2Data = N_VGetArrayPointer(tmp2);
  realtype *ydata = N_VGetArrayPointer(y);
  realtype *ewt = N_VGetArrayPointer(m->hx_ewt);
  const HXDqScale s = hxDqScale(m, N, fy);

  for (long int j = 0; j < N; j++) {
    N_VSetArrayPointer(DENSE_COL(J, j), jthCol);

    /* Column j = (f(t, y + inc e_j) - f(t, y)) / inc; y_j is restored
     * before the result is looked at. */
    const realtype yjsaved = ydata[j];
    const realtype inc = hxDqIncrement(s, yjsaved, ewt[j]);
    ydata[j] += inc;
    const int retval = m->hx_f(t, y, ftemp, m->hx_user_data);
    d->d_nfeDQ++;
    ydata[j] = yjsaved;
    if (retval != 0) {
      N_VSetArrayPointer(tmp2Data, tmp2);
      return retval;
    }

    const realtype inc_inv = 1.0 / inc;
    N_VLinearSum(inc_inv, ftemp, -inc_inv, fy, jthCol);
  }

  N_VSetArrayPointer(tmp2Data, tmp2);
  return 0;
}

int hxDlsBandDQJac(long int N, long int mupper, long int mlower, realtype t, N_Vector y,
                   N_Vector fy, DlsMat J, void *data, N_Vector tmp1, N_Vector tmp2,
                   N_Vector tmp3) {
  HalyxMem m = static_cast<HalyxMem>(data);
  HXDlsMem d = static_cast<HXDlsMem>(m->hx_lmem);
  N_Vector ftemp = tmp1;
  N_Vector ytemp = tmp2;

  N_VScale(1.0, y, ytemp);
  realtype *ydata = N_VGetArrayPointer(y);
  realtype *ytempData = N_VGetArrayPointer(ytemp);
  realtype *fyData = N_VGetArrayPointer(fy);
  realtype *ftempData = N_VGetArrayPointer(ftemp);
  realtype *ewt = N_VGetArrayPointer(m->hx_ewt);
  const HXDqScale s = hxDqScale(m, N, fy);

  const long int width = mlower + mupper + 1;
  const long int ngroups = MIN(width, N);

  for (long int group = 1; group <= ngroups; group++) {
    /* Step 1: perturb every column of the group at once. */
    for (long int j = group - 1; j < N; j += width)
      ytempData[j] += hxDqIncrement(s, ydata[j], ewt[j]);

    /* Step 2: one rhs call for the whole group. */
    const int retval = m->hx_f(m->hx_tn, ytemp, ftemp, m->hx_user_data);
    d->d_nfeDQ++;
    if (retval != 0) return retval;

    /* Step 3: the rows of column j within the band belong to j alone. */
    for (long int j = group - 1; j < N; j += width) {
      ytempData[j] = ydata[j];
      const realtype inc_inv = 1.0 / hxDqIncrement(s, ydata[j], ewt[j]);
      realtype *col_j = BAND_COL(J, j);
      const long int i1 = MAX(0, j - mupper);
      const long int i2 = MIN(j + mlower, N - 1);
      for (long int i = i1; i <= i2; i++)
        BAND_COL_ELEM(col_j, i, j) = inc_inv * (ftempData[i] - fyData[i]);
    }
  }
  return 0;
}

/* ---- optional inputs ---- */

int HXDlsSetDenseJacFn(void *halyx_mem, HXDlsDenseJacFn jac) {
  int flag;
  HalyxMem m = nullptr;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_SET_MODULE, "HXDlsSetDenseJacFn", &flag, &m);
  if (d == nullptr) return flag;
  if (jac != nullptr) {
    d->d_jacDQ = 0;
    d->d_djac = jac;
  } else {
    d->d_jacDQ = 1;
  }
  hxDlsSelectJac(m, d);
  return HXDLS_SUCCESS;
}

int HXDlsSetBandJacFn(void *halyx_mem, HXDlsBandJacFn jac) {
  int flag;
  HalyxMem m = nullptr;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_SET_MODULE, "HXDlsSetBandJacFn", &flag, &m);
  if (d == nullptr) return flag;
  if (jac != nullptr) {
    d->d_jacDQ = 0;
    d->d_bjac = jac;
  } else {
    d->d_jacDQ = 1;
  }
  hxDlsSelectJac(m, d);
  return HXDLS_SUCCESS;
}

/* ---- optional outputs ---- */

int HXDlsGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetWorkSpace", &flag, nullptr);
  if (d == nullptr) return flag;
  const long int N = d->d_n;
  if (d->d_type == DLS_DENSE) {
    /* M and the saved J; the pivots. */
    *lenrwLS = 2 * N * N;
    *leniwLS = N;
  } else if (d->d_type == DLS_BAND) {
    /* M with fill-in room (smu + ml + 1 per column), the saved J
     * (mu + ml + 1 per column); the pivots. */
    *lenrwLS = N * (d->d_smu + d->d_mu + 2 * d->d_ml + 2);
    *leniwLS = N;
  }
  return HXDLS_SUCCESS;
}

int HXDlsGetNumJacEvals(void *halyx_mem, long int *njevals) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetNumJacEvals", &flag, nullptr);
  if (d == nullptr) return flag;
  *njevals = d->d_nje;
  return HXDLS_SUCCESS;
}

int HXDlsGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS) {
  int flag;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetNumRhsEvals", &flag, nullptr);
  if (d == nullptr) return flag;
  *nfevalsLS = d->d_nfeDQ;
  return HXDLS_SUCCESS;
}

int HXDlsGetLastFlag(void *halyx_mem, long int *flag) {
  int result;
  HXDlsMem d = hxDlsMemFor(halyx_mem, HXDLS_MODULE, "HXDlsGetLastFlag", &result, nullptr);
  if (d == nullptr) return result;
  *flag = d->d_last_flag;
  return HXDLS_SUCCESS;
}

char *HXDlsGetReturnFlagName(long int flag) {
  char *name = static_cast<char *>(std::malloc(HXDLS_NAME_LEN));
  if (name == nullptr) return nullptr;
  const long int count = static_cast<long int>(sizeof hxDlsFlagNames / sizeof *hxDlsFlagNames);
  const char *text = (flag <= 0 && flag > -count) ? hxDlsFlagNames[-flag] : "NONE";
  std::strncpy(name, text, HXDLS_NAME_LEN - 1);
  name[HXDLS_NAME_LEN - 1] = '\0';
  return name;
}

}  // extern "C"
