/*
 * The integrator and linear-solver option readers. Fields are read in a
 * fixed order and the first invalid one ends the reading with its report;
 * what was stored in the record before it stays there. Names and defaults
 * come from the option table (hxg_option_table.h), the fields of each
 * linear solver from its row in the linear-solver table (hxg_linsol.h).
 */
#include <algorithm>
#include <cmath>

#include "hxgOpts.h"
#include "hxg_fields.h"
#include "hxg_linsol.h"
#include "hxg_sens.h"

#include "halyxs/halyxs.h"

namespace {

const char *readerName(int fwd) { return fwd ? "HalyxInit/HalyxReInit" : "HalyxInitB/HalyxReInitB"; }

const char *quadReaderName(int fwd) {
  return fwd ? "HalyxQuadInit/HalyxQuadReInit" : "HalyxQuadInitB/HalyxQuadReInitB";
}

const char *nameOf(hxgOptionId id) { return hxgOptionName(id); }

/* The integrator keeps several arrays of this length and every call of the
 * root function returns one; beyond it a typing slip (1e12) would take all
 * the memory there is instead of giving an error. */
constexpr int HXG_MAX_ROOTS = 1000000;

/* The corrector and error-test limits have a ceiling: a slip (1e9
 * iterations of a corrector that neither converges nor diverges) would
 * keep one step busy for hours. */
constexpr int HXG_MAX_LIMIT = 100;

/* A number that must not be negative. */
int nonNegative(const hxgOptionFields &f, hxgOptionId id, double *v) {
  int r = f.number(nameOf(id), v);
  if (r == HXG_FIELD_READ && *v < 0) return f.fail("%s is negative.", nameOf(id));
  return r;
}

/* An absolute tolerance: a non-negative scalar (*itol 0), or a vector of
 * n non-negative values (*itol 1); count names n in the message. */
int readAbsTol(const hxgOptionFields &f, hxgOptionId id, long int n, const char *count,
               int *itol, double *Sabstol, std::vector<double> *Vabstol) {
  const char *name = nameOf(id);
  const mxArray *a = f.get(name);
  if (a == nullptr) return HXG_FIELD_ABSENT;
  size_t rows = mxGetM(a), cols = mxGetN(a);
  if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || mxGetNumberOfDimensions(a) > 2 ||
      (rows != 1 && cols != 1))
    return f.fail("%s is not a scalar or a vector.", name);
  const double *v = mxGetPr(a);
  long int len = static_cast<long int>(std::max(rows, cols));
  if (len == 1) {
    if (std::isnan(v[0])) return f.fail("%s is NaN.", name);
    if (v[0] < 0) return f.fail("%s is negative.", name);
    *itol = 0;
    *Sabstol = v[0];
    return HXG_FIELD_READ;
  }
  if (len != n) return f.fail("%s does not contain %s elements.", name, count);
  if (std::any_of(v, v + len, [](double x) { return std::isnan(x); }))
    return f.fail("%s has a NaN component.", name);
  if (std::any_of(v, v + len, [](double x) { return x < 0; }))
    return f.fail("%s has a negative component.", name);
  *itol = 1;
  Vabstol->assign(v, v + len);
  return HXG_FIELD_READ;
}

/* "NonNegative": a real vector of component indices, each an integer from
 * 1 to n; repeated indices are allowed. */
int readNonNegative(const hxgOptionFields &f, long int n, hxgIntgrOptions *o) {
  const char *name = nameOf(HXG_OPT_NON_NEGATIVE);
  const mxArray *a = f.get(name);
  if (a == nullptr) return HXG_FIELD_ABSENT;
  if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || mxGetNumberOfDimensions(a) > 2 ||
      (mxGetM(a) != 1 && mxGetN(a) != 1))
    return f.fail("%s is not a real vector of component indices.", name);
  const double *v = mxGetPr(a);
  const double *end = v + mxGetNumberOfElements(a);
  if (std::any_of(v, end, [](double x) { return !std::isfinite(x) || x != std::trunc(x); }))
    return f.fail("%s has an index that is not an integer.", name);
  if (std::any_of(v, end, [n](double x) { return x < 1 || x > static_cast<double>(n); }))
    return f.fail("%s has an index outside 1 to N = %ld.", name, n);
  for (const double *x = v; x != end; x++) o->nonneg.push_back(static_cast<long int>(*x) - 1);
  return HXG_FIELD_READ;
}

