/*
 * Element-by-element copies between host data and vectors. A host matrix
 * with several columns is moved one column (n values) at a time by the
 * callers, starting at element j*n for column j.
 */
#include "nvm.h"

extern "C" void PutData(N_Vector v, const double *data, long int n) {
  realtype *vd = N_VGetArrayPointer(v);
  for (long int i = 0; i < n; i++) vd[i] = data[i];
}

extern "C" void GetData(N_Vector v, double *data, long int n) {
  const realtype *vd = N_VGetArrayPointer(v);
  for (long int i = 0; i < n; i++) data[i] = vd[i];
}
