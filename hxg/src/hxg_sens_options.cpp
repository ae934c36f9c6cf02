/*
 * The reader of the sensitivity options. Fields are read in a fixed order
 * and the first invalid one ends the reading with its report; the
 * tolerances are read only once "RelTol" is given (otherwise the
 * integrator estimates them from those of the state).
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "hxgOpts.h"
#include "hxg_fields.h"
#include "hxg_sens.h"

namespace {

const char *const FSA_READER = "HalyxSensInit/HalyxSensReInit";

const char *nameOf(hxgOptionId id) { return hxgOptionName(id); }

bool isRealDouble(const mxArray *a) {
  return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a) && mxGetNumberOfDimensions(a) == 2;
}

/* A real double vector of ns values (one row or one column), or a report
 * "NAME is not a vector." / "NAME does not contain Ns elements.". */
const double *readVector(const hxgOptionFields &f, hxgOptionId id, int ns, int *r) {
  const char *name = nameOf(id);
  const mxArray *a = f.get(name);
  *r = HXG_FIELD_ABSENT;
  if (a == nullptr) return nullptr;
  *r = HXG_FIELD_BAD;
  if (!isRealDouble(a) || (mxGetM(a) != 1 && mxGetN(a) != 1)) {
    f.fail("%s is not a vector.", name);
    return nullptr;
  }
  if (static_cast<long int>(mxGetNumberOfElements(a)) != ns) {
    f.fail("%s does not contain Ns elements.", name);
    return nullptr;
  }
  *r = HXG_FIELD_READ;
  return mxGetPr(a);
}

int readParamField(const hxgOptionFields &f, hxgFSAOptions *o) {
  const char *name = nameOf(HXG_OPT_SENS_PARAM_FIELD);
  const mxArray *a = f.get(name);
  if (a == nullptr) return HXG_FIELD_ABSENT;
  if (!mxIsChar(a)) return f.fail("Could not parse %s.", name);
  std::vector<char> buf(mxGetM(a) * mxGetN(a) + 1);
  if (mxGetString(a, buf.data(), buf.size()) != 0) return f.fail("Could not parse %s.", name);
  o->pfield_name = buf.data();
  return HXG_FIELD_READ;
}

/* Indices from 1 on, stored 0-based; beyond the int range they are kept
 * as the largest int, which no parameter array is long enough for. */
int readParamList(const hxgOptionFields &f, int ns, hxgFSAOptions *o) {
  int r = HXG_FIELD_ABSENT;
  const double *v = readVector(f, HXG_OPT_SENS_PARAM_LIST, ns, &r);
  if (r != HXG_FIELD_READ) return r;
  if (std::any_of(v, v + ns, [](double x) { return !(std::trunc(x) >= 1); }))
    return f.fail("%s must contain only positive integers.", nameOf(HXG_OPT_SENS_PARAM_LIST));
  for (int i = 0; i < ns; i++)
    o->plist.push_back(static_cast<int>(std::min(std::trunc(v[i]), 2147483647.0)) - 1);
  return r;
}

/* A NaN or infinite scale would make every difference quotient NaN. */
int readParamScales(const hxgOptionFields &f, int ns, hxgFSAOptions *o) {
  int r = HXG_FIELD_ABSENT;
  const double *v = readVector(f, HXG_OPT_SENS_PARAM_SCALES, ns, &r);
  if (r != HXG_FIELD_READ) return r;
  if (std::any_of(v, v + ns, [](double x) { return !std::isfinite(x); }))
    return f.fail("%s has a component that is NaN or Inf.", nameOf(HXG_OPT_SENS_PARAM_SCALES));
  o->pbar.assign(v, v + ns);
  return r;
}

/* One scalar tolerance per sensitivity (1-by-Ns, also when N is 1) or one
 * vector per sensitivity (N-by-Ns). */
int readSensAbsTol(const hxgOptionFields &f, long int n, int ns, hxgFSAOptions *o) {
  const char *name = nameOf(HXG_OPT_SENS_ABS_TOL);
  const mxArray *a = f.get(name);
  if (a == nullptr) return HXG_FIELD_ABSENT;
  const bool one_row = isRealDouble(a) && mxGetM(a) == 1 && static_cast<long int>(mxGetN(a)) == ns;
  const bool matrix = isRealDouble(a) && static_cast<long int>(mxGetM(a)) == n &&
                      static_cast<long int>(mxGetN(a)) == ns;
  if (!one_row && !matrix)
    return f.fail("%s must be either a 1xNs vector or an NxNs matrix.", name);
  const double *v = mxGetPr(a);
  const double *end = v + mxGetNumberOfElements(a);
  if (std::any_of(v, end, [](double x) { return std::isnan(x); }))
    return f.fail("%s has a NaN component.", name);
  if (std::any_of(v, end, [](double x) { return x < 0; }))
    return f.fail("%s has a negative component.", name);
  o->itolS = one_row ? HXG_SENS_TOL_SS : HXG_SENS_TOL_SV;
  (one_row ? o->SabstolS : o->VabstolS).assign(v, end);
  return HXG_FIELD_READ;
}

void setFSADefaults(hxgFSAOptions *o) {
  o->ism = hxgOptionKeywordDefault(HXG_OPT_SENS_METHOD);
  o->dqtype = hxgOptionKeywordDefault(HXG_OPT_SENS_DQ_TYPE);
  o->rho = hxgOptionDefault(HXG_OPT_SENS_DQ_PARAM);
  o->errconS = static_cast<int>(hxgOptionDefault(HXG_OPT_SENS_ERR_CONTROL));
  o->itolS = HXG_SENS_TOL_EE;
  o->reltolS = 0.0;
  o->pfield_name.clear();
  o->plist.clear();
  o->pbar.clear();
  o->SabstolS.clear();
  o->VabstolS.clear();
}

int readTolerances(const hxgOptionFields &f, hxgPbData pb, int ns, hxgFSAOptions *o) {
  const char *name = nameOf(HXG_OPT_SENS_REL_TOL);
  int r = f.number(name, &o->reltolS);
  if (r != HXG_FIELD_READ) return r;
  if (o->reltolS < 0) return f.fail("%s is negative.", name);
  return readSensAbsTol(f, pb->n, ns, o);
}

}  // namespace

int get_FSAOptions(const mxArray *options, hxgPbData thisPb, int ns, hxgFSAOptions *opts) {
  setFSADefaults(opts);
  hxgOptionFields f(options, FSA_READER);
  if (f.empty()) return 0;
  if (!f.checkStructure()) return -1;

  if (f.keyword(nameOf(HXG_OPT_SENS_METHOD), hxgOptionKeywords(HXG_OPT_SENS_METHOD),
                "Could not parse", &opts->ism) == HXG_FIELD_BAD)
    return -1;
  if (readParamField(f, opts) == HXG_FIELD_BAD) return -1;
  if (readParamList(f, ns, opts) == HXG_FIELD_BAD) return -1;
  if (readParamScales(f, ns, opts) == HXG_FIELD_BAD) return -1;
  if (hxgReadKeyword(f, HXG_OPT_SENS_DQ_TYPE, &opts->dqtype) == HXG_FIELD_BAD) return -1;
  if (f.number(nameOf(HXG_OPT_SENS_DQ_PARAM), &opts->rho) == HXG_FIELD_BAD) return -1;
  if (f.flag(nameOf(HXG_OPT_SENS_ERR_CONTROL), &opts->errconS) == HXG_FIELD_BAD) return -1;
  return readTolerances(f, thisPb, ns, opts) == HXG_FIELD_BAD ? -1 : 0;
}