void setIntgrDefaults(hxgPbData pb, int lmm, hxgIntgrOptions *o) {
  /* The largest order of the method. */
  o->maxord = lmm == HX_ADAMS ? 12 : 5;
  o->sld = static_cast<int>(hxgOptionDefault(HXG_OPT_STAB_LIM_DET));
  o->mxsteps = static_cast<long int>(hxgOptionDefault(HXG_OPT_MAX_NUM_STEPS));
  o->itol = 0;
  o->reltol = hxgOptionDefault(HXG_OPT_REL_TOL);
  o->Sabstol = hxgOptionDefault(HXG_OPT_ABS_TOL);
  o->Vabstol.clear();
  o->nonneg.clear();
  o->hin = hxgOptionDefault(HXG_OPT_INITIAL_STEP);
  o->hmax = hxgOptionDefault(HXG_OPT_MAX_STEP);
  o->hmin = hxgOptionDefault(HXG_OPT_MIN_STEP);
  o->rhs_s = static_cast<int>(hxgOptionDefault(HXG_OPT_SENS_DEPENDENT));
  o->errmsg = static_cast<int>(hxgOptionDefault(HXG_OPT_ERROR_MESSAGES));
  o->ng = static_cast<int>(hxgOptionDefault(HXG_OPT_NUM_ROOTS));
  o->maxnef = static_cast<int>(hxgOptionDefault(HXG_OPT_MAX_ERR_TEST_FAILS));
  o->maxncf = static_cast<int>(hxgOptionDefault(HXG_OPT_MAX_CONV_FAILS));
  o->maxcor = static_cast<int>(hxgOptionDefault(HXG_OPT_MAX_NONLIN_ITERS));
  o->nlscoef = hxgOptionDefault(HXG_OPT_NONLIN_CONV_COEF);
  o->step_threshold = hxgOptionDefault(HXG_OPT_STEP_CHANGE_THRESHOLD);
  o->order_threshold = hxgOptionDefault(HXG_OPT_ORDER_CHANGE_THRESHOLD);
  o->etf_bias = hxgOptionDefault(HXG_OPT_ERR_TEST_FAIL_BIAS);
  o->cf_reduction = hxgOptionDefault(HXG_OPT_CONV_FAIL_REDUCTION);
  o->decrease_threshold = hxgOptionDefault(HXG_OPT_STEP_DECREASE_THRESHOLD);
  o->qm1_bias = hxgOptionDefault(HXG_OPT_ORDER_DECREASE_BIAS);
  o->msbp = static_cast<long int>(hxgOptionDefault(HXG_OPT_NEWTON_SETUP_PERIOD));
  o->crsetup = hxgOptionDefault(HXG_OPT_NEWTON_SETUP_RATE);
  pb->TstopSet = 0;
  pb->Mon = 0;
}

int readMaxNumSteps(const hxgOptionFields &f, hxgIntgrOptions *o) {
  long int mxsteps = 0;
  int r = f.longInteger(nameOf(HXG_OPT_MAX_NUM_STEPS), &mxsteps);
  if (r == HXG_FIELD_READ) {
    if (mxsteps < 0) return f.fail("%s is negative.", nameOf(HXG_OPT_MAX_NUM_STEPS));
    o->mxsteps = mxsteps;
  }
  return r;
}

