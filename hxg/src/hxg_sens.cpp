/*
 * Forward sensitivities of the forward problem (modes 3, 13 and 18). The
 * first initialization hands Ns, the sensitivity right-hand side (none:
 * the integrator's difference quotients) and yS0 to the integrator, a
 * re-initialization restarts the sensitivities from new values of the
 * same shape; both then set the tolerances, the parameters, the
 * difference-quotient method and the error-control switch. The record
 * takes the new size, vectors and function only once the integrator has
 * them, and marks the sensitivities active (Fsa) only when everything
 * succeeded; a set-up that fails after the integrator took it switches
 * the sensitivities off again, so that the integrator never integrates
 * what the record does not show.
 *
 * The parameter array p of the difference quotients is the data of the
 * field "ParamField" of the user data: the integrator perturbs it in
 * place and the user's right-hand side sees the perturbed values in the
 * data it gets. The field is the record's own array, so that the
 * perturbations reach no other value of the host. The user data must keep
 * the field: new data that a user function returns gets the record's
 * array in place of its own (p does not move while the integrator may be
 * in the middle of a difference quotient, which holds p); new data given
 * between solves has its field copied into a new array of the record,
 * and p points there.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hxgWrap.h"
#include "hxg_inputs.h"
#include "hxg_sens.h"
#include "hxg_vector.h"
#include "nvm.h"

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_sens.h"

namespace {

const char *const SENS_INIT = "HalyxSensInit";
const char *const SENS_REINIT = "HalyxSensReInit";
const char *const SENS_BOTH = "HalyxSensInit/HalyxSensReInit";

int fail(const char *function, const char *msg) {
  hxgReport(HXG_ERROR, function, "%s", msg);
  return -1;
}

/* Ns vectors shaped like the state, released on every path. */
struct hxgVectorArrayDeleter {
  int count;
  void operator()(N_Vector *v) const { N_VDestroyVectorArray(v, count); }
};
using hxgOwnedVectorArray = std::unique_ptr<N_Vector[], hxgVectorArrayDeleter>;

hxgOwnedVectorArray newVectorArray(int count, N_Vector like) {
  return hxgOwnedVectorArray(N_VCloneVectorArray(count, like), hxgVectorArrayDeleter{count});
}

/* Column is of an n-by-ns host matrix into vector is. */
void putColumns(N_Vector *v, const double *data, long int n, int ns) {
  for (int is = 0; is < ns; is++) PutData(v[is], data + is * n, n);
}

/* Switches the integrator's sensitivities off when a set-up that it may
 * have taken does not complete, also when a report ends the host call. */
class hxgSensSetupGuard {
 public:
  hxgSensSetupGuard() = default;
  ~hxgSensSetupGuard() {
    if (mem_ != nullptr) HalyxSensToggleOff(mem_);
  }
  void arm(void *mem) { mem_ = mem; }
  void complete() { mem_ = nullptr; }
  hxgSensSetupGuard(const hxgSensSetupGuard &) = delete;
  hxgSensSetupGuard &operator=(const hxgSensSetupGuard &) = delete;

 private:
  void *mem_ = nullptr;
};

/* yS0: a real double N-by-Ns matrix. */
bool readYS0(const mxArray *a, long int n, int ns, const char *function, const char *bad_shape) {
  if (!hxgInputDoubleArray(a) || mxGetNumberOfDimensions(a) != 2) {
    fail(function, "yS0 is not a real double matrix.");
    return false;
  }
  if (static_cast<long int>(mxGetM(a)) != n || static_cast<long int>(mxGetN(a)) != ns) {
    fail(function, bad_shape);
    return false;
  }
  return true;
}

/* The parameters that the options give: field name, scales, indices and
 * the elements that the field must hold. */
hxgSensParams paramsOf(const hxgFSAOptions &o, int ns) {
  hxgSensParams sp;
  sp.field = o.pfield_name;
  sp.pbar = o.pbar;
  sp.plist = o.plist;
  sp.needed = o.plist.empty() ? ns : 1L + *std::max_element(o.plist.begin(), o.plist.end());
  return sp;
}

/* The data of the parameter field of data, or none when data has no such
 * field of at least sp.needed real doubles (*missing tells whether the
 * field is absent). */
double *paramArray(const mxArray *data, const hxgSensParams &sp, bool *missing) {
  *missing = true;
  if (data == nullptr || !mxIsStruct(data) || mxGetNumberOfElements(data) < 1) return nullptr;
  mxArray *f = mxGetField(data, 0, sp.field.c_str());
  if (f == nullptr) return nullptr;
  *missing = false;
  if (!mxIsDouble(f) || mxIsComplex(f) || mxIsSparse(f) ||
      static_cast<long int>(mxGetNumberOfElements(f)) < sp.needed)
    return nullptr;
  return mxGetPr(f);
}

