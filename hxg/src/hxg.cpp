/*
 * Entry of the Octave module: decodes the mode, makes sure a registry
 * exists, runs the operation of the mode and keeps the registry alive
 * until the next call.
 */
#include <cmath>
#include <cstddef>

#include "hxg.h"
#include "hxg_hostcall.h"
#include "hxg_modes.h"
#include "hxg_octcall.h"
#include "hxg_prepare.h"

namespace {

const char *const HXG_NO_REGISTRY = "HALYXS - Illegal attempt to call before HalyxInit.";
const char *const HXG_NESTED_CALL =
    "HALYXS - Illegal attempt to call the module from inside one of its user functions.";

/* Calls of mexFunction in progress. A user function that calls the module
 * while the integrator is in the middle of a step would find (or release)
 * a problem that is not in a consistent state; such calls are refused.
 * The guard also counts down when an error report ends the call. */
int hxgActiveCalls = 0;

struct hxgCallGuard {
  hxgCallGuard() { hxgActiveCalls++; }
  ~hxgCallGuard()
  {
    hxgForgetDispatchers();
    hxgActiveCalls--;
  }
  hxgCallGuard(const hxgCallGuard &) = delete;
  hxgCallGuard &operator=(const hxgCallGuard &) = delete;
};

const hxgModeEntry *findMode(int mode) {
  for (const hxgModeEntry &e : hxgModeTable())
    if (e.mode == mode) return &e;
  return nullptr;
}

/* The mode is truncated toward zero; a value beyond the int range can only
 * be an unknown mode. Returns the message of a missing or bad mode, or
 * none. */
const char *decodeMode(int nrhs, const mxArray *prhs[], int *mode) {
  if (nrhs < 1) return "Error using ==> hxg\nThe mode (first input) is missing.";
  const mxArray *m = prhs[0];
  if (!(mxIsNumeric(m) || mxIsLogical(m)) || mxIsComplex(m) || mxGetNumberOfElements(m) != 1)
    return "Error using ==> hxg\nThe mode (first input) must be a real numeric scalar.";
  double value = std::trunc(mxGetScalar(m));
  *mode = (std::isfinite(value) && std::fabs(value) < 1e9) ? static_cast<int>(value) : -1;
  return nullptr;
}

bool readMode(int nrhs, const mxArray *prhs[], int *mode) {
  const char *bad = decodeMode(nrhs, prhs, mode);
  if (bad != nullptr) hxgRaise(bad);
  return bad == nullptr;
}

/* The entry of a mode that needs no registry, or none. */
const hxgModeEntry *registryFreeMode(int nrhs, const mxArray *prhs[]) {
  int mode = 0;
  if (decodeMode(nrhs, prhs, &mode) != nullptr) return nullptr;
  const hxgModeEntry *e = findMode(mode);
  return e != nullptr && e->no_registry ? e : nullptr;
}

/* Failure outputs of a mode whose operation cannot run: status -1, every
 * other requested output empty. */
void failOutputs(const hxgModeEntry &e, int nlhs, mxArray *plhs[]) {
  if (e.status_output < 0) return;
  for (int k = 0; k < nlhs; k++)
    if (k != e.status_output) hxgSetOutput(nlhs, plhs, k, mxCreateDoubleMatrix(0, 0, mxREAL));
  hxgSetStatus(nlhs, plhs, e.status_output, -1.0);
}

void runMode(const hxgModeEntry &e, int nlhs, mxArray *plhs[], int nin, const mxArray *in[]) {
  if (nin < e.ninputs) {
    hxgReport(HXG_ERROR, e.function, "Too few input arguments (%d given, %d expected).", nin,
              e.ninputs);
    failOutputs(e, nlhs, plhs);
    return;
  }
  if (e.op == nullptr) {
    hxgReport(HXG_ERROR, e.function, "%s is not available in this build.", e.operation);
    failOutputs(e, nlhs, plhs);
    return;
  }
  /* A registry whose first initialization failed has no problem to work on. */
  if (e.needs_problem && hxgData->halyx_mem == nullptr) {
    hxgRaise(HXG_NO_REGISTRY);
    return;
  }
  e.op(e.action, nlhs, plhs, nin, in);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  /* Touches neither the registry nor the lock. */
  if (const hxgModeEntry *e = registryFreeMode(nrhs, prhs)) {
    e->op(e->action, nlhs, plhs, nrhs - 1, prhs + 1);
    return;
  }
  if (hxgActiveCalls > 0) {
    hxgRaise(HXG_NESTED_CALL);
    return;
  }
  hxgCallGuard guard;

  int mode = 0;
  if (!readMode(nrhs, prhs, &mode)) return;
  int nin = nrhs - 1;
  const mxArray **in = prhs + 1;

  /* Mode 53 answers whether it did the set-up as its second output. */
  hxgPreparedInit prepared;
  if (mode == HXG_PREPARED_INIT_MODE) {
    const bool done = hxgPrepareInit(nin, reinterpret_cast<const void **>(in), &prepared);
    hxgSetOutput(nlhs, plhs, 1, mxCreateLogicalScalar(done));
    if (!done) {
      hxgSetOutput(nlhs, plhs, 0, mxCreateDoubleMatrix(0, 0, mxREAL));
      return;
    }
    mode = 1;
    nin = 6;
    in = reinterpret_cast<const mxArray **>(prepared.in);
  }

  mexUnlock();
  hxgClearPendingHostError();

  if (mode == 1) {
    if (hxgData != nullptr) {
      HXG_Free();
      hxgFinalHALYXSdata();
      /* A final monitor call that failed ends the call, with nothing left. */
      if (hxgRaisePendingHostError("HalyxInit")) return;
    }
    hxgInitHALYXSdata();
  } else if (hxgData == nullptr) {
    hxgRaise(HXG_NO_REGISTRY);
    return;
  }

  const hxgModeEntry *e = findMode(mode);
  if (e != nullptr) runMode(*e, nlhs, plhs, nin, in);

  if (mode == 40) return;

  hxgPersistHALYXSdata();
  mexLock();
}