int readMaxOrder(const hxgOptionFields &f, hxgIntgrOptions *o) {
  int maxord = 0;
  int r = hxgReadIntegerAtLeast(f, HXG_OPT_MAX_ORDER, 1, "must be positive.", &maxord);
  if (r == HXG_FIELD_READ) {
    if (maxord > o->maxord)
      return f.fail("%s is too large for the Method specified.", nameOf(HXG_OPT_MAX_ORDER));
    o->maxord = maxord;
  }
  return r;
}

/* A failure or iteration limit: 1 to HXG_MAX_LIMIT. */
int readLimit(const hxgOptionFields &f, hxgOptionId id, int *v) {
  int value = 0;
  int r = hxgReadIntegerAtLeast(f, id, 1, "must be positive.", &value);
  if (r != HXG_FIELD_READ) return r;
  if (value > HXG_MAX_LIMIT)
    return f.fail("%s is too large (more than %d).", nameOf(id), HXG_MAX_LIMIT);
  *v = value;
  return r;
}

/* A fraction in (0, 1]: the corrector's tolerance as a fraction of the
 * error test's (a corrector allowed a larger error than the step would
 * gain nothing), or the rate a Newton set-up starts from. */
int readFraction(const hxgOptionFields &f, hxgOptionId id, double *v) {
  const char *name = nameOf(id);
  double value = 0.0;
  int r = f.number(name, &value);
  if (r != HXG_FIELD_READ) return r;
  if (!(value > 0.0 && value <= 1.0)) return f.fail("%s is not in (0, 1].", name);
  *v = value;
  return r;
}

/* The set-up period has no ceiling: a period longer than the solve only
 * leaves the set-ups to the other triggers. */
int readSetupPeriod(const hxgOptionFields &f, long int *v) {
  int value = 0;
  int r = hxgReadIntegerAtLeast(f, HXG_OPT_NEWTON_SETUP_PERIOD, 1, "must be positive.", &value);
  if (r == HXG_FIELD_READ) *v = value;
  return r;
}

int readCorrectorLimits(const hxgOptionFields &f, hxgIntgrOptions *o) {
  if (readLimit(f, HXG_OPT_MAX_ERR_TEST_FAILS, &o->maxnef) == HXG_FIELD_BAD) return -1;
  if (readLimit(f, HXG_OPT_MAX_CONV_FAILS, &o->maxncf) == HXG_FIELD_BAD) return -1;
  if (readLimit(f, HXG_OPT_MAX_NONLIN_ITERS, &o->maxcor) == HXG_FIELD_BAD) return -1;
  if (readFraction(f, HXG_OPT_NONLIN_CONV_COEF, &o->nlscoef) == HXG_FIELD_BAD) return -1;
  if (readSetupPeriod(f, &o->msbp) == HXG_FIELD_BAD) return -1;
  return readFraction(f, HXG_OPT_NEWTON_SETUP_RATE, &o->crsetup) == HXG_FIELD_BAD ? -1 : 0;
}

/* The step-selection settings and the ranges the integrator accepts; an
 * open end excludes its bound. */
struct hxgSelectionRow {
  hxgOptionId id;
  double lowest, highest;
  bool open;                    /* both ends excluded */
  double hxgIntgrOptions::*field;
};

constexpr hxgSelectionRow SELECTION_ROWS[] = {
    {HXG_OPT_STEP_CHANGE_THRESHOLD, 1, 10, false, &hxgIntgrOptions::step_threshold},
    {HXG_OPT_ORDER_CHANGE_THRESHOLD, 1, 10, false, &hxgIntgrOptions::order_threshold},
    {HXG_OPT_ERR_TEST_FAIL_BIAS, 1, 100, false, &hxgIntgrOptions::etf_bias},
    {HXG_OPT_CONV_FAIL_REDUCTION, 0, 1, true, &hxgIntgrOptions::cf_reduction},
    {HXG_OPT_STEP_DECREASE_THRESHOLD, 0, 1, false, &hxgIntgrOptions::decrease_threshold},
    {HXG_OPT_ORDER_DECREASE_BIAS, 1, 100, false, &hxgIntgrOptions::qm1_bias},
};

