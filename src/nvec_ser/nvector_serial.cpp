/*
 * The serial vector: a contiguous array of doubles in this process, with
 * the 25 operations of the generic vector table. Every operation is one
 * pass over the data without allocation; N_VLinearSum_Serial and
 * N_VScale_Serial pick special loops so that the integrator's inner loops
 * do not multiply by 1 or -1 and update in place where they can.
 */
#include "nvector/nvector_serial.h"

#include "quandris/quandris_math.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

/* The serial operations in slot order; every vector gets its own copy. */
const _generic_N_Vector_Ops kSerialOps = {
    N_VClone_Serial,        N_VCloneEmpty_Serial,   N_VDestroy_Serial,
    N_VSpace_Serial,        N_VGetArrayPointer_Serial, N_VSetArrayPointer_Serial,
    N_VLinearSum_Serial,    N_VConst_Serial,        N_VProd_Serial,
    N_VDiv_Serial,          N_VScale_Serial,        N_VAbs_Serial,
    N_VInv_Serial,          N_VAddConst_Serial,     N_VDotProd_Serial,
    N_VMaxNorm_Serial,      N_VWrmsNorm_Serial,     N_VWrmsNormMask_Serial,
    N_VMin_Serial,          N_VWL2Norm_Serial,      N_VL1Norm_Serial,
    N_VCompare_Serial,      N_VInvTest_Serial,      N_VConstrMask_Serial,
    N_VMinQuotient_Serial,
};

/* A vector record with a copy of `table` and a content of the given length
 * without data; none, with nothing left allocated, when any part fails. */
N_Vector nvsNewEmpty(long int length, const _generic_N_Vector_Ops *table)
{
  N_Vector v = static_cast<N_Vector>(std::malloc(sizeof *v));
  N_Vector_Ops ops = static_cast<N_Vector_Ops>(std::malloc(sizeof *ops));
  N_VectorContent_Serial content =
      static_cast<N_VectorContent_Serial>(std::malloc(sizeof *content));
  if (v == nullptr || ops == nullptr || content == nullptr) {
    std::free(v);
    std::free(ops);
    std::free(content);
    return nullptr;
  }
  *ops = *table;
  content->length = length;
  content->own_data = 0;
  content->data = nullptr;
  v->content = content;
  v->ops = ops;
  return v;
}

/* Gives v its own uninitialized data when its length is positive; on
 * failure destroys v and returns none. */
N_Vector nvsAttachOwnData(N_Vector v)
{
  if (v == nullptr) return nullptr;
  long int n = NV_LENGTH_S(v);
  if (n <= 0) return v;
  /* A length whose byte count does not fit is an allocation failure, not a
   * wrapped-around small request. */
  realtype *data = nullptr;
  if (static_cast<unsigned long>(n) <= PTRDIFF_MAX / sizeof(realtype))
    data = static_cast<realtype *>(std::malloc(sizeof(realtype) * static_cast<size_t>(n)));
  if (data == nullptr) {
    N_VDestroy_Serial(v);
    return nullptr;
  }
  NV_DATA_S(v) = data;
  NV_OWN_DATA_S(v) = 1;
  return v;
}

using CloneFn = N_Vector (*)(N_Vector);

/* Array of `count` clones of w; a failed clone destroys the earlier ones. */
N_Vector *nvsCloneArray(int count, N_Vector w, CloneFn clone)
{
  if (count <= 0) return nullptr;
  N_Vector *vs = static_cast<N_Vector *>(std::malloc(sizeof(N_Vector) * static_cast<size_t>(count)));
  if (vs == nullptr) return nullptr;
  for (int j = 0; j < count; ++j) {
    vs[j] = nullptr;
    vs[j] = clone(w);
    if (vs[j] == nullptr) {
      N_VDestroyVectorArray_Serial(vs, j);
      return nullptr;
    }
  }
  return vs;
}

/* z_i = f(i) for i = 0..n-1; f reads its inputs before z_i is stored, so
 * z may alias any input. */
template <class F> void nvsAssign(long int n, N_Vector z, F f)
{
  realtype *zd = NV_DATA_S(z);
  for (long int i = 0; i < n; ++i) zd[i] = f(i);
}

/* y = a x + y in place, without multiplying by 1 or -1. */
void nvsAxpy(realtype a, N_Vector x, N_Vector y)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  if (a == 1.0) {
    nvsAssign(n, y, [=](long int i) { return yd[i] + xd[i]; });
  } else if (a == -1.0) {
    nvsAssign(n, y, [=](long int i) { return yd[i] - xd[i]; });
  } else {
    nvsAssign(n, y, [=](long int i) { return a * xd[i] + yd[i]; });
  }
}

/* Sum of (x_i w_i)^2 over the components that `take` accepts. */
template <class P> realtype nvsWeightedSquares(N_Vector x, N_Vector w, P take)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  const realtype *wd = NV_DATA_S(w);
  realtype sum = 0.0;
  for (long int i = 0; i < n; ++i) {
    if (!take(i)) continue;
    realtype prod = xd[i] * wd[i];
    sum += prod * prod;
  }
  return sum;
}

