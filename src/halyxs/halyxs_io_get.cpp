/*
 * Optional outputs of the integrator core: counters, orders and step
 * sizes, the tolerance scale factor, error weights and local error
 * estimates, workspace sizes, and the names of the return codes.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "halyxs_impl.h"

namespace {

/* Copies one field of the record into *out. */
template <typename T>
int hxGet(void *halyx_mem, const char *fname, T *out, T HalyxMemRec::*field) {
  // T is deduced from both out and field, so the caller's variable must have exactly the field's
  // type; a long int counter cannot be read into an int. When the memory is null the function
  // returns before writing, and *out keeps its old value.
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  *out = mem->*field;
  return HX_SUCCESS;
}

/* Copies a state vector of the record, which exists only after
 * HalyxInit, into the caller's vector. */
int hxGetVector(void *halyx_mem, const char *fname, N_Vector out, N_Vector HalyxMemRec::*field) {
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  // Has to come before the copy, because the source vector may not exist yet. The null test on out
  // follows, so an uninitialised record is reported first even when both are wrong.
  if (!mem->hx_MallocDone) {
    hxProcessError(mem, HX_NO_MALLOC, HX_MODULE, fname, MSGHX_NO_MALLOC);
    return HX_NO_MALLOC;
  }
  if (out == nullptr) {
    hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, fname, MSGHX_NULL_VECTOR_OUT);
    return HX_ILL_INPUT;
  }
  // Scaling by 1.0 is the vector library's way to copy. The caller supplies and keeps out, which
  // must match the state vector in kind and length, and later changes in the record do not reach
  // it.
  N_VScale(1.0, mem->*field, out);
  return HX_SUCCESS;
}

// The flag is a long int to match the argument of HalyxGetReturnFlagName, so the two compare
// without conversion.
struct FlagName {
  long int flag;
  const char *name;
};

/* Names of the return codes; the codes of quadrature sensitivities and
 * HX_WARNING are deliberately absent and map to "NONE". */
constexpr FlagName FLAG_NAMES[] = {
    {HX_SUCCESS, "HX_SUCCESS"},
    {HX_TSTOP_RETURN, "HX_TSTOP_RETURN"},
    {HX_ROOT_RETURN, "HX_ROOT_RETURN"},
    {HX_TOO_MUCH_WORK, "HX_TOO_MUCH_WORK"},
    {HX_TOO_MUCH_ACC, "HX_TOO_MUCH_ACC"},
    {HX_ERR_FAILURE, "HX_ERR_FAILURE"},
    {HX_CONV_FAILURE, "HX_CONV_FAILURE"},
    {HX_LINIT_FAIL, "HX_LINIT_FAIL"},
    {HX_LSETUP_FAIL, "HX_LSETUP_FAIL"},
    {HX_LSOLVE_FAIL, "HX_LSOLVE_FAIL"},
    {HX_RHSFUNC_FAIL, "HX_RHSFUNC_FAIL"},
    {HX_FIRST_RHSFUNC_ERR, "HX_FIRST_RHSFUNC_ERR"},
    {HX_REPTD_RHSFUNC_ERR, "HX_REPTD_RHSFUNC_ERR"},
    {HX_UNREC_RHSFUNC_ERR, "HX_UNREC_RHSFUNC_ERR"},
    {HX_RTFUNC_FAIL, "HX_RTFUNC_FAIL"},
    {HX_MEM_FAIL, "HX_MEM_FAIL"},
    {HX_MEM_NULL, "HX_MEM_NULL"},
    {HX_ILL_INPUT, "HX_ILL_INPUT"},
    {HX_NO_MALLOC, "HX_NO_MALLOC"},
    {HX_BAD_K, "HX_BAD_K"},
    {HX_BAD_T, "HX_BAD_T"},
    {HX_BAD_DKY, "HX_BAD_DKY"},
    {HX_TOO_CLOSE, "HX_TOO_CLOSE"},
    {HX_NO_QUAD, "HX_NO_QUAD"},
    {HX_QRHSFUNC_FAIL, "HX_QRHSFUNC_FAIL"},
    {HX_FIRST_QRHSFUNC_ERR, "HX_FIRST_QRHSFUNC_ERR"},
    {HX_REPTD_QRHSFUNC_ERR, "HX_REPTD_QRHSFUNC_ERR"},
    {HX_UNREC_QRHSFUNC_ERR, "HX_UNREC_QRHSFUNC_ERR"},
    {HX_NO_SENS, "HX_NO_SENS"},
    {HX_SRHSFUNC_FAIL, "HX_SRHSFUNC_FAIL"},
    {HX_FIRST_SRHSFUNC_ERR, "HX_FIRST_SRHSFUNC_ERR"},
    {HX_REPTD_SRHSFUNC_ERR, "HX_REPTD_SRHSFUNC_ERR"},
    {HX_UNREC_SRHSFUNC_ERR, "HX_UNREC_SRHSFUNC_ERR"},
    {HX_BAD_IS, "HX_BAD_IS"},
    {HX_NO_ADJ, "HX_NO_ADJ"},
    {HX_NO_FWD, "HX_NO_FWD"},
    {HX_NO_BCK, "HX_NO_BCK"},
    {HX_BAD_TB0, "HX_BAD_TB0"},
    {HX_REIFWD_FAIL, "HX_REIFWD_FAIL"},
    {HX_FWD_FAIL, "HX_FWD_FAIL"},
    {HX_GETY_BADT, "HX_GETY_BADT"},
};