int readStepSelection(const hxgOptionFields &f, hxgIntgrOptions *o) {
  for (const hxgSelectionRow &row : SELECTION_ROWS) {
    const char *name = nameOf(row.id);
    double value = 0.0;
    const int r = f.number(name, &value);
    if (r == HXG_FIELD_BAD) return -1;
    if (r != HXG_FIELD_READ) continue;
    const bool inside = row.open ? value > row.lowest && value < row.highest
                                 : value >= row.lowest && value <= row.highest;
    if (!inside)
      return f.fail(row.open ? "%s is not in (%g, %g)." : "%s is not in [%g, %g].", name,
                    row.lowest, row.highest);
    o->*row.field = value;
  }
  return 0;
}

/* Fields common to forward and backward problems. */
int readCommonIntgr(const hxgOptionFields &f, hxgPbData pb, hxgIntgrOptions *o) {
  char why[256];
  const mxArray *data = f.get(nameOf(HXG_OPT_USER_DATA));
  if (data != nullptr && !hxgSensUserDataUsable(pb, data, why, sizeof why))
    return f.fail("%s", why);
  if (f.hostValue(nameOf(HXG_OPT_USER_DATA), &pb->mtlb_data) == HXG_FIELD_READ)
    hxgSensFollowUserData(pb);
  if (nonNegative(f, HXG_OPT_REL_TOL, &o->reltol) == HXG_FIELD_BAD) return -1;
  if (readAbsTol(f, HXG_OPT_ABS_TOL, pb->n, "N", &o->itol, &o->Sabstol, &o->Vabstol) ==
      HXG_FIELD_BAD)
    return -1;
  if (readMaxNumSteps(f, o) == HXG_FIELD_BAD) return -1;
  if (readMaxOrder(f, o) == HXG_FIELD_BAD) return -1;
  if (f.number(nameOf(HXG_OPT_INITIAL_STEP), &o->hin) == HXG_FIELD_BAD) return -1;
  int r = nonNegative(f, HXG_OPT_MAX_STEP, &o->hmax);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ && std::isinf(o->hmax)) o->hmax = 0.0;  /* no limit */
  if (nonNegative(f, HXG_OPT_MIN_STEP, &o->hmin) == HXG_FIELD_BAD) return -1;
  if (f.flag(nameOf(HXG_OPT_STAB_LIM_DET), &o->sld) == HXG_FIELD_BAD) return -1;
  if (readCorrectorLimits(f, o) != 0) return -1;
  if (readStepSelection(f, o) != 0) return -1;

  if (f.hostValue(nameOf(HXG_OPT_MONITOR_FN), &pb->MONfct) == HXG_FIELD_READ) {
    pb->Mon = 1;
    f.hostValue(nameOf(HXG_OPT_MONITOR_DATA), &pb->MONdata);
  }
  return 0;
}

/* Fields of the forward problem only. */
int readForwardIntgr(const hxgOptionFields &f, hxgPbData pb, hxgIntgrOptions *o) {
  if (f.flag(nameOf(HXG_OPT_ERROR_MESSAGES), &o->errmsg) == HXG_FIELD_BAD) return -1;
  int r = f.number(nameOf(HXG_OPT_STOP_TIME), &o->tstop);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ) pb->TstopSet = 1;
  if (readNonNegative(f, pb->n, o) == HXG_FIELD_BAD) return -1;

  int ng = 0;
  r = hxgReadIntegerAtLeast(f, HXG_OPT_NUM_ROOTS, 0, "is negative.", &ng);
  if (r != HXG_FIELD_READ) return r == HXG_FIELD_BAD ? -1 : 0;
  if (ng > HXG_MAX_ROOTS)
    return f.fail("%s is too large (more than %d).", nameOf(HXG_OPT_NUM_ROOTS), HXG_MAX_ROOTS);
  o->ng = ng;
  if (ng == 0) return 0;
  if (f.hostValue(nameOf(HXG_OPT_ROOTS_FN), &pb->Gfct) == HXG_FIELD_ABSENT)
    return f.fail("%s required for %s > 0", nameOf(HXG_OPT_ROOTS_FN), nameOf(HXG_OPT_NUM_ROOTS));
  return 0;
}

