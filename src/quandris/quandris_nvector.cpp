/*
 * The generic vector: dispatch of every N_V operation through the
 * operation table of one of its arguments, and arrays of cloned vectors.
 * The argument whose table is used is the output vector for element-wise
 * operations and a fixed input for reductions; callers mixing
 * implementations rely on that choice.
 */
#include "quandris/quandris_nvector.h"

#include <cstdlib>

namespace {

/* Arrays of vectors are made by one routine; only the clone differs. */
using CloneFn = N_Vector (*)(N_Vector);

N_Vector *nvCloneArray(int count, N_Vector w, CloneFn clone) {
  if (count <= 0) return nullptr;
  N_Vector *vs = static_cast<N_Vector *>(std::malloc(sizeof(N_Vector) * static_cast<size_t>(count)));
  if (vs == nullptr) return nullptr;
  for (int j = 0; j < count; ++j) {
    vs[j] = clone(w);
    if (vs[j] == nullptr) {
      N_VDestroyVectorArray(vs, j);
      return nullptr;
    }
  }
  return vs;
}

/* The slot of zn[0] when every column zn[0..q] has that same slot, else
 * none: one kernel can then walk all columns together. */
template <class Fn> Fn nvSharedSlot(Fn _generic_N_Vector_Ops::*slot, int q, const N_Vector *zn) {
  Fn fn = zn[0]->ops->*slot;
  for (int j = 1; j <= q && fn != nullptr; ++j)
    if (zn[j]->ops->*slot != fn) fn = nullptr;
  return fn;
}

bool nvIsColumn(N_Vector x, int q, const N_Vector *zn) {
  for (int j = 0; j <= q; ++j)
    if (zn[j] == x) return true;
  return false;
}

} // namespace

extern "C" {

N_Vector N_VClone(N_Vector w) { return w->ops->nvclone(w); }

N_Vector N_VCloneEmpty(N_Vector w) { return w->ops->nvcloneempty(w); }

void N_VDestroy(N_Vector v) {
  if (v == nullptr) return;
  v->ops->nvdestroy(v);
}

void N_VSpace(N_Vector v, long int *lrw, long int *liw) { v->ops->nvspace(v, lrw, liw); }

realtype *N_VGetArrayPointer(N_Vector v) { return v->ops->nvgetarraypointer(v); }

void N_VSetArrayPointer(realtype *v_data, N_Vector v) { v->ops->nvsetarraypointer(v_data, v); }

void N_VLinearSum(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z) {
  z->ops->nvlinearsum(a, x, b, y, z);
}

void N_VConst(realtype c, N_Vector z) { z->ops->nvconst(c, z); }

void N_VProd(N_Vector x, N_Vector y, N_Vector z) { z->ops->nvprod(x, y, z); }

void N_VDiv(N_Vector x, N_Vector y, N_Vector z) { z->ops->nvdiv(x, y, z); }

void N_VScale(realtype c, N_Vector x, N_Vector z) { z->ops->nvscale(c, x, z); }

void N_VAbs(N_Vector x, N_Vector z) { z->ops->nvabs(x, z); }

void N_VInv(N_Vector x, N_Vector z) { z->ops->nvinv(x, z); }

void N_VAddConst(N_Vector x, realtype b, N_Vector z) { z->ops->nvaddconst(x, b, z); }

realtype N_VDotProd(N_Vector x, N_Vector y) { return y->ops->nvdotprod(x, y); }

realtype N_VMaxNorm(N_Vector x) { return x->ops->nvmaxnorm(x); }

realtype N_VWrmsNorm(N_Vector x, N_Vector w) { return x->ops->nvwrmsnorm(x, w); }

realtype N_VWrmsNormMask(N_Vector x, N_Vector w, N_Vector id) {
  return x->ops->nvwrmsnormmask(x, w, id);
}

realtype N_VMin(N_Vector x) { return x->ops->nvmin(x); }

realtype N_VWL2Norm(N_Vector x, N_Vector w) { return x->ops->nvwl2norm(x, w); }

realtype N_VL1Norm(N_Vector x) { return x->ops->nvl1norm(x); }

void N_VCompare(realtype c, N_Vector x, N_Vector z) { z->ops->nvcompare(c, x, z); }

booleantype N_VInvTest(N_Vector x, N_Vector z) { return z->ops->nvinvtest(x, z); }

booleantype N_VConstrMask(N_Vector c, N_Vector x, N_Vector m) {
  return x->ops->nvconstrmask(c, x, m);
}

realtype N_VMinQuotient(N_Vector num, N_Vector denom) {
  return num->ops->nvminquotient(num, denom);
}

booleantype N_VPascalSum(int q, booleantype inverse, N_Vector *zn) {
  auto fn = nvSharedSlot(&_generic_N_Vector_Ops::nvpascalsum, q, zn);
  return fn != nullptr && fn(q, inverse, zn);
}

booleantype N_VScaleAddColumns(int q, const realtype *l, N_Vector x, N_Vector *zn) {
  auto fn = nvSharedSlot(&_generic_N_Vector_Ops::nvscaleaddcolumns, q, zn);
  if (fn == nullptr || x->ops->nvscaleaddcolumns != fn || nvIsColumn(x, q, zn)) return 0;
  return fn(q, l, x, zn);
}

N_Vector *N_VCloneVectorArray(int count, N_Vector w) { return nvCloneArray(count, w, N_VClone); }

N_Vector *N_VCloneEmptyVectorArray(int count, N_Vector w) {
  return nvCloneArray(count, w, N_VCloneEmpty);
}

void N_VDestroyVectorArray(N_Vector *vs, int count) {
  if (vs == nullptr) return;
  for (int j = 0; j < count; ++j) N_VDestroy(vs[j]);
  std::free(vs);
}

} /* extern "C" */