// Bytes per returned name, terminator included. The longest names in the table, such as
// HX_FIRST_QRHSFUNC_ERR, have 21 characters and need 22 bytes. A name of more than 23 characters
// would be cut short, so raise this when adding one.
constexpr size_t FLAG_NAME_SIZE = 24;

}  // namespace

extern "C" {

// Fills two outputs under one memory check, which hxGet cannot do since it copies a single field.
// Both pointers are written without a test and must be valid.
int HalyxGetWorkSpace(void *halyx_mem, long int *lenrw, long int *leniw) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxGetWorkSpace");
  if (mem == nullptr) return HX_MEM_NULL;
  *lenrw = mem->hx_lrw;
  *leniw = mem->hx_liw;
  return HX_SUCCESS;
}

// The public name is passed along so that a null memory is reported under the function the user
// called; the other getters built on hxGet do the same.
int HalyxGetNumSteps(void *halyx_mem, long int *nsteps) {
  return hxGet(halyx_mem, "HalyxGetNumSteps", nsteps, &HalyxMemRec::hx_nst);
}

int HalyxGetNumRhsEvals(void *halyx_mem, long int *nfevals) {
  return hxGet(halyx_mem, "HalyxGetNumRhsEvals", nfevals, &HalyxMemRec::hx_nfe);
}

int HalyxGetNumLinSolvSetups(void *halyx_mem, long int *nlinsetups) {
  return hxGet(halyx_mem, "HalyxGetNumLinSolvSetups", nlinsetups, &HalyxMemRec::hx_nsetups);
}

int HalyxGetNumErrTestFails(void *halyx_mem, long int *netfails) {
  return hxGet(halyx_mem, "HalyxGetNumErrTestFails", netfails, &HalyxMemRec::hx_netf);
}

int HalyxGetLastOrder(void *halyx_mem, int *qlast) {
  return hxGet(halyx_mem, "HalyxGetLastOrder", qlast, &HalyxMemRec::hx_qu);
}

// Reads hx_next_q, whereas HalyxGetLastOrder reads hx_qu, so the two results can differ.
int HalyxGetCurrentOrder(void *halyx_mem, int *qcur) {
  return hxGet(halyx_mem, "HalyxGetCurrentOrder", qcur, &HalyxMemRec::hx_next_q);
}

// Reports 0 while detection is off, whatever hx_nor holds. If hx_nor is 3, switching detection off
// through HalyxSetStabLimDet makes this return 0, and switching it on again brings back the 3, as
// that setter leaves the counter alone.
int HalyxGetNumStabLimOrderReds(void *halyx_mem, long int *nslred) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxGetNumStabLimOrderReds");
  if (mem == nullptr) return HX_MEM_NULL;
  *nslred = mem->hx_sldeton ? mem->hx_nor : 0;
  return HX_SUCCESS;
}

int HalyxGetActualInitStep(void *halyx_mem, realtype *hinused) {
  return hxGet(halyx_mem, "HalyxGetActualInitStep", hinused, &HalyxMemRec::hx_h0u);
}

int HalyxGetLastStep(void *halyx_mem, realtype *hlast) {
  return hxGet(halyx_mem, "HalyxGetLastStep", hlast, &HalyxMemRec::hx_hu);
}

// Reads hx_next_h, a different field from the hx_hu given by HalyxGetLastStep.
int HalyxGetCurrentStep(void *halyx_mem, realtype *hcur) {
  return hxGet(halyx_mem, "HalyxGetCurrentStep", hcur, &HalyxMemRec::hx_next_h);
}

int HalyxGetCurrentTime(void *halyx_mem, realtype *tcur) {
  return hxGet(halyx_mem, "HalyxGetCurrentTime", tcur, &HalyxMemRec::hx_tn);
}

