/*
 * What sensitivities add to the solve, the queries and the statistics: the
 * n-by-Ns-by-Ntout output, the sensitivities and their derivatives inside
 * the last step, and "FSAInfo".
 */
#include "hxg_sens.h"
#include "nvm.h"

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_sens.h"

namespace {

/* The record's YS as an n-by-ns host matrix (column is for vector is) at
 * out, which holds n*ns doubles. */
void copySens(hxgPbData pb, double *out) {
  for (int is = 0; is < pb->ns; is++) GetData(pb->YS[is], out + is * pb->n, pb->n);
}

/* An n-by-ns value of a query, or an empty one with the report when
 * sensitivities are off. */
bool sensValue(hxgPbData pb, mxArray **value) {
  if (!pb->Fsa) {
    hxgReport(HXG_ERROR, "HalyxGet", "Forward sensitivity analysis not activated.");
    *value = mxCreateDoubleMatrix(0, 0, mxREAL);
    return false;
  }
  *value = mxCreateDoubleMatrix(pb->n, pb->ns, mxREAL);
  return true;
}

}  // namespace

mxArray *hxgSensOutput(hxgPbData pb, long int ntout) {
  mwSize dims[3] = {static_cast<mwSize>(pb->n), static_cast<mwSize>(pb->ns),
                    static_cast<mwSize>(ntout)};
  return mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
}

void hxgStoreSens(hxgPbData pb, mxArray *out, long int k) {
  copySens(pb, mxGetPr(out) + k * pb->n * pb->ns);
}

int hxgSensInfo(void *mem, hxgPbData pb, mxArray **info) {
  *info = nullptr;
  if (!pb->Fsa) return 0;
  long int nfSe = 0, nfeS = 0, netfS = 0, nsetupsS = 0, nniS = 0, ncfnS = 0;
  if (HalyxGetSensStats(mem, &nfSe, &nfeS, &netfS, &nsetupsS) != HX_SUCCESS) return -1;
  if (HalyxGetSensNonlinSolvStats(mem, &nniS, &ncfnS) != HX_SUCCESS) return -1;
  const char *names[] = {"nfSe", "nfeS", "nsetupsS", "netfS", "nniS", "ncfnS"};
  const long int values[] = {nfSe, nfeS, nsetupsS, netfS, nniS, ncfnS};
  mxArray *s = mxCreateStructMatrix(1, 1, 6, names);
  for (int k = 0; k < 6; k++) mxSetField(s, 0, names[k], mxCreateDoubleScalar(values[k]));
  *info = s;
  return 0;
}

int hxgGetSensDky(hxgPbData pb, double t, int k, mxArray **value) {
  if (!sensValue(pb, value)) return -1;
  if (HalyxGetSensDky(hxgData->halyx_mem, t, k, pb->YS) != HX_SUCCESS) return -1;
  copySens(pb, mxGetPr(*value));
  return 0;
}

int hxgGetSens(hxgPbData pb, mxArray **value) {
  if (!sensValue(pb, value)) return -1;
  double tret = 0.0;
  if (HalyxGetSens(hxgData->halyx_mem, &tret, pb->YS) != HX_SUCCESS) return -1;
  copySens(pb, mxGetPr(*value));
  return 0;
}
