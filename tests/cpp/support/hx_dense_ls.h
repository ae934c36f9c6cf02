/*
 * A small dense linear solver for the tests of the Newton corrector: it
 * fills the four linear-solver slots of an integrator memory, builds the
 * Jacobian from a test function or by difference quotients, factors
 * M = I - gamma J by Gaussian elimination with partial pivoting, and can
 * fail on purpose. It records what the integrator asked of it.
 *
 * Tests use the library's HXDense wherever they only need a dense solver.
 * This one stays for what HXDense cannot do: fail in its init, setup or
 * solve slot at a chosen call or with chosen Jacobian data, run without a
 * setup slot, count its releases, and record the convergence hints, the
 * jcur values, the step counts and the method coefficients the integrator
 * hands to the slots.
 */
#ifndef HX_DENSE_LS_H
#define HX_DENSE_LS_H

#include <vector>

#include "halyxs/halyxs.h"

namespace hxtest {

/* Fills J (n x n, row-major) with the Jacobian of f at (t, y). */
using DenseJacFn = int (*)(realtype t, N_Vector y, realtype *J, void *user_data);

/* Method data the integrator held at one solve call. */
struct CoefficientSnapshot {
  int lmm;
  int q;
  int qwait;
  realtype h;
  realtype l[13];
  realtype tq[6];
  realtype tau[14];
};

struct DenseLs {
  /* Configuration. */
  DenseJacFn jac = nullptr;    /* null: difference quotients */
  bool with_setup = true;      /* false: no setup slot, M is built per solve */
  int linit_result = 0;        /* returned by the init slot */
  long fail_setup_call = 0;    /* setup call (from 1) that returns fail_setup_value */
  int fail_setup_value = 0;
  long fail_solve_call = 0;    /* solve call (from 1) that returns fail_solve_value */
  int fail_solve_jcur = -1;    /* 0 or 1: the first solve with this hx_jcur fails too */
  int fail_solve_value = 0;
  int *free_count = nullptr;   /* incremented when the free slot runs */
  bool record_coefficients = false;

  /* What the integrator asked for. */
  long nlinit = 0;
  long nsetups = 0;
  long nsolves = 0;
  long njevals = 0;
  long nfe_dq = 0;
  std::vector<int> convfails;  /* hint of every setup call */
  std::vector<int> jcur;       /* *jcurPtr set by every successful setup */
  std::vector<long> setup_nst; /* hx_nst at every setup call */
  std::vector<CoefficientSnapshot> snapshots;

  /* Private data. */
  long n = 0;
  long nst_last_jac = 0;
  std::vector<realtype> J;     /* saved Jacobian */
  std::vector<realtype> LU;    /* factored M */
  std::vector<long> pivots;
};

/* Attaches a new solver for systems of size n to an initialized memory;
 * the memory owns it and releases it through the free slot. */
DenseLs *AttachDenseLs(void *mem, long n, bool with_setup = true);

}  // namespace hxtest

#endif
