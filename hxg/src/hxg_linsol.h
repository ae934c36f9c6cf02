/*
 * The linear solvers of the gateway, one row per value of the option
 * "LinearSolver": the keyword, the record's code, how the solver reads its
 * own options, how it is attached to the integrator memory and how its
 * "LSInfo" statistics are built. A solver that is not part of this build
 * has no attach function; its options are still read and checked. A new
 * solver is one row in hxg_linsol.cpp and its functions in a file of its
 * own (hxg_ls_*.cpp).
 */
#ifndef HXG_LINSOL_H
#define HXG_LINSOL_H

#include "hxgOpts.h"
#include "hxg_fields.h"

struct hxgLinearSolver {
  const char *keyword;  /* value of "LinearSolver", compared exactly */
  int code;             /* the record's LS, HXG_LS_* */
  /* Reads the solver's own fields, after "LinearSolver" and "JacobianFn";
   * none when it has none. 0, or -1 after a report. */
  int (*readOptions)(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o);
  /* Attaches the solver, with the record's Jacobian function when one is
   * given; none while the solver is not built. 0, or -1 after the
   * integrator's report. */
  int (*attach)(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
  /* A new "LSInfo" structure in *info from the solver's counters, with
   * the keyword as its "name"; none leaves "LSInfo" empty. 0, or -1 when a
   * getter failed. */
  int (*info)(void *mem, const char *name, mxArray **info);
  /* As attach for the backward problem pb (its index names it in the
   * forward memory mem); none while the solver has no backward form. */
  int (*attachB)(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
};

/* The row of a record's LS; none for HXG_LS_NONE (functional iteration). */
const hxgLinearSolver *hxgFindLinearSolver(int code);

/* The keywords of "LinearSolver" with their codes, ended by a null name. */
const hxgKeyword *hxgLinearSolverKeywords(void);

/* Attaches the record's solver; a solver that is not built is reported
 * with the function name of the set-up. 0 or -1. */
int hxgAttachLinearSolver(void *mem, hxgPbData pb, const hxgLinSolvOptions &o,
                          const char *function);

/* As hxgAttachLinearSolver for a backward record. */
int hxgAttachLinearSolverB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o,
                           const char *function);

/* "LSInfo" of the record's solver into *info (left as it is when the
 * solver has none). 0 or -1. */
int hxgLinearSolverInfo(void *mem, hxgPbData pb, mxArray **info);

/* The rows' functions. */
int hxgAttachDense(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgDenseInfo(void *mem, const char *name, mxArray **info);
int hxgReadBandOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o);
int hxgAttachBand(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachDenseB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachBandB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgBandInfo(void *mem, const char *name, mxArray **info);
int hxgAttachDiag(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgDiagInfo(void *mem, const char *name, mxArray **info);
int hxgReadSpgmrOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o);
int hxgReadKrylovOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o);
int hxgAttachSpgmr(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachSpbcg(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachSptfqmr(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachSpgmrB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachSpbcgB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachSptfqmrB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgAttachDiagB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
int hxgKrylovInfo(void *mem, const char *name, mxArray **info);

/* What the dense and band solvers share: reading "JacobianMaxAge"
 * (0 or -1 after a report), handing it to an attached solver (0 or -1),
 * and their counters as {"name", nje_name, nfe_name}. */
int hxgReadDirectOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o);
int hxgSetDirectOptions(void *mem, const hxgLinSolvOptions &o);
int hxgDirectInfo(void *mem, const char *name, const char *nje_name, const char *nfe_name,
                  mxArray **info);

#endif
