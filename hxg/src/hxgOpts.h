/*
 * Readers of the option structures that the host passes to the set-up
 * modes. Each sets every output to its default, then reads the fields in a
 * fixed order and stops at the first invalid one with a report (code
 * HXG_ERROR); it returns 0 on success and -1 after a report. A field that
 * is missing or empty counts as not given; an empty structure keeps every
 * default. User functions and user data are stored in the record.
 */
#ifndef HXGOPTS_H
#define HXGOPTS_H

#include <vector>

#include "hxg.h"
#include "hxg_fields.h"
#include "hxg_option_table.h"

/* Integrator options. */
struct hxgIntgrOptions {
  int maxord;                   /* maximum order: 12 (Adams) or 5 (BDF) by default */
  int sld;                      /* 1: stability limit detection */
  int errmsg;                   /* 1: reports reach the host */
  int itol;                     /* 0: scalar AbsTol, 1: vector AbsTol */
  int rhs_s;                    /* backward: right-hand side depends on sensitivities */
  long int mxsteps;             /* steps per output; 0: the integrator's default */
  double reltol;                /* relative tolerance */
  double Sabstol;               /* scalar absolute tolerance */
  double hin, hmax, hmin;       /* initial, largest, smallest step; 0: not set */
  double tstop;                 /* stop time, read when "StopTime" is given */
  int ng;                       /* root functions ("NumRoots"); the record's ng
                                   follows once the integrator has them */
  int maxnef;                   /* error-test failures that end a step */
  int maxncf;                   /* corrector failures that end a step */
  int maxcor;                   /* corrector iterations per attempt */
  double nlscoef;               /* corrector tolerance over the error-test one */
  double step_threshold;        /* smallest step ratio that changes the step */
  double order_threshold;       /* smallest best ratio that changes the order */
  double etf_bias;              /* error bias of the retry after an error-test failure */
  double cf_reduction;          /* step ratio after a corrector failure */
  double decrease_threshold;    /* ratios below it shrink the step after a success */
  double qm1_bias;              /* error bias of the ratio of order q-1 */
  long int msbp;                /* most steps between two Newton set-ups */
  double crsetup;               /* rate estimate a Newton set-up starts from */
  std::vector<double> Vabstol;  /* vector absolute tolerance, n values */
  std::vector<long int> nonneg; /* components kept non-negative, 0-based */
};

/* Linear solver and preconditioner options. */
struct hxgLinSolvOptions {
  long int mupper, mlower;      /* band of the solver or of the band preconditioner */
  long int mudq, mldq;          /* difference-quotient band of the BBD preconditioner */
  double dqrely;                /* BBD increment; 0: the preconditioner's default */
  int ptype;                    /* preconditioning: 0 none, 1 left, 2 right, 3 both */
  int gstype;                   /* Gram-Schmidt: 1 modified, 2 classical */
  int maxl;                     /* Krylov dimension; 0: the solver's default */
  long int jac_max_age;         /* direct solvers: most steps a Jacobian is kept */
};

/* Quadrature options. */
struct hxgQuadOptions {
  int rhs_s;                    /* backward: quadratures depend on sensitivities */
  int errconQ;                  /* 1: quadratures under error control */
  int itolQ;                    /* 0: scalar AbsTol, 1: vector AbsTol */
  double reltolQ;               /* relative tolerance */
  double SabstolQ;              /* scalar absolute tolerance */
  std::vector<double> VabstolQ; /* vector absolute tolerance, Nq values */
};

/* fwd is 1 for the forward problem, 0 for a backward one; lmm is the
 * problem's method (1 Adams, 2 BDF). opts->tstop is left as it is unless
 * "StopTime" is given. The number of root functions goes to opts->ng, not
 * into the record: the record keeps the number that the integrator was
 * given, which is what the root wrapper copies, until the set-up has
 * passed it on (a set-up that fails half-way must not leave the two
 * apart). */
int get_IntgrOptions(const mxArray *options, hxgPbData thisPb, int fwd, int lmm,
                     hxgIntgrOptions *opts);

/* The corrector, error-test, Newton set-up and step-selection options of
 * opts into an integrator memory: the forward one, or the one of a backward problem
 * (HalyxGetAdjHalyxBmem). 0, or -1 after the integrator's report. */
int hxgSetCorrectorOptions(void *mem, const hxgIntgrOptions &opts);

/* Nq is the number of quadratures; the tolerances are read only under
 * "ErrControl". */
int get_QuadOptions(const mxArray *options, hxgPbData thisPb, int fwd, long int Nq,
                    hxgQuadOptions *opts);

/* Sets the record's LS and PM only for the fields that are given. */
int get_LinSolvOptions(const mxArray *options, hxgPbData thisPb, int fwd,
                       hxgLinSolvOptions *opts);

/* Shared by the readers of the linear solvers (hxg_ls_*.cpp). An integer
 * of at least lowest (below it: "NAME message"), and a keyword option with
 * its row's keywords, return HXG_FIELD_*; two band widths, when given,
 * return 0 or -1. */
int hxgReadIntegerAtLeast(const hxgOptionFields &f, hxgOptionId id, int lowest,
                          const char *message, int *v);
int hxgReadKeyword(const hxgOptionFields &f, hxgOptionId id, int *v);
int hxgReadBandwidths(const hxgOptionFields &f, hxgOptionId upper, hxgOptionId lower,
                      long int *mu, long int *ml);

#endif
