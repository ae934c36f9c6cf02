/*
 * The one list of the options that the host's option structures hold:
 * each option's name, the kind of value it takes, its default, the
 * structure it belongs to and the problems that read it. The option
 * readers take names and defaults from here, and the module hands the list
 * to the front end (mode HXG_OPTION_TABLE_MODE), which builds its option
 * structures from it. A new option is one enumerator and one row.
 */
#ifndef HXG_OPTION_TABLE_H
#define HXG_OPTION_TABLE_H

#include "hxg.h"
#include "hxg_fields.h"

/* The kind of value an option takes. */
enum hxgOptionKind {
  HXG_KIND_NUMBER,     /* a real number */
  HXG_KIND_INTEGER,    /* a real number truncated toward zero */
  HXG_KIND_FLAG,       /* a logical */
  HXG_KIND_KEYWORD,    /* one of a list of strings */
  HXG_KIND_TOLERANCE,  /* a scalar, or a vector with one value per component */
  HXG_KIND_FUNCTION,   /* a user function */
  HXG_KIND_VALUE,      /* any host value, handed to user functions */
  HXG_KIND_INDICES,    /* a vector of component indices, 1 to N */
  HXG_KIND_STRING,     /* any text */
  HXG_KIND_VECTOR      /* a vector of real numbers */
};

/* The option structure an option belongs to. */
enum hxgOptionStructure { HXG_STRUCT_INTEGRATOR, HXG_STRUCT_LINEAR_SOLVER, HXG_STRUCT_QUADRATURE,
                          HXG_STRUCT_SENSITIVITY };

/* The problems whose readers take an option. */
enum hxgOptionProblems { HXG_FOR_BOTH, HXG_FOR_FORWARD, HXG_FOR_BACKWARD };

/* One enumerator per row, in the order of the rows. */
enum hxgOptionId {
  HXG_OPT_USER_DATA,
  HXG_OPT_REL_TOL,
  HXG_OPT_ABS_TOL,
  HXG_OPT_MAX_NUM_STEPS,
  HXG_OPT_MAX_ORDER,
  HXG_OPT_INITIAL_STEP,
  HXG_OPT_MAX_STEP,
  HXG_OPT_MIN_STEP,
  HXG_OPT_STAB_LIM_DET,
  HXG_OPT_MAX_ERR_TEST_FAILS,
  HXG_OPT_MAX_CONV_FAILS,
  HXG_OPT_MAX_NONLIN_ITERS,
  HXG_OPT_NONLIN_CONV_COEF,
  HXG_OPT_STEP_CHANGE_THRESHOLD,
  HXG_OPT_ORDER_CHANGE_THRESHOLD,
  HXG_OPT_ERR_TEST_FAIL_BIAS,
  HXG_OPT_CONV_FAIL_REDUCTION,
  HXG_OPT_STEP_DECREASE_THRESHOLD,
  HXG_OPT_ORDER_DECREASE_BIAS,
  HXG_OPT_NEWTON_SETUP_PERIOD,
  HXG_OPT_NEWTON_SETUP_RATE,
  HXG_OPT_MONITOR_FN,
  HXG_OPT_MONITOR_DATA,
  HXG_OPT_ERROR_MESSAGES,
  HXG_OPT_STOP_TIME,
  HXG_OPT_NUM_ROOTS,
  HXG_OPT_ROOTS_FN,
  HXG_OPT_NON_NEGATIVE,
  HXG_OPT_SENS_DEPENDENT,
  HXG_OPT_LINEAR_SOLVER,
  HXG_OPT_JACOBIAN_FN,
  HXG_OPT_JACOBIAN_MAX_AGE,
  HXG_OPT_UPPER_BWIDTH,
  HXG_OPT_LOWER_BWIDTH,
  HXG_OPT_GRAM_SCHMIDT_TYPE,
  HXG_OPT_KRYLOV_MAX_DIM,
  HXG_OPT_PREC_TYPE,
  HXG_OPT_PREC_SETUP_FN,
  HXG_OPT_PREC_SOLVE_FN,
  HXG_OPT_PREC_MODULE,
  HXG_OPT_UPPER_BWIDTH_DQ,
  HXG_OPT_LOWER_BWIDTH_DQ,
  HXG_OPT_GLOCAL_FN,
  HXG_OPT_GCOMM_FN,
  HXG_OPT_QUAD_SENS_DEPENDENT,
  HXG_OPT_QUAD_ERR_CONTROL,
  HXG_OPT_QUAD_REL_TOL,
  HXG_OPT_QUAD_ABS_TOL,
  HXG_OPT_SENS_METHOD,
  HXG_OPT_SENS_PARAM_FIELD,
  HXG_OPT_SENS_PARAM_LIST,
  HXG_OPT_SENS_PARAM_SCALES,
  HXG_OPT_SENS_DQ_TYPE,
  HXG_OPT_SENS_DQ_PARAM,
  HXG_OPT_SENS_ERR_CONTROL,
  HXG_OPT_SENS_REL_TOL,
  HXG_OPT_SENS_ABS_TOL,
  HXG_OPT_COUNT
};

struct hxgOption {
  hxgOptionId id;          /* its enumerator, equal to its position */
  const char *name;        /* the field name, compared exactly */
  hxgOptionKind kind;
  hxgOptionStructure structure;
  hxgOptionProblems problems;
  int has_default;         /* 0: no fixed default (kept, or set by the problem) */
  double value;            /* default of a number, integer, flag or tolerance */
  const char *keyword;     /* default of a keyword option, else none */
  const hxgKeyword *keywords;  /* the keywords of a keyword option; none for
                                  "LinearSolver", whose keywords are those of
                                  the linear-solver table (hxg_linsol.h) */
  int results;             /* function: results to ask for when the function
                              does not declare them (the monitor: none) */
};

/* Its name and its default value; for a keyword option its keywords
 * (ended by a null name) and the code of its default keyword. */
const char *hxgOptionName(hxgOptionId id);
double hxgOptionDefault(hxgOptionId id);
const hxgKeyword *hxgOptionKeywords(hxgOptionId id);
int hxgOptionKeywordDefault(hxgOptionId id);
/* True for an integrator option that only the forward problem reads. */
bool hxgOptionForwardOnly(hxgOptionId id);

/* The query mode: output 0 is a 1-by-K structure array, one element per
 * row, with the fields "name", "kind" ("number", "integer", "flag",
 * "keyword", "tolerance", "function", "value", "indices", "string", "vector"),
 * "default" (empty when the row has none; a logical for flags, a string for
 * keywords), "structure" ("integrator", "linear solver", "quadrature",
 * "sensitivity"), "problems" ("both", "forward", "backward") and "results"
 * (empty but for functions). Output 1, when asked for, is the table of the
 * user functions' calling conventions (hxg_callable.h). It needs no
 * registry and changes nothing. */
enum { HXG_OPTION_TABLE_MODE = 50 };
int HXG_OptionTable(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#endif