/* Root mean square over the full length n. An empty vector has norm 0
 * rather than 0/0: its error is taken as nothing to control. */
realtype nvsRootMean(realtype sum, long int n)
{
  if (n <= 0) return 0.0;
  return RSqrt(sum / static_cast<realtype>(n));
}

} // namespace

extern "C" {

/* ---- constructors and destructors ------------------------------------ */

N_Vector N_VNewEmpty_Serial(long int length) { return nvsNewEmpty(length, &kSerialOps); }

N_Vector N_VNew_Serial(long int length) { return nvsAttachOwnData(N_VNewEmpty_Serial(length)); }

N_Vector N_VMake_Serial(long int length, realtype *v_data)
{
  N_Vector v = N_VNewEmpty_Serial(length);
  if (v != nullptr && length > 0) NV_DATA_S(v) = v_data; /* the caller keeps ownership */
  return v;
}

N_Vector N_VCloneEmpty_Serial(N_Vector w)
{
  if (w == nullptr) return nullptr;
  return nvsNewEmpty(NV_LENGTH_S(w), w->ops);
}

N_Vector N_VClone_Serial(N_Vector w) { return nvsAttachOwnData(N_VCloneEmpty_Serial(w)); }

void N_VDestroy_Serial(N_Vector v)
{
  if (v == nullptr) return;
  if (NV_OWN_DATA_S(v) == 1) std::free(NV_DATA_S(v));
  std::free(v->content);
  std::free(v->ops);
  std::free(v);
}

N_Vector *N_VCloneVectorArray_Serial(int count, N_Vector w)
{
  return nvsCloneArray(count, w, N_VClone_Serial);
}

N_Vector *N_VCloneVectorArrayEmpty_Serial(int count, N_Vector w)
{
  return nvsCloneArray(count, w, N_VCloneEmpty_Serial);
}

void N_VDestroyVectorArray_Serial(N_Vector *vs, int count)
{
  if (vs == nullptr) return;
  for (int j = 0; j < count; ++j) N_VDestroy_Serial(vs[j]);
  std::free(vs);
}

void N_VPrint_Serial(N_Vector x)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  for (long int i = 0; i < n; ++i) std::printf("%11.8lg\n", xd[i]);
  std::printf("\n");
}

/* ---- accessors ------------------------------------------------------- */

void N_VSpace_Serial(N_Vector v, long int *lrw, long int *liw)
{
  *lrw = NV_LENGTH_S(v);
  *liw = 1;
}

realtype *N_VGetArrayPointer_Serial(N_Vector v) { return NV_DATA_S(v); }

void N_VSetArrayPointer_Serial(realtype *v_data, N_Vector v)
{
  if (NV_LENGTH_S(v) > 0) NV_DATA_S(v) = v_data;
}

/* ---- element-wise operations ----------------------------------------- */

void N_VLinearSum_Serial(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z)
{
  /* In-place forms first: they touch two arrays instead of three. */
  if (b == 1.0 && z == y) {
    nvsAxpy(a, x, y);
    return;
  }
  if (a == 1.0 && z == x) {
    nvsAxpy(b, y, x);
    return;
  }

  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  if (a == 1.0 && b == 1.0) {
    nvsAssign(n, z, [=](long int i) { return xd[i] + yd[i]; });
  } else if (a == 1.0 && b == -1.0) {
    nvsAssign(n, z, [=](long int i) { return xd[i] - yd[i]; });
  } else if (a == -1.0 && b == 1.0) {
    nvsAssign(n, z, [=](long int i) { return yd[i] - xd[i]; });
  } else if (a == 1.0) {
    nvsAssign(n, z, [=](long int i) { return b * yd[i] + xd[i]; });
  } else if (b == 1.0) {
    nvsAssign(n, z, [=](long int i) { return a * xd[i] + yd[i]; });
  } else if (a == -1.0) {
    /* Also a = b = -1, which therefore gives -y - x. */
    nvsAssign(n, z, [=](long int i) { return b * yd[i] - xd[i]; });
  } else if (b == -1.0) {
    nvsAssign(n, z, [=](long int i) { return a * xd[i] - yd[i]; });
  } else if (a == b) {
    nvsAssign(n, z, [=](long int i) { return a * (xd[i] + yd[i]); });
  } else if (a == -b) {
    nvsAssign(n, z, [=](long int i) { return a * (xd[i] - yd[i]); });
  } else {
    nvsAssign(n, z, [=](long int i) { return a * xd[i] + b * yd[i]; });
  }
}

void N_VConst_Serial(realtype c, N_Vector z)
{
  nvsAssign(NV_LENGTH_S(z), z, [=](long int) { return c; });
}

void N_VProd_Serial(N_Vector x, N_Vector y, N_Vector z)
{
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  nvsAssign(NV_LENGTH_S(x), z, [=](long int i) { return xd[i] * yd[i]; });
}