/* A backward problem has no stop time, no root functions, no constraints
 * and no error-message switch of its own: such a field given for it is a
 * mistake, not something to drop silently. */
int refuseForwardOnly(const hxgOptionFields &f) {
  for (int k = 0; k < HXG_OPT_COUNT; k++) {
    auto id = static_cast<hxgOptionId>(k);
    if (hxgOptionForwardOnly(id) && f.get(nameOf(id)) != nullptr)
      return f.fail("%s is not an option of backward problems.", nameOf(id));
  }
  return 0;
}

void setLinSolvDefaults(hxgLinSolvOptions *o) {
  o->mupper = static_cast<long int>(hxgOptionDefault(HXG_OPT_UPPER_BWIDTH));
  o->mlower = static_cast<long int>(hxgOptionDefault(HXG_OPT_LOWER_BWIDTH));
  o->mudq = static_cast<long int>(hxgOptionDefault(HXG_OPT_UPPER_BWIDTH_DQ));
  o->mldq = static_cast<long int>(hxgOptionDefault(HXG_OPT_LOWER_BWIDTH_DQ));
  o->dqrely = 0.0;  /* no option sets it: the preconditioner's own increment */
  o->ptype = hxgOptionKeywordDefault(HXG_OPT_PREC_TYPE);
  o->gstype = hxgOptionKeywordDefault(HXG_OPT_GRAM_SCHMIDT_TYPE);
  o->maxl = static_cast<int>(hxgOptionDefault(HXG_OPT_KRYLOV_MAX_DIM));
  o->jac_max_age = static_cast<long int>(hxgOptionDefault(HXG_OPT_JACOBIAN_MAX_AGE));
}

/* The step-selection settings of o into an integrator memory; 0 or -1. */
int setStepSelection(void *mem, const hxgIntgrOptions &o) {
  if (HalyxSetStepChangeThreshold(mem, o.step_threshold) != HX_SUCCESS) return -1;
  if (HalyxSetOrderChangeThreshold(mem, o.order_threshold) != HX_SUCCESS) return -1;
  if (HalyxSetErrTestFailBias(mem, o.etf_bias) != HX_SUCCESS) return -1;
  if (HalyxSetConvFailReduction(mem, o.cf_reduction) != HX_SUCCESS) return -1;
  if (HalyxSetStepDecreaseThreshold(mem, o.decrease_threshold) != HX_SUCCESS) return -1;
  return HalyxSetOrderDecreaseBias(mem, o.qm1_bias) == HX_SUCCESS ? 0 : -1;
}

}  // namespace

int hxgSetCorrectorOptions(void *mem, const hxgIntgrOptions &o) {
  if (HalyxSetMaxErrTestFails(mem, o.maxnef) != HX_SUCCESS) return -1;
  if (HalyxSetMaxConvFails(mem, o.maxncf) != HX_SUCCESS) return -1;
  if (HalyxSetMaxNonlinIters(mem, o.maxcor) != HX_SUCCESS) return -1;
  if (HalyxSetNonlinConvCoef(mem, o.nlscoef) != HX_SUCCESS) return -1;
  if (HalyxSetNewtonSetupPeriod(mem, o.msbp) != HX_SUCCESS) return -1;
  if (HalyxSetNewtonSetupRate(mem, o.crsetup) != HX_SUCCESS) return -1;
  return setStepSelection(mem, o);
}

int hxgReadIntegerAtLeast(const hxgOptionFields &f, hxgOptionId id, int lowest,
                          const char *message, int *v) {
  int value = 0;
  int r = f.integer(nameOf(id), &value);
  if (r == HXG_FIELD_READ) {
    if (value < lowest) return f.fail("%s %s", nameOf(id), message);
    *v = value;
  }
  return r;
}

