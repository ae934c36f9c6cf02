/*
 * The diagonal approximate-Jacobian solver of the gateway's linear-solver
 * table: it reads no options of its own and ignores "JacobianFn", since it
 * estimates the diagonal from the right-hand side alone.
 */
#include "hxg_linsol.h"

#include "halyxs/halyxs_diag.h"

int hxgAttachDiag(void *mem, hxgPbData, const hxgLinSolvOptions &) {
  return (HXDiag(mem) == HXDIAG_SUCCESS) ? 0 : -1;
}

int hxgAttachDiagB(void *mem, hxgPbData pb, const hxgLinSolvOptions &) {
  return (HXDiagB(mem, pb->index) == HXDIAG_SUCCESS) ? 0 : -1;
}

/* "name" and "nfeDI", the right-hand side calls of the diagonal estimate. */
int hxgDiagInfo(void *mem, const char *name, mxArray **info) {
  long int nfe = 0;
  if (HXDiagGetNumRhsEvals(mem, &nfe) != HXDIAG_SUCCESS) return -1;
  const char *names[] = {"name", "nfeDI"};
  mxArray *ls = mxCreateStructMatrix(1, 1, 2, names);
  mxSetField(ls, 0, "name", mxCreateString(name));
  mxSetField(ls, 0, "nfeDI", mxCreateDoubleScalar(static_cast<double>(nfe)));
  *info = ls;
  return 0;
}