void N_VDiv_Serial(N_Vector x, N_Vector y, N_Vector z)
{
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  nvsAssign(NV_LENGTH_S(x), z, [=](long int i) { return xd[i] / yd[i]; });
}

void N_VScale_Serial(realtype c, N_Vector x, N_Vector z)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  if (z == x) {
    nvsAssign(n, x, [=](long int i) { return c * xd[i]; });
  } else if (c == 1.0) {
    nvsAssign(n, z, [=](long int i) { return xd[i]; });
  } else if (c == -1.0) {
    nvsAssign(n, z, [=](long int i) { return -xd[i]; });
  } else {
    nvsAssign(n, z, [=](long int i) { return c * xd[i]; });
  }
}

void N_VAbs_Serial(N_Vector x, N_Vector z)
{
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](long int i) { return RAbs(xd[i]); });
}

void N_VInv_Serial(N_Vector x, N_Vector z)
{
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](long int i) { return 1.0 / xd[i]; });
}

void N_VAddConst_Serial(N_Vector x, realtype b, N_Vector z)
{
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](long int i) { return xd[i] + b; });
}

void N_VCompare_Serial(realtype c, N_Vector x, N_Vector z)
{
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](long int i) { return RAbs(xd[i]) >= c ? 1.0 : 0.0; });
}

/* ---- reductions ------------------------------------------------------ */

realtype N_VDotProd_Serial(N_Vector x, N_Vector y)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  realtype sum = 0.0;
  for (long int i = 0; i < n; ++i) sum += xd[i] * yd[i];
  return sum;
}

realtype N_VMaxNorm_Serial(N_Vector x)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  realtype max = 0.0;
  for (long int i = 0; i < n; ++i)
    if (RAbs(xd[i]) > max) max = RAbs(xd[i]);
  return max;
}

realtype N_VWrmsNorm_Serial(N_Vector x, N_Vector w)
{
  realtype sum = nvsWeightedSquares(x, w, [](long int) { return true; });
  return nvsRootMean(sum, NV_LENGTH_S(x));
}

realtype N_VWrmsNormMask_Serial(N_Vector x, N_Vector w, N_Vector id)
{
  const realtype *idd = NV_DATA_S(id);
  realtype sum = nvsWeightedSquares(x, w, [=](long int i) { return idd[i] > 0.0; });
  /* Divided by the full length: masked-out components count as zero error. */
  return nvsRootMean(sum, NV_LENGTH_S(x));
}

realtype N_VMin_Serial(N_Vector x)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  /* An empty vector has no smallest component; the largest finite double
   * lets a caller that compares against the result see "nothing below". */
  if (n <= 0) return BIG_REAL;
  realtype min = xd[0];
  for (long int i = 1; i < n; ++i)
    if (xd[i] < min) min = xd[i];
  return min;
}

realtype N_VWL2Norm_Serial(N_Vector x, N_Vector w)
{
  return RSqrt(nvsWeightedSquares(x, w, [](long int) { return true; }));
}

realtype N_VL1Norm_Serial(N_Vector x)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  realtype sum = 0.0;
  for (long int i = 0; i < n; ++i) sum += RAbs(xd[i]);
  return sum;
}

booleantype N_VInvTest_Serial(N_Vector x, N_Vector z)
{
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  realtype *zd = NV_DATA_S(z);
  for (long int i = 0; i < n; ++i) {
    if (xd[i] == 0.0) return 0; /* z from i on is left as it was */
    zd[i] = 1.0 / xd[i];
  }
  return 1;
}

booleantype N_VConstrMask_Serial(N_Vector c, N_Vector x, N_Vector m)
{
  long int n = NV_LENGTH_S(x);
  const realtype *cd = NV_DATA_S(c);
  const realtype *xd = NV_DATA_S(x);
  realtype *md = NV_DATA_S(m);
  booleantype all_hold = 1;
  for (long int i = 0; i < n; ++i) {
    md[i] = 0.0;
    if (cd[i] == 0.0) continue;
    bool fails = false;
    if (cd[i] > 1.5 || cd[i] < -1.5) {
      fails = cd[i] * xd[i] <= 0.0; /* codes 2, -2: strictly positive, negative */
    } else if (cd[i] > 0.5 || cd[i] < -0.5) {
      fails = cd[i] * xd[i] < 0.0; /* codes 1, -1: non-negative, non-positive */
    }
    if (fails) {
      md[i] = 1.0;
      all_hold = 0;
    }
  }
  return all_hold;
}

realtype N_VMinQuotient_Serial(N_Vector num, N_Vector denom)
{
  long int n = NV_LENGTH_S(num);
  const realtype *nd = NV_DATA_S(num);
  const realtype *dd = NV_DATA_S(denom);
  bool none_yet = true;
  realtype min = BIG_REAL;
  for (long int i = 0; i < n; ++i) {
    if (dd[i] == 0.0) continue;
    realtype q = nd[i] / dd[i];
    if (none_yet || q < min) min = q;
    none_yet = false;
  }
  return min;
}

} /* extern "C" */
