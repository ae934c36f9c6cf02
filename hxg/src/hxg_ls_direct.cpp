/*
 * What the dense and band solvers share: the age of their Jacobian, and
 * their "LSInfo" structure, the solver's name with its Jacobian and
 * right-hand side evaluation counts.
 */
#include "hxg_linsol.h"
#include "hxg_option_table.h"

#include "halyxs/halyxs_direct.h"

int hxgReadDirectOptions(const hxgOptionFields &f, hxgPbData, hxgLinSolvOptions *o) {
  const char *name = hxgOptionName(HXG_OPT_JACOBIAN_MAX_AGE);
  long int age = 0;
  int r = f.longInteger(name, &age);
  if (r == HXG_FIELD_BAD) return -1;
  if (r == HXG_FIELD_READ) {
    if (age < 0) return f.fail("%s is negative.", name);
    o->jac_max_age = age;
  }
  return 0;
}

int hxgSetDirectOptions(void *mem, const hxgLinSolvOptions &o) {
  return HXDlsSetJacMaxAge(mem, o.jac_max_age) == HXDLS_SUCCESS ? 0 : -1;
}

int hxgDirectInfo(void *mem, const char *name, const char *nje_name, const char *nfe_name,
                  mxArray **info) {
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
