/*
 * What the dense and band solvers share: their "LSInfo" structure, the
 * solver's name with its Jacobian and right-hand side evaluation counts.
 */
#include "hxg_linsol.h"

#include "halyxs/halyxs_direct.h"

int hxgDirectInfo(void *mem, const char *name, const char *nje_name, const char *nfe_name,
                  mxArray **info)
{
  long int nje = 0, nfe = 0;
  if (HXDlsGetNumJacEvals(mem, &nje) != HXDLS_SUCCESS) return -1;
  if (HXDlsGetNumRhsEvals(mem, &nfe) != HXDLS_SUCCESS) return -1;
  const char *names[] = {"name", nje_name, nfe_name};
  mxArray *ls = mxCreateStructMatrix(1, 1, 3, names);
  mxSetField(ls, 0, "name", mxCreateString(name));
  mxSetField(ls, 0, nje_name, mxCreateDoubleScalar(static_cast<double>(nje)));
  mxSetField(ls, 0, nfe_name, mxCreateDoubleScalar(static_cast<double>(nfe)));
  *info = ls;
  return 0;
}
