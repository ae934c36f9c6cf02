/*
 * The option list (see hxg_option_table.h) and the query that hands it to
 * the front end.
 */
#include <cstring>

#include "hxg_callable.h"
#include "hxg_linsol.h"
#include "hxg_option_rows.h"
#include "hxg_option_table.h"

namespace {

// The row with a null name ends each of these lists, and the loop in hxgOptionKeywordDefault stops
// there, so a new keyword goes before it. The number beside a name is the code that a match
// returns: the default "Modified" gives 1.
const hxgKeyword GRAM_SCHMIDT[] = {{"Classical", 2}, {"Modified", 1}, {nullptr, 0}};
const hxgKeyword PREC_TYPES[] = {{"None", 0}, {"Left", 1}, {"Right", 2}, {"Both", 3},
                                 {nullptr, 0}};
const hxgKeyword PREC_MODULES[] = {{"BandPre", HXG_PM_BANDPRE}, {"BBDPre", HXG_PM_BBDPRE},
                                   {"UserDefined", HXG_PM_NONE}, {nullptr, 0}};
/* The sensitivity corrector and the difference quotients (HX_SIMULTANEOUS,
 * HX_STAGGERED; HX_CENTERED, HX_FORWARD). */
const hxgKeyword SENS_METHODS[] = {{"Simultaneous", 1}, {"Staggered", 2}, {nullptr, 0}};
const hxgKeyword DQ_TYPES[] = {{"Centered", 1}, {"Forward", 2}, {nullptr, 0}};

/* Short names for the columns of the rows below. */
constexpr hxgOptionStructure INTGR = HXG_STRUCT_INTEGRATOR;
constexpr hxgOptionStructure LINSOL = HXG_STRUCT_LINEAR_SOLVER;
constexpr hxgOptionStructure QUAD = HXG_STRUCT_QUADRATURE;
constexpr hxgOptionStructure SENS = HXG_STRUCT_SENSITIVITY;
constexpr hxgOptionProblems BOTH = HXG_FOR_BOTH;
constexpr hxgOptionProblems FWD = HXG_FOR_FORWARD;
constexpr hxgOptionProblems BWD = HXG_FOR_BACKWARD;
constexpr hxgOptionKind NUMBER = HXG_KIND_NUMBER;
constexpr hxgOptionKind INTEGER = HXG_KIND_INTEGER;
constexpr hxgOptionKind FLAG = HXG_KIND_FLAG;
constexpr hxgOptionKind TOLERANCE = HXG_KIND_TOLERANCE;
constexpr hxgOptionKind VALUE = HXG_KIND_VALUE;
constexpr hxgOptionKind INDICES = HXG_KIND_INDICES;
constexpr hxgOptionKind STRING = HXG_KIND_STRING;
constexpr hxgOptionKind VECTOR = HXG_KIND_VECTOR;

/* The four shapes of a row:
 *   withDefault(id, name, kind, structure, problems, default)
 *   noDefault(id, name, kind, structure, problems)
 *   keywordRow(id, name, structure, default keyword, keywords)
 *   functionRow(id, name, structure, problems, results) */
constexpr hxgOption withDefault(hxgOptionId id, const char *name, hxgOptionKind kind,
                                hxgOptionStructure s, hxgOptionProblems p, double value) {
  // The 1 marks the default as real even when it is 0: "MaxNumSteps" reaches the front end as the
  // number 0, whereas "StopTime", made by noDefault, arrives as an empty matrix.
  return {id, name, kind, s, p, 1, value, nullptr, nullptr, 0};
}
constexpr hxgOption noDefault(hxgOptionId id, const char *name, hxgOptionKind kind,
                              hxgOptionStructure s, hxgOptionProblems p) {
  // The 0.0 is only a filler. hxgOptionDefault returns it all the same, so its result for
  // "StopTime" looks like that for "InitialStep"; has_default tells the two apart.
  return {id, name, kind, s, p, 0, 0.0, nullptr, nullptr, 0};
}
constexpr hxgOption keywordRow(hxgOptionId id, const char *name, hxgOptionStructure s,
                               const char *value, const hxgKeyword *keywords) {
  // The default is held as text and value stays 0.0, so the code of a keyword default comes from
  // hxgOptionKeywordDefault, not from hxgOptionDefault. A null list is allowed and stands for the
  // linear-solver keywords.
  return {id, name, HXG_KIND_KEYWORD, s, HXG_FOR_BOTH, 1, 0.0, value, keywords, 0};
}
constexpr hxgOption functionRow(hxgOptionId id, const char *name, hxgOptionStructure s,
                                hxgOptionProblems p, int results) {
  // A function row has no default, so its "default" field is empty; the results count travels in a
  // field of its own.
  return {id, name, HXG_KIND_FUNCTION, s, p, 0, 0.0, nullptr, nullptr, results};
}

/* In the order of the front end's option structures; a name may recur in
 * another structure, with a default of its own there. "MaxOrder" has no
 * fixed default: it is the largest order of the problem's method. Zero
 * step sizes and counts leave the choice to the integrator or solver. The
 * corrector and error-test limits, the Newton set-up period and rate, the
 * step-selection settings and "JacobianMaxAge" are the integrator's and
 * direct solvers' own defaults. Without sensitivity tolerances the
 * integrator estimates them from those of the state. */
constexpr hxgOption OPTIONS[] = {
    noDefault(HXG_OPT_USER_DATA, "UserData", VALUE, INTGR, BOTH),
    withDefault(HXG_OPT_REL_TOL, "RelTol", NUMBER, INTGR, BOTH, 1e-3),
    withDefault(HXG_OPT_ABS_TOL, "AbsTol", TOLERANCE, INTGR, BOTH, 1e-6),
    withDefault(HXG_OPT_MAX_NUM_STEPS, "MaxNumSteps", INTEGER, INTGR, BOTH, 0),
    noDefault(HXG_OPT_MAX_ORDER, "MaxOrder", INTEGER, INTGR, BOTH),
    withDefault(HXG_OPT_INITIAL_STEP, "InitialStep", NUMBER, INTGR, BOTH, 0),
    withDefault(HXG_OPT_MAX_STEP, "MaxStep", NUMBER, INTGR, BOTH, 0),
    withDefault(HXG_OPT_MIN_STEP, "MinStep", NUMBER, INTGR, BOTH, 0),
    withDefault(HXG_OPT_STAB_LIM_DET, "StabilityLimDet", FLAG, INTGR, BOTH, 0),
    withDefault(HXG_OPT_MAX_ERR_TEST_FAILS, "MaxErrTestFails", INTEGER, INTGR, BOTH, 7),
    withDefault(HXG_OPT_MAX_CONV_FAILS, "MaxConvFails", INTEGER, INTGR, BOTH, 10),
    withDefault(HXG_OPT_MAX_NONLIN_ITERS, "MaxNonlinIters", INTEGER, INTGR, BOTH, 3),
    withDefault(HXG_OPT_NONLIN_CONV_COEF, "NonlinConvCoef", NUMBER, INTGR, BOTH, 0.1),
    withDefault(HXG_OPT_STEP_CHANGE_THRESHOLD, "StepChangeThreshold", NUMBER, INTGR, BOTH, 1.5),
    withDefault(HXG_OPT_ORDER_CHANGE_THRESHOLD, "OrderChangeThreshold", NUMBER, INTGR, BOTH, 1.5),
    withDefault(HXG_OPT_ERR_TEST_FAIL_BIAS, "ErrTestFailBias", NUMBER, INTGR, BOTH, 6),
    withDefault(HXG_OPT_CONV_FAIL_REDUCTION, "ConvFailReduction", NUMBER, INTGR, BOTH, 0.25),
    withDefault(HXG_OPT_STEP_DECREASE_THRESHOLD, "StepDecreaseThreshold", NUMBER, INTGR, BOTH, 0),
    withDefault(HXG_OPT_ORDER_DECREASE_BIAS, "OrderDecreaseBias", NUMBER, INTGR, BOTH, 6),
    withDefault(HXG_OPT_NEWTON_SETUP_PERIOD, "NewtonSetupPeriod", INTEGER, INTGR, BOTH, 20),
    withDefault(HXG_OPT_NEWTON_SETUP_RATE, "NewtonSetupRate", NUMBER, INTGR, BOTH, 1),
    functionRow(HXG_OPT_MONITOR_FN, "MonitorFn", INTGR, BOTH, 0),
    noDefault(HXG_OPT_MONITOR_DATA, "MonitorData", VALUE, INTGR, BOTH),
    withDefault(HXG_OPT_ERROR_MESSAGES, "ErrorMessages", FLAG, INTGR, FWD, 1),
    noDefault(HXG_OPT_STOP_TIME, "StopTime", NUMBER, INTGR, FWD),
    withDefault(HXG_OPT_NUM_ROOTS, "NumRoots", INTEGER, INTGR, FWD, 0),
    functionRow(HXG_OPT_ROOTS_FN, "RootsFn", INTGR, FWD, 1),
    noDefault(HXG_OPT_NON_NEGATIVE, "NonNegative", INDICES, INTGR, FWD),
    withDefault(HXG_OPT_SENS_DEPENDENT, "SensDependent", FLAG, INTGR, BWD, 0),
    keywordRow(HXG_OPT_LINEAR_SOLVER, "LinearSolver", LINSOL, "Dense", nullptr),
    functionRow(HXG_OPT_JACOBIAN_FN, "JacobianFn", LINSOL, BOTH, 1),
    withDefault(HXG_OPT_JACOBIAN_MAX_AGE, "JacobianMaxAge", INTEGER, LINSOL, BOTH, 50),
    withDefault(HXG_OPT_UPPER_BWIDTH, "UpperBwidth", INTEGER, LINSOL, BOTH, 0),
    withDefault(HXG_OPT_LOWER_BWIDTH, "LowerBwidth", INTEGER, LINSOL, BOTH, 0),
    keywordRow(HXG_OPT_GRAM_SCHMIDT_TYPE, "GramSchmidtType", LINSOL, "Modified", GRAM_SCHMIDT),
    withDefault(HXG_OPT_KRYLOV_MAX_DIM, "KrylovMaxDim", INTEGER, LINSOL, BOTH, 0),
    keywordRow(HXG_OPT_PREC_TYPE, "PrecType", LINSOL, "None", PREC_TYPES),
    functionRow(HXG_OPT_PREC_SETUP_FN, "PrecSetupFn", LINSOL, BOTH, 1),
    functionRow(HXG_OPT_PREC_SOLVE_FN, "PrecSolveFn", LINSOL, BOTH, 1),
    keywordRow(HXG_OPT_PREC_MODULE, "PrecModule", LINSOL, "UserDefined", PREC_MODULES),
    withDefault(HXG_OPT_UPPER_BWIDTH_DQ, "UpperBwidthDQ", INTEGER, LINSOL, BOTH, 0),
    withDefault(HXG_OPT_LOWER_BWIDTH_DQ, "LowerBwidthDQ", INTEGER, LINSOL, BOTH, 0),
    functionRow(HXG_OPT_GLOCAL_FN, "GlocalFn", LINSOL, BOTH, 1),
    functionRow(HXG_OPT_GCOMM_FN, "GcommFn", LINSOL, BOTH, 1),
    withDefault(HXG_OPT_QUAD_SENS_DEPENDENT, "SensDependent", FLAG, QUAD, BWD, 0),
    withDefault(HXG_OPT_QUAD_ERR_CONTROL, "ErrControl", FLAG, QUAD, BOTH, 0),
    withDefault(HXG_OPT_QUAD_REL_TOL, "RelTol", NUMBER, QUAD, BOTH, 1e-4),
    withDefault(HXG_OPT_QUAD_ABS_TOL, "AbsTol", TOLERANCE, QUAD, BOTH, 1e-6),
    keywordRow(HXG_OPT_SENS_METHOD, "method", SENS, "Staggered", SENS_METHODS),
    noDefault(HXG_OPT_SENS_PARAM_FIELD, "ParamField", STRING, SENS, FWD),
    noDefault(HXG_OPT_SENS_PARAM_LIST, "ParamList", INDICES, SENS, FWD),
    noDefault(HXG_OPT_SENS_PARAM_SCALES, "ParamScales", VECTOR, SENS, FWD),
    keywordRow(HXG_OPT_SENS_DQ_TYPE, "DQtype", SENS, "Centered", DQ_TYPES),
    withDefault(HXG_OPT_SENS_DQ_PARAM, "DQparam", NUMBER, SENS, FWD, 0),
    withDefault(HXG_OPT_SENS_ERR_CONTROL, "ErrControl", FLAG, SENS, FWD, 1),
    noDefault(HXG_OPT_SENS_REL_TOL, "RelTol", NUMBER, SENS, FWD),
    noDefault(HXG_OPT_SENS_ABS_TOL, "AbsTol", TOLERANCE, SENS, FWD),
};
constexpr int N_OPTIONS = sizeof OPTIONS / sizeof OPTIONS[0];

// Evaluated by the compiler, so a misplaced row stops the build. The enumerators count up from 0
// without gaps, which lets an id be compared with a position.
constexpr bool rowsFollowIds() {
  for (int k = 0; k < N_OPTIONS; k++)
    if (OPTIONS[k].id != k) return false;
  // The loop alone would miss rows lacking at the end: without the last row all others still
  // match, but N_OPTIONS is then one less than HXG_OPT_COUNT.
  return N_OPTIONS == HXG_OPT_COUNT;
}
// The functions below index OPTIONS with the id and do no search. They depend on this check: with
// the first two tolerance rows swapped, HXG_OPT_REL_TOL would yield "AbsTol" and 1e-6.
static_assert(rowsFollowIds(), "one row per option, in the order of hxgOptionId");

// Indexed by the enumerator's value, so the order must be that of hxgOptionKind: HXG_KIND_KEYWORD
// is 3 and gives "keyword". The assertion above covers the ids only; a new kind needs its name
// here at the same position.
const char *const KIND_NAMES[] = {"number",   "integer", "flag",    "keyword", "tolerance",
                                  "function", "value",   "indices", "string",  "vector"};
const char *const STRUCTURE_NAMES[] = {"integrator", "linear solver", "quadrature",
                                       "sensitivity"};
const char *const PROBLEM_NAMES[] = {"both", "forward", "backward"};

// A new host array on each call, which the caller must place or free. The order of the tests
// matters: has_default comes first because value is 0.0 in rows without one, and the keyword test
// precedes the numeric ones for the same reason.
mxArray *defaultValue(const hxgOption &o) {
  if (!o.has_default) return mxCreateDoubleMatrix(0, 0, mxREAL);
  if (o.kind == HXG_KIND_KEYWORD) return mxCreateString(o.keyword);
  if (o.kind == HXG_KIND_FLAG) return mxCreateLogicalScalar(o.value != 0);
  // Left for numbers, integers and tolerances; a tolerance default is thus a scalar, such as 1e-6
  // for "AbsTol".
  return mxCreateDoubleScalar(o.value);
}

// Other kinds give an empty matrix and not 0, since 0 is a meaningful count for a function:
// "MonitorFn" has it.
mxArray *resultsValue(const hxgOption &o) {
  if (o.kind != HXG_KIND_FUNCTION) return mxCreateDoubleMatrix(0, 0, mxREAL);
  return mxCreateDoubleScalar(o.results);
}

}  // namespace