int hxgReadKeyword(const hxgOptionFields &f, hxgOptionId id, int *v) {
  return f.keyword(nameOf(id), hxgOptionKeywords(id), "Cannot parse", v);
}

int hxgReadBandwidths(const hxgOptionFields &f, hxgOptionId upper, hxgOptionId lower,
                      long int *mu, long int *ml) {
  if (f.longInteger(nameOf(upper), mu) == HXG_FIELD_BAD) return -1;
  if (f.longInteger(nameOf(lower), ml) == HXG_FIELD_BAD) return -1;
  return 0;
}

int get_IntgrOptions(const mxArray *options, hxgPbData thisPb, int fwd, int lmm,
                     hxgIntgrOptions *opts) {
  setIntgrDefaults(thisPb, lmm, opts);
  hxgOptionFields f(options, readerName(fwd));
  if (f.empty()) return 0;
  if (!f.checkStructure()) return -1;
  if (readCommonIntgr(f, thisPb, opts) != 0) return -1;
  if (fwd) return readForwardIntgr(f, thisPb, opts);
  if (refuseForwardOnly(f) != 0) return -1;
  return f.flag(nameOf(HXG_OPT_SENS_DEPENDENT), &opts->rhs_s) == HXG_FIELD_BAD ? -1 : 0;
}

int get_LinSolvOptions(const mxArray *options, hxgPbData thisPb, int fwd,
                       hxgLinSolvOptions *opts) {
  setLinSolvDefaults(opts);
  hxgOptionFields f(options, readerName(fwd));
  if (f.empty()) return 0;
  if (!f.checkStructure()) return -1;

  if (hxgReadKeyword(f, HXG_OPT_LINEAR_SOLVER, &thisPb->LS) == HXG_FIELD_BAD) return -1;
  f.hostValue(nameOf(HXG_OPT_JACOBIAN_FN), &thisPb->JACfct);
  const hxgLinearSolver *s = hxgFindLinearSolver(thisPb->LS);
  if (s == nullptr || s->readOptions == nullptr) return 0;
  return s->readOptions(f, thisPb, opts);
}

int get_QuadOptions(const mxArray *options, hxgPbData thisPb, int fwd, long int Nq,
                    hxgQuadOptions *opts) {
  (void)thisPb;
  opts->rhs_s = static_cast<int>(hxgOptionDefault(HXG_OPT_QUAD_SENS_DEPENDENT));
  opts->errconQ = static_cast<int>(hxgOptionDefault(HXG_OPT_QUAD_ERR_CONTROL));
  opts->itolQ = 0;
  opts->reltolQ = hxgOptionDefault(HXG_OPT_QUAD_REL_TOL);
  opts->SabstolQ = hxgOptionDefault(HXG_OPT_QUAD_ABS_TOL);
  opts->VabstolQ.clear();
  hxgOptionFields f(options, quadReaderName(fwd));
  if (f.empty()) return 0;
  if (!f.checkStructure()) return -1;

  if (!fwd && f.flag(nameOf(HXG_OPT_QUAD_SENS_DEPENDENT), &opts->rhs_s) == HXG_FIELD_BAD)
    return -1;
  if (f.flag(nameOf(HXG_OPT_QUAD_ERR_CONTROL), &opts->errconQ) == HXG_FIELD_BAD) return -1;
  /* Tolerances matter only under error control. */
  if (!opts->errconQ) return 0;
  if (nonNegative(f, HXG_OPT_QUAD_REL_TOL, &opts->reltolQ) == HXG_FIELD_BAD) return -1;
  if (readAbsTol(f, HXG_OPT_QUAD_ABS_TOL, Nq, "Nq", &opts->itolQ, &opts->SabstolQ,
                 &opts->VabstolQ) == HXG_FIELD_BAD)
    return -1;
  return 0;
}
