/*
 * Queries and changes between solves: the derivatives of the interpolating
 * polynomials of the state, the quadratures and the sensitivities, the
 * sensitivities at the last return, the error weights and the
 * current user and monitor data
 * (mode 32), the user data and the stop time (mode 33).
 */
#include "hxg_fields.h"
#include "hxg_inputs.h"
#include "hxg_ops.h"
#include "hxg_sens.h"
#include "hxg_vector.h"
#include "nvm.h"

#include <vector>

#include "halyxs/halyxa.h"
#include "halyxs/halyxs.h"

namespace {

/* Keys of mode 32. */
enum { HXG_GET_DKY = 1, HXG_GET_ERRWEIGHTS = 2, HXG_GET_QUAD_DKY = 3, HXG_GET_CHECKPOINTS = 4,
       HXG_GET_USERDATA = 5, HXG_GET_MONITORDATA = 6, HXG_GET_SENS_DKY = 7, HXG_GET_SENS = 8 };

/* A copy of a record's host value, an empty matrix when there is none: the
 * user functions may have replaced it since it was given. */
mxArray *copyOfHostValue(const mxArray *value) {
  return value != nullptr ? mxDuplicateArray(value) : mxCreateDoubleMatrix(0, 0, mxREAL);
}

/* The k-th derivative at t of the state (dky HalyxGetDky, v the record's
 * Y) or of the quadratures (HalyxGetQuadDky, YQ), computed into v. */
/* The time and the order of a derivative query (inputs 1 and 2 after the
 * key); false after a report. */
bool readTimeAndOrder(int nrhs, const mxArray *prhs[], double *t, int *k) {
  if (nrhs < 3) {
    hxgReport(HXG_ERROR, "HalyxGet", "Too few input arguments (%d given, 3 expected).", nrhs);
    return false;
  }
  if (!hxgInputScalar(prhs[1], t) || !hxgInputInt(prhs[2], k)) {
    hxgReport(HXG_ERROR, "HalyxGet", "t and k must be real scalars.");
    return false;
  }
  return true;
}

int getDky(int (*dky)(void *, double, int, N_Vector), N_Vector v, long int n, int nrhs,
           const mxArray *prhs[], mxArray *value) {
  double t = 0.0;
  int k = 0;
  if (!readTimeAndOrder(nrhs, prhs, &t, &k)) return -1;
  if (dky(hxgData->halyx_mem, t, k, v) != HX_SUCCESS) return -1;
  GetData(v, mxGetPr(value), n);
  return 0;
}

int getQuadDky(hxgPbData pb, int nrhs, const mxArray *prhs[], mxArray **value) {
  if (!pb->Quadr) {
    hxgReport(HXG_ERROR, "HalyxGet", "Quadrature integration not activated.");
    *value = mxCreateDoubleMatrix(0, 0, mxREAL);
    return -1;
  }
  *value = mxCreateDoubleMatrix(pb->nq, 1, mxREAL);
  return getDky(HalyxGetQuadDky, pb->YQ, pb->nq, nrhs, prhs, *value);
}

int getErrWeights(hxgPbData pb, mxArray *value) {
  hxgOwnedVector w(N_VClone(pb->Y));
  if (!w) {
    hxgReport(HXG_ERROR, "HalyxGet", "A memory request failed.");
    return -1;
  }
  if (HalyxGetErrWeights(hxgData->halyx_mem, w.get()) != HX_SUCCESS) return -1;
  GetData(w.get(), mxGetPr(value), pb->n);
  return 0;
}

/* The checkpoint list, the initial checkpoint first and the newest last
 * (the integrator lists them newest first). No value on failure. */
int getCheckPoints(int nlhs, mxArray *plhs[]) {
  void *mem = hxgData->halyx_mem;
  int count = 0;
  if (!hxgData->asa) {
    hxgReport(HXG_ERROR, "HalyxGet", "The adjoint module is not initialized (see HalyxAdjInit).");
    return -1;
  }
  if (HalyxGetAdjNumCheckPoints(mem, &count) != HX_SUCCESS) return -1;
  /* count includes the initial checkpoint; none before the forward pass. */
  std::vector<HXadjCheckPointRec> ck(count > 0 ? count : 1);
  if (count > 0 && HalyxGetAdjCheckPointsInfo(mem, ck.data()) != HX_SUCCESS) return -1;
  const char *names[] = {"t0", "t1", "nstep", "order", "step"};
  mxArray *list = mxCreateStructMatrix(count, 1, 5, names);
  for (int j = 0; j < count; j++) {
    const HXadjCheckPointRec &c = ck[count - 1 - j];
    mxSetField(list, j, "t0", mxCreateDoubleScalar(c.t0));
    mxSetField(list, j, "t1", mxCreateDoubleScalar(c.t1));
    mxSetField(list, j, "nstep", mxCreateDoubleScalar(static_cast<double>(c.nstep)));
    mxSetField(list, j, "order", mxCreateDoubleScalar(c.order));
    mxSetField(list, j, "step", mxCreateDoubleScalar(c.step));
  }
  hxgSetOutput(nlhs, plhs, 0, list);
  return 0;
}

}  // namespace

