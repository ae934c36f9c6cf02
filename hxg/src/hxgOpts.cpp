/*
 * The integrator and linear-solver option readers. Fields are read in a
 * fixed order and the first invalid one ends the reading with its report;
 * what was stored in the record before it stays there.
 */
#include <algorithm>
#include <cmath>

#include "hxgOpts.h"
#include "hxg_fields.h"

#include "halyxs/halyxs.h"

namespace {

const char *readerName(int fwd) { return fwd ? "HalyxInit/HalyxReInit" : "HalyxInitB/HalyxReInitB"; }

const hxgKeyword LINEAR_SOLVERS[] = {{"Dense", HXG_LS_DENSE}, {"Diag", HXG_LS_DIAG},
                                     {"Band", HXG_LS_BAND},   {"GMRES", HXG_LS_SPGMR},
                                     {"BiCGStab", HXG_LS_SPBCG}, {"TFQMR", HXG_LS_SPTFQMR},
                                     {nullptr, 0}};
const hxgKeyword GRAM_SCHMIDT[] = {{"Classical", 2}, {"Modified", 1}, {nullptr, 0}};
const hxgKeyword PREC_TYPES[] = {{"None", 0}, {"Left", 1}, {"Right", 2}, {"Both", 3},
                                 {nullptr, 0}};
const hxgKeyword PREC_MODULES[] = {{"BandPre", HXG_PM_BANDPRE}, {"BBDPre", HXG_PM_BBDPRE},
                                   {"UserDefined", HXG_PM_NONE}, {nullptr, 0}};

/* The integrator keeps several arrays of this length and every call of the
 * root function returns one; beyond it a typing slip (1e12) would take all
 * the memory there is instead of giving an error. */
constexpr int HXG_MAX_ROOTS = 1000000;

bool isKrylov(int ls) { return ls == HXG_LS_SPGMR || ls == HXG_LS_SPBCG || ls == HXG_LS_SPTFQMR; }

/* A number that must not be negative. */
int nonNegative(const hxgOptionFields &f, const char *name, double *v)
{
  int r = f.number(name, v);
  if (r == HXG_FIELD_READ && *v < 0) return f.fail("%s is negative.", name);
  return r;
}

/* "AbsTol": a non-negative scalar, or a vector of n non-negative values. */
int readAbsTol(const hxgOptionFields &f, long int n, hxgIntgrOptions *o)
{
  const mxArray *a = f.get("AbsTol");
  if (a == nullptr) return HXG_FIELD_ABSENT;
  size_t rows = mxGetM(a), cols = mxGetN(a);
  if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || mxGetNumberOfDimensions(a) > 2 ||
      (rows != 1 && cols != 1))
    return f.fail("AbsTol is not a scalar or a vector.");
  const double *v = mxGetPr(a);
  long int len = static_cast<long int>(std::max(rows, cols));
  if (len == 1) {
    if (std::isnan(v[0])) return f.fail("AbsTol is NaN.");
    if (v[0] < 0) return f.fail("AbsTol is negative.");
    o->itol = 0;
    o->Sabstol = v[0];
    return HXG_FIELD_READ;
  }
  if (len != n) return f.fail("AbsTol does not contain N elements.");
  if (std::any_of(v, v + len, [](double x) { return std::isnan(x); }))
    return f.fail("AbsTol has a NaN component.");
  if (std::any_of(v, v + len, [](double x) { return x < 0; }))
    return f.fail("AbsTol has a negative component.");
  o->itol = 1;
  o->Vabstol.assign(v, v + len);
  return HXG_FIELD_READ;
}

void setIntgrDefaults(hxgPbData pb, int lmm, hxgIntgrOptions *o)
{
  o->maxord = lmm == HX_ADAMS ? 12 : 5;
  o->sld = 0;
  o->mxsteps = 0;
  o->itol = 0;
  o->reltol = 1e-3;
  o->Sabstol = 1e-6;
  o->Vabstol.clear();
  o->hin = o->hmax = o->hmin = 0.0;
  o->rhs_s = 0;
  o->errmsg = 1;
  o->ng = 0;
  pb->TstopSet = 0;
  pb->Mon = 0;
}

/* Fields 1 to 10, common to forward and backward problems. */
int readCommonIntgr(const hxgOptionFields &f, hxgPbData pb, hxgIntgrOptions *o)
{
  f.hostValue("UserData", &pb->mtlb_data);
  if (nonNegative(f, "RelTol", &o->reltol) == HXG_FIELD_BAD) return -1;
  if (readAbsTol(f, pb->n, o) == HXG_FIELD_BAD) return -1;

  long int mxsteps = 0;
  int r = f.longInteger("MaxNumSteps", &mxsteps);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ) {
    if (mxsteps < 0) return f.fail("MaxNumSteps is negative.");
    o->mxsteps = mxsteps;
  }

  int maxord = 0;
  r = f.integer("MaxOrder", &maxord);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ) {
    if (maxord < 1) return f.fail("MaxOrder must be positive.");
    if (maxord > o->maxord) return f.fail("MaxOrder is too large for the Method specified.");
    o->maxord = maxord;
  }

  if (f.number("InitialStep", &o->hin) == HXG_FIELD_BAD) return -1;
  r = nonNegative(f, "MaxStep", &o->hmax);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ && std::isinf(o->hmax)) o->hmax = 0.0;  /* no limit */
  if (nonNegative(f, "MinStep", &o->hmin) == HXG_FIELD_BAD) return -1;
  if (f.flag("StabilityLimDet", &o->sld) == HXG_FIELD_BAD) return -1;

  if (f.hostValue("MonitorFn", &pb->MONfct) == HXG_FIELD_READ) {
    pb->Mon = 1;
    f.hostValue("MonitorData", &pb->MONdata);
  }
  return 0;
}