// The id must be below HXG_OPT_COUNT. Names do not identify a row by themselves: HXG_OPT_REL_TOL
// and HXG_OPT_QUAD_REL_TOL both give "RelTol".
const char *hxgOptionName(hxgOptionId id) { return OPTIONS[id].name; }

double hxgOptionDefault(hxgOptionId id) { return OPTIONS[id].value; }

const hxgKeyword *hxgOptionKeywords(hxgOptionId id) {
  // Any row without a list of its own ends up with the linear-solver keywords, numbers and flags
  // included, so the call has meaning for keyword options only.
  return OPTIONS[id].keywords != nullptr ? OPTIONS[id].keywords : hxgLinearSolverKeywords();
}

bool hxgOptionForwardOnly(hxgOptionId id) {
  // Both tests are needed: "ParamField" is also read by the forward problem only, but it belongs
  // to the sensitivity structure and gives false, while "StopTime" gives true.
  return OPTIONS[id].problems == HXG_FOR_FORWARD && OPTIONS[id].structure == HXG_STRUCT_INTEGRATOR;
}

// Only for keyword options: in other rows the default keyword is null, which strcmp must not be
// given. For "GramSchmidtType" the loop passes "Classical", matches "Modified" and returns 1.
int hxgOptionKeywordDefault(hxgOptionId id) {
  for (const hxgKeyword *k = hxgOptionKeywords(id); k->name != nullptr; k++)
    if (std::strcmp(k->name, OPTIONS[id].keyword) == 0) return k->value;
  // Reached when the default is not in the list; the result is then the same 0 that "None" has in
  // PREC_TYPES.
  return 0;
}