int HXG_Get(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  hxgPbData pb = hxgData->fwdPb;
  int key = 0;
  if (!hxgInputInt(prhs[0], &key)) key = 0;
  int status = 0;
  switch (key) {
    case HXG_GET_DKY:
    case HXG_GET_ERRWEIGHTS: {
      /* The value is a zero matrix when the integrator call fails. */
      mxArray *value = mxCreateDoubleMatrix(pb->n, 1, mxREAL);
      status = key == HXG_GET_DKY ? getDky(HalyxGetDky, pb->Y, pb->n, nrhs, prhs, value)
                                  : getErrWeights(pb, value);
      hxgSetOutput(nlhs, plhs, 0, value);
      break;
    }
    case HXG_GET_QUAD_DKY: {
      mxArray *value = nullptr;
      status = getQuadDky(pb, nrhs, prhs, &value);
      hxgSetOutput(nlhs, plhs, 0, value);
      break;
    }
    case HXG_GET_SENS_DKY: {
      mxArray *value = nullptr;
      double t = 0.0;
      int k = 0;
      status = readTimeAndOrder(nrhs, prhs, &t, &k) ? hxgGetSensDky(pb, t, k, &value) : -1;
      hxgSetOutput(nlhs, plhs, 0, value != nullptr ? value : mxCreateDoubleMatrix(0, 0, mxREAL));
      break;
    }
    case HXG_GET_SENS: {
      mxArray *value = nullptr;
      status = hxgGetSens(pb, &value);
      hxgSetOutput(nlhs, plhs, 0, value);
      break;
    }
    case HXG_GET_USERDATA:
      hxgSetOutput(nlhs, plhs, 0, copyOfHostValue(pb->mtlb_data));
      break;
    case HXG_GET_MONITORDATA:
      hxgSetOutput(nlhs, plhs, 0, copyOfHostValue(pb->MONdata));
      break;
    case HXG_GET_CHECKPOINTS:
      status = getCheckPoints(nlhs, plhs);
      break;
    default:
      break;  /* no value */
  }
  hxgSetStatus(nlhs, plhs, 1, status);
  return status;
}

int HXG_Set(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  hxgOptionFields f(prhs[0], "HalyxSet");
  if (f.empty()) return 0;  /* nothing to change, no output */
  int status = 0;
  if (!f.checkStructure()) {
    status = -1;
  } else {
    hxgPbData pb = hxgData->fwdPb;
    char why[256];
    const mxArray *data = f.get("UserData");
    if (data != nullptr && !hxgSensUserDataUsable(pb, data, why, sizeof why)) {
      f.fail("%s", why);
      status = -1;
    } else if (f.hostValue("UserData", &pb->mtlb_data) == HXG_FIELD_READ) {
      hxgSensFollowUserData(pb);
    }
    double tstop = 0.0;
    int r = f.number("StopTime", &tstop);
    if (status != 0 || r == HXG_FIELD_BAD ||
        (r == HXG_FIELD_READ && HalyxSetStopTime(hxgData->halyx_mem, tstop) != HX_SUCCESS))
      status = -1;
  }
  hxgSetStatus(nlhs, plhs, 0, status);
  return status;
}