void describeBadField(const hxgSensParams &sp, bool missing, char *why, size_t size) {
  if (missing)
    std::snprintf(why, size, "illegal pfield input.");
  else
    std::snprintf(why, size,
                  "illegal pfield input: the field %s must hold at least %ld real double values.",
                  sp.field.c_str(), sp.needed);
}

/* The parameter field of the record's own user data, replaced by a copy
 * that only the record holds, and its data. A field taken over from the
 * host shares its data with the host's values (the caller's variables
 * among them), which the perturbations must never reach. None when the
 * data has no usable field. */
double *privateParamArray(mxArray *data, const hxgSensParams &sp) {
  bool missing = true;
  if (paramArray(data, sp, &missing) == nullptr) return nullptr;
  mxArray *shared = mxGetField(data, 0, sp.field.c_str());
  mxArray *own = mxCreateNumericArray(mxGetNumberOfDimensions(shared), mxGetDimensions(shared),
                                      mxDOUBLE_CLASS, mxREAL);
  std::memcpy(mxGetPr(own), mxGetPr(shared), mxGetNumberOfElements(shared) * sizeof(double));
  mxSetField(data, 0, sp.field.c_str(), own);
  mxDestroyArray(shared);
  return mxGetPr(own);
}

/* Checks the parameter field of the current user data for the new
 * parameters before the integrator is touched. */
int checkParamField(hxgPbData pb, const hxgSensParams &sp) {
  if (sp.field.empty()) return 0;
  bool missing = true;
  if (paramArray(pb->mtlb_data, sp, &missing) != nullptr) return 0;
  char why[256];
  describeBadField(sp, missing, why, sizeof why);
  return fail(SENS_BOTH, why);
}

/* Hands the integrator p (the field of the current user data, or none),
 * the scales and the indices. */
int setParams(void *mem, hxgPbData pb) {
  hxgSensParams &sp = *pb->sensp;
  double *p = nullptr;
  if (!sp.field.empty()) {
    p = privateParamArray(pb->mtlb_data, sp);
    if (p == nullptr) return -1;  /* checked before: not reached */
  }
  return HalyxSetSensParams(mem, p, sp.pbar.empty() ? nullptr : sp.pbar.data(),
                            sp.plist.empty() ? nullptr : sp.plist.data()) == HX_SUCCESS
             ? 0
             : -1;
}

int setTolerances(void *mem, hxgPbData pb, const hxgFSAOptions &o) {
  switch (o.itolS) {
    case HXG_SENS_TOL_SS:
      return HalyxSensSStolerances(mem, o.reltolS, const_cast<double *>(o.SabstolS.data())) ==
                     HX_SUCCESS
                 ? 0
                 : -1;
    case HXG_SENS_TOL_SV: {
      hxgOwnedVectorArray abstol = newVectorArray(pb->ns, pb->Y);
      if (!abstol) return fail(SENS_BOTH, "A memory request failed.");
      putColumns(abstol.get(), o.VabstolS.data(), pb->n, pb->ns);
      return HalyxSensSVtolerances(mem, o.reltolS, abstol.get()) == HX_SUCCESS ? 0 : -1;
    }
    default:
      return HalyxSensEEtolerances(mem) == HX_SUCCESS ? 0 : -1;
  }
}

/* The steps shared by both actions once the integrator has the
 * sensitivities. */
int finishSensSetup(void *mem, hxgPbData pb, const hxgFSAOptions &o) {
  *pb->sensp = paramsOf(o, pb->ns);
  if (setTolerances(mem, pb, o) != 0) return -1;
  if (setParams(mem, pb) != 0) return -1;
  if (HalyxSetSensDQMethod(mem, o.dqtype, o.rho) != HX_SUCCESS) return -1;
  return HalyxSetSensErrCon(mem, o.errconS) == HX_SUCCESS ? 0 : -1;
}

/* Inputs: Ns, the sensitivity right-hand side (may be empty), yS0, the
 * options. */