/* Fields 11 to 14 of the forward problem. */
int readForwardIntgr(const hxgOptionFields &f, hxgPbData pb, hxgIntgrOptions *o)
{
  if (f.flag("ErrorMessages", &o->errmsg) == HXG_FIELD_BAD) return -1;
  int r = f.number("StopTime", &o->tstop);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ) pb->TstopSet = 1;

  int ng = 0;
  r = f.integer("NumRoots", &ng);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_ABSENT) return 0;
  if (ng < 0) return f.fail("NumRoots is negative.");
  if (ng > HXG_MAX_ROOTS) return f.fail("NumRoots is too large (more than %d).", HXG_MAX_ROOTS);
  o->ng = ng;
  if (ng == 0) return 0;
  if (f.hostValue("RootsFn", &pb->Gfct) == HXG_FIELD_ABSENT)
    return f.fail("RootsFn required for NumRoots > 0");
  return 0;
}

/* The two band widths, when given. */
int readBand(const hxgOptionFields &f, const char *upper, const char *lower, long int *mu,
             long int *ml)
{
  if (f.longInteger(upper, mu) == HXG_FIELD_BAD) return -1;
  if (f.longInteger(lower, ml) == HXG_FIELD_BAD) return -1;
  return 0;
}

/* Fields 5 to 13, read only for the Krylov solvers. */
int readKrylov(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o)
{
  int maxl = 0;
  int r = f.integer("KrylovMaxDim", &maxl);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ) {
    if (maxl < 0) return f.fail("KrylovMaxDim is negative.");
    o->maxl = maxl;
  }
  if (f.keyword("PrecType", PREC_TYPES, "Cannot parse", &o->ptype) == HXG_FIELD_BAD) return -1;
  f.hostValue("PrecSetupFn", &pb->PSETfct);
  f.hostValue("PrecSolveFn", &pb->PSOLfct);

  r = f.keyword("PrecModule", PREC_MODULES, "Cannot parse", &pb->PM);
  if (r == HXG_FIELD_BAD) return -1;
  if (pb->PM == HXG_PM_NONE) return 0;

  if (readBand(f, "UpperBwidth", "LowerBwidth", &o->mupper, &o->mlower) != 0) return -1;
  if (pb->PM != HXG_PM_BBDPRE) return 0;
  if (readBand(f, "UpperBwidthDQ", "LowerBwidthDQ", &o->mudq, &o->mldq) != 0) return -1;
  if (f.hostValue("GlocalFn", &pb->GLOCfct) == HXG_FIELD_ABSENT)
    return f.fail("GlocalFn required for BBD preconditioner.");
  f.hostValue("GcommFn", &pb->GCOMfct);
  return 0;
}

}  // namespace

int get_IntgrOptions(const mxArray *options, hxgPbData thisPb, int fwd, int lmm,
                     hxgIntgrOptions *opts)
{
  setIntgrDefaults(thisPb, lmm, opts);
  hxgOptionFields f(options, readerName(fwd));
  if (f.empty()) return 0;
  if (!f.checkStructure()) return -1;
  if (readCommonIntgr(f, thisPb, opts) != 0) return -1;
  if (fwd) return readForwardIntgr(f, thisPb, opts);
  return f.flag("SensDependent", &opts->rhs_s) == HXG_FIELD_BAD ? -1 : 0;
}

int get_LinSolvOptions(const mxArray *options, hxgPbData thisPb, int fwd,
                       hxgLinSolvOptions *opts)
{
  opts->mupper = opts->mlower = opts->mudq = opts->mldq = 0;
  opts->dqrely = 0.0;
  opts->ptype = 0;
  opts->gstype = 1;
  opts->maxl = 0;
  hxgOptionFields f(options, readerName(fwd));
  if (f.empty()) return 0;
  if (!f.checkStructure()) return -1;

  if (f.keyword("LinearSolver", LINEAR_SOLVERS, "Cannot parse", &thisPb->LS) == HXG_FIELD_BAD)
    return -1;
  f.hostValue("JacobianFn", &thisPb->JACfct);
  if (thisPb->LS == HXG_LS_BAND &&
      readBand(f, "UpperBwidth", "LowerBwidth", &opts->mupper, &opts->mlower) != 0)
    return -1;
  if (thisPb->LS == HXG_LS_SPGMR &&
      f.keyword("GramSchmidtType", GRAM_SCHMIDT, "Cannot parse", &opts->gstype) == HXG_FIELD_BAD)
    return -1;
  if (!isKrylov(thisPb->LS)) return 0;
  return readKrylov(f, thisPb, opts);
}