int HalyxGetTolScaleFactor(void *halyx_mem, realtype *tolsfact) {
  return hxGet(halyx_mem, "HalyxGetTolScaleFactor", tolsfact, &HalyxMemRec::hx_tolsf);
}

// Needs a prior HalyxInit and a vector allocated by the caller; hxGetVector refuses the call
// otherwise.
int HalyxGetErrWeights(void *halyx_mem, N_Vector eweight) {
  return hxGetVector(halyx_mem, "HalyxGetErrWeights", eweight, &HalyxMemRec::hx_ewt);
}

// Hands out hx_acor as it stands in the record, with no weights applied to it.
int HalyxGetEstLocalErrors(void *halyx_mem, N_Vector ele) {
  return hxGetVector(halyx_mem, "HalyxGetEstLocalErrors", ele, &HalyxMemRec::hx_acor);
}

// Gives the same values as the ten single getters, read from the same fields in one call. Every
// output pointer is written, so none may be null even if its value is not wanted. A field changed
// in a single getter has to be changed here too.
int HalyxGetIntegratorStats(void *halyx_mem, long int *nsteps, long int *nfevals,
                            long int *nlinsetups, long int *netfails, int *qlast, int *qcur,
                            realtype *hinused, realtype *hlast, realtype *hcur, realtype *tcur) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxGetIntegratorStats");
  if (mem == nullptr) return HX_MEM_NULL;
  *nsteps = mem->hx_nst;
  *nfevals = mem->hx_nfe;
  *nlinsetups = mem->hx_nsetups;
  *netfails = mem->hx_netf;
  *qlast = mem->hx_qu;
  *qcur = mem->hx_next_q;
  *hinused = mem->hx_h0u;
  *hlast = mem->hx_hu;
  *hcur = mem->hx_next_h;
  *tcur = mem->hx_tn;
  return HX_SUCCESS;
}

int HalyxGetNumGEvals(void *halyx_mem, long int *ngevals) {
  return hxGet(halyx_mem, "HalyxGetNumGEvals", ngevals, &HalyxMemRec::hx_nge);
}

// The caller provides room for hx_nrtfn ints. Without root functions the call still succeeds and
// leaves rootsfound untouched, whereas HalyxSetRootDirection treats that case as an error.
int HalyxGetRootInfo(void *halyx_mem, int *rootsfound) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxGetRootInfo");
  if (mem == nullptr) return HX_MEM_NULL;
  // Keeps memcpy from being called when there are no roots and the arrays may not exist; it needs
  // valid pointers even for a size of zero.
  if (mem->hx_nrtfn > 0)
    std::memcpy(rootsfound, mem->hx_iroots, sizeof(int) * static_cast<size_t>(mem->hx_nrtfn));
  return HX_SUCCESS;
}

int HalyxGetNumNonlinSolvIters(void *halyx_mem, long int *nniters) {
  return hxGet(halyx_mem, "HalyxGetNumNonlinSolvIters", nniters, &HalyxMemRec::hx_nni);
}

int HalyxGetNumNonlinSolvConvFails(void *halyx_mem, long int *nncfails) {
  return hxGet(halyx_mem, "HalyxGetNumNonlinSolvConvFails", nncfails, &HalyxMemRec::hx_ncfn);
}

// Pairs the iteration and convergence failure counters that the two getters above return singly.
int HalyxGetNonlinSolvStats(void *halyx_mem, long int *nniters, long int *nncfails) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxGetNonlinSolvStats");
  if (mem == nullptr) return HX_MEM_NULL;
  *nniters = mem->hx_nni;
  *nncfails = mem->hx_ncfn;
  return HX_SUCCESS;
}

// Returns a fresh buffer on each call, which the caller must release with free. It needs no
// integrator memory, and a null result means the allocation failed, not that the flag is unknown.
char *HalyxGetReturnFlagName(long int flag) {
  char *name = static_cast<char *>(std::malloc(FLAG_NAME_SIZE));
  if (name == nullptr) return nullptr;
  // Stays in place when the search finds no match, so an unknown flag still yields a valid string.
  const char *text = "NONE";
  // The table is searched from the top and the first match wins, so its order has no effect as
  // long as the codes are distinct.
  for (const FlagName &fn : FLAG_NAMES) {
    if (fn.flag == flag) {
      text = fn.name;
      break;
    }
  }
  // Copies into the caller's buffer instead of returning the table's literal, which must not be
  // freed. The size argument bounds the write and guarantees a terminator.
  std::snprintf(name, FLAG_NAME_SIZE, "%s", text);
  return name;
}

}  // extern "C"