int firstInitialization(const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  void *mem = hxgData->halyx_mem;
  int ns = 0;
  if (!hxgInputInt(prhs[0], &ns) || ns <= 0) return fail(SENS_INIT, "NS <= 0 illegal.");
  if (!readYS0(prhs[2], pb->n, ns, SENS_INIT, "yS0 is not an N-by-Ns matrix.")) return -1;
  hxgFSAOptions o;
  if (get_FSAOptions(prhs[3], pb, ns, &o) != 0) return -1;
  const bool user_rhs = !mxIsEmpty(prhs[1]);
  if (!user_rhs && o.pfield_name.empty())
    return fail(SENS_BOTH, "pfield required but was not provided.");
  if (checkParamField(pb, paramsOf(o, ns)) != 0) return -1;

  hxgOwnedVectorArray ys = newVectorArray(ns, pb->Y);
  if (!ys) return fail(SENS_INIT, "A memory request failed.");
  putColumns(ys.get(), mxGetPr(prhs[2]), pb->n, ns);
  /* Refused, the integrator keeps what it had. */
  if (HalyxSensInit(mem, ns, o.ism, user_rhs ? mxW_HalyxSensRhs : nullptr, ys.get()) !=
      HX_SUCCESS)
    return -1;
  hxgSensSetupGuard guard;
  guard.arm(mem);
  hxgStoreHostValue(&pb->SRHSfct, prhs[1]);
  if (pb->YS != nullptr) N_VDestroyVectorArray(pb->YS, pb->ns);
  pb->YS = ys.release();
  pb->ns = ns;
  if (pb->sensp == nullptr) pb->sensp = new hxgSensParams();
  if (finishSensSetup(mem, pb, o) != 0) return -1;
  guard.complete();
  return 0;
}

/* Inputs: yS0 of the shape given before, the options. */
int reInitialization(const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  void *mem = hxgData->halyx_mem;
  if (pb->YS == nullptr) return fail(SENS_REINIT, "Forward sensitivity analysis not activated.");
  if (!readYS0(prhs[0], pb->n, pb->ns, SENS_REINIT, "Size of yS0 changed from HalyxSensInit call."))
    return -1;
  hxgFSAOptions o;
  if (get_FSAOptions(prhs[1], pb, pb->ns, &o) != 0) return -1;
  if (checkParamField(pb, paramsOf(o, pb->ns)) != 0) return -1;
  putColumns(pb->YS, mxGetPr(prhs[0]), pb->n, pb->ns);
  /* Until it completes, the old set-up is gone. */
  pb->Fsa = 0;
  hxgSensSetupGuard guard;
  guard.arm(mem);
  if (HalyxSensReInit(mem, o.ism, pb->YS) != HX_SUCCESS) return -1;
  if (finishSensSetup(mem, pb, o) != 0) return -1;
  guard.complete();
  return 0;
}

}  // namespace

void hxgFreeSensParams(hxgPbData pb) {
  delete pb->sensp;
  pb->sensp = nullptr;
}

bool hxgSensUserDataUsable(hxgPbData pb, const mxArray *data, char *why, size_t size) {
  const hxgSensParams *sp = pb->sensp;
  if (!pb->Fsa || sp == nullptr || sp->field.empty()) return true;
  bool missing = true;
  if (paramArray(data, *sp, &missing) != nullptr) return true;
  describeBadField(*sp, missing, why, size);
  return false;
}

void hxgSensKeepParams(hxgPbData pb, mxArray *new_data) {
  const hxgSensParams *sp = pb->sensp;
  if (!pb->Fsa || sp == nullptr || sp->field.empty()) return;
  const char *name = sp->field.c_str();
  mxArray *own = mxGetField(pb->mtlb_data, 0, name);
  mxArray *theirs = mxGetField(new_data, 0, name);
  mxSetField(pb->mtlb_data, 0, name, nullptr);
  mxSetField(new_data, 0, name, own);
  mxDestroyArray(theirs);
}

void hxgSensFollowUserData(hxgPbData pb) {
  hxgSensParams *sp = pb->sensp;
  if (!pb->Fsa || sp == nullptr || sp->field.empty()) return;
  double *p = privateParamArray(pb->mtlb_data, *sp);
  if (p == nullptr) return;  /* refused by hxgSensUserDataUsable before */
  HalyxSetSensParams(hxgData->halyx_mem, p, sp->pbar.empty() ? nullptr : sp->pbar.data(),
                     sp->plist.empty() ? nullptr : sp->plist.data());
}

int HXG_SensInitialization(int action, int nlhs, mxArray *plhs[], int, const mxArray *prhs[]) {
  int status = action == 0 ? firstInitialization(prhs) : reInitialization(prhs);
  if (status == 0) hxgData->fwdPb->Fsa = 1;
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}

int HXG_SensToggleOff(int, int nlhs, mxArray *plhs[], int, const mxArray *[]) {
  int status = HalyxSensToggleOff(hxgData->halyx_mem) == HX_SUCCESS ? 0 : -1;
  if (status == 0) hxgData->fwdPb->Fsa = 0;
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}