int HXG_OptionTable(int, int nlhs, mxArray *plhs[], int, const mxArray *[]) {
  const char *fields[] = {"name", "kind", "default", "structure", "problems", "results"};
  // The 6 must equal the number of names in fields, and the names set in the loop must be among
  // them.
  mxArray *t = mxCreateStructMatrix(1, N_OPTIONS, 6, fields);
  for (int k = 0; k < N_OPTIONS; k++) {
    const hxgOption &o = OPTIONS[k];
    // mxSetField stores the new array itself and not a copy, so the structure owns its values and
    // they are released with it.
    mxSetField(t, k, "name", mxCreateString(o.name));
    mxSetField(t, k, "kind", mxCreateString(KIND_NAMES[o.kind]));
    mxSetField(t, k, "default", defaultValue(o));
    mxSetField(t, k, "structure", mxCreateString(STRUCTURE_NAMES[o.structure]));
    mxSetField(t, k, "problems", mxCreateString(PROBLEM_NAMES[o.problems]));
    mxSetField(t, k, "results", resultsValue(o));
  }
  hxgSetOutput(nlhs, plhs, 0, t);
  // The conventions are fetched only when a second output is requested, so a caller that wants
  // just the options does not cause that work.
  if (nlhs > 1) hxgSetOutput(nlhs, plhs, 1, static_cast<mxArray *>(hxgConventionTable()));
  return 0;
}

// The bound for k in the four functions below, which index the table unchecked: k runs from 0 to
// this count less one.
int hxgOptionRowCount(void) { return N_OPTIONS; }

const char *hxgOptionRowName(int k) { return OPTIONS[k].name; }

const char *hxgOptionRowStructure(int k) { return STRUCTURE_NAMES[OPTIONS[k].structure]; }

bool hxgOptionRowIsFunction(int k) { return OPTIONS[k].kind == HXG_KIND_FUNCTION; }

// 0 both for the monitor and for rows that hold no function, so hxgOptionRowIsFunction has to be
// asked first, as convertFunctions in hxg_prepare.cpp does.
int hxgOptionRowResults(int k) { return OPTIONS[k].results; }
