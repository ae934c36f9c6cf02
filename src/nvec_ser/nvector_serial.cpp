/*
 * The serial vector: a contiguous array of doubles in this process, with
 * the 25 operations of the generic vector table. Every operation is one
 * pass over the data without allocation; N_VLinearSum_Serial and
 * N_VScale_Serial pick special loops so that the integrator's inner loops
 * do not multiply by 1 or -1 and update in place where they can. The two
 * column operations of a history make one pass over all its columns (the
 * Pascal sums element by element in registers, the scaled additions one
 * block at a time), per element with the arithmetic, in the order, of the
 * column-by-column in-place loops they replace.
 */
#include "nvector/nvector_serial.h"

#include "quandris/quandris_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    N_VMinQuotient_Serial,  N_VPascalSum_Serial,    N_VScaleAddColumns_Serial,
};

/* A vector record with a copy of `table` and a content of the given length
 * without data; none, with nothing left allocated, when any part fails. */
N_Vector nvsNewEmpty(long int length, const _generic_N_Vector_Ops *table) {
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

/* Large vectors are streamed through whole by every operation: on huge
 * pages they cost far fewer TLB misses (about a tenth of the time of a
 * large band solve). Those of two huge pages or more start on a huge-page
 * boundary and ask the kernel for huge pages, as glibc's hugetlb tunable
 * would; the rest come from malloc. Either is released with free. */
constexpr size_t kHugePage = size_t{2} << 20;

realtype *nvsAllocData(size_t bytes) {
  if (bytes < 2 * kHugePage) return static_cast<realtype *>(std::malloc(bytes));
  void *data = nullptr;
  if (posix_memalign(&data, kHugePage, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
  madvise(data, bytes, MADV_HUGEPAGE); /* only advice: without it the pages are small */
#endif
  return static_cast<realtype *>(data);
}

/* Gives v its own uninitialized data when its length is positive; on
 * failure destroys v and returns none. */
N_Vector nvsAttachOwnData(N_Vector v) {
  if (v == nullptr) return nullptr;
  long int n = NV_LENGTH_S(v);
  if (n <= 0) return v;
  /* A length whose byte count does not fit is an allocation failure, not a
   * wrapped-around small request. */
  realtype *data = nullptr;
  if (static_cast<unsigned long>(n) <= PTRDIFF_MAX / sizeof(realtype))
    data = nvsAllocData(sizeof(realtype) * static_cast<size_t>(n));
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
N_Vector *nvsCloneArray(int count, N_Vector w, CloneFn clone) {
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

/* ---- two components at a time ---------------------------------------
 * The loops below work on pairs held in one SSE2 register; a packed IEEE
 * operation rounds each lane exactly as the scalar one does, so results
 * are those of the one-at-a-time loop. Sums still add the terms one by one
 * in index order: only the terms are computed in pairs. */

typedef realtype Pair __attribute__((vector_size(2 * sizeof(realtype))));
typedef std::int64_t PairBits __attribute__((vector_size(2 * sizeof(realtype))));

constexpr long int kPair = 2;

/* Reads the pair at p + i, or the single last component in both lanes. */
struct PairAt {
  long int i;
  bool last;
  Pair operator()(const realtype *p) const
  {
    if (last) return Pair{p[i], p[i]};
    Pair v;
    std::memcpy(&v, p + i, sizeof v);
    return v;
  }
};

/* Same bits seen as integers or as doubles (a vector cast reinterprets). */
inline PairBits nvsBits(Pair v) { return (PairBits)v; }
inline Pair nvsPair(PairBits b) { return (Pair)b; }

/* v where mask is set, +0 elsewhere. */
template <class M> Pair nvsWhere(M mask, Pair v) { return nvsPair(PairBits(mask) & nvsBits(v)); }

/* Lane masks (all bits set where true) of a < b and a == b. With SSE2 its
 * compares are used: GCC turns combined generic vector compares into
 * lane-by-lane code. */
inline PairBits nvsLess(Pair a, Pair b) {
#ifdef __SSE2__
  return (PairBits)_mm_cmplt_pd(a, b);
#else
  return (PairBits)(a < b);
#endif
}

inline PairBits nvsEqual(Pair a, Pair b) {
#ifdef __SSE2__
  return (PairBits)_mm_cmpeq_pd(a, b);
#else
  return (PairBits)(a == b);
#endif
}

/* |v| by clearing the sign bits, as fabs does (NaNs included). */
inline Pair nvsAbs(Pair v) { return nvsPair(nvsBits(v) & PairBits{INT64_MAX, INT64_MAX}); }

/* z_i = f(i) for i = 0..n-1, where f(at) computes the pair at(p) loads;
 * f reads its inputs before z is stored, so z may alias any input. */
template <class F> void nvsAssignAt(long int n, realtype *zd, F f) {
  long int i = 0;
  for (; i + kPair <= n; i += kPair) {
    Pair v = f(PairAt{i, false});
    std::memcpy(zd + i, &v, sizeof v);
  }
  if (i < n) zd[i] = f(PairAt{i, true})[0];
}

template <class F> void nvsAssign(long int n, N_Vector z, F f) { nvsAssignAt(n, NV_DATA_S(z), f); }

/* Sum of the terms term(at) for i = 0..n-1, added in index order. */
template <class T> realtype nvsSum(long int n, T term) {
  realtype sum = 0.0;
  long int i = 0;
  for (; i + kPair <= n; i += kPair) {
    Pair t = term(PairAt{i, false});
    sum += t[0];
    sum += t[1];
  }
  if (i < n) sum += term(PairAt{i, true})[0];
  return sum;
}

/* y = a x + y in place, without multiplying by 1 or -1. */
void nvsAxpy(realtype a, N_Vector x, N_Vector y) {
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  if (a == 1.0) {
    nvsAssign(n, y, [=](PairAt at) { return at(yd) + at(xd); });
  } else if (a == -1.0) {
    nvsAssign(n, y, [=](PairAt at) { return at(yd) - at(xd); });
  } else {
    nvsAssign(n, y, [=](PairAt at) { return a * at(xd) + at(yd); });
  }
}

/* Elements per block of the scaled additions to the columns: the block of
 * the added vector stays in the L1 cache while every column takes it. */
constexpr long int kColumnBlock = 512;

/* f(from, m) for consecutive blocks [from, from+m) covering 0..n-1. */
template <class F> void nvsByBlocks(long int n, F f) {
  for (long int from = 0; from < n; from += kColumnBlock) f(from, std::min(kColumnBlock, n - from));
}

/* to_i = op(to_i, from_i) for i = 0..m-1, in pairs. */
template <class Op> void nvsColumnUpdate(long int m, realtype *to, const realtype *from, Op op) {
  nvsAssignAt(m, to, [=](PairAt at) { return op(at(to), at(from)); });
}

/* Stores v at p + i: both lanes, or lane 0 for the single last component. */
inline void nvsStoreAt(realtype *p, PairAt at, Pair v) {
  if (at.last)
    p[at.i] = v[0];
  else
    std::memcpy(p + at.i, &v, sizeof v);
}

/* Highest order whose Pascal sums are done in registers (the integrator's
 * highest is 12); above it the caller's column loops do them. */
constexpr int kPascalMaxOrder = 12;

struct PascalAdd {
  Pair operator()(Pair lo, Pair hi) const { return lo + hi; }
};
struct PascalSub {
  Pair operator()(Pair lo, Pair hi) const { return lo - hi; }
};

/* One pass over the Q+1 columns: each pair of elements of all of them is
 * loaded, summed in registers in the order of the column loops (for k, for
 * j from Q down to k, col[j-1] op= col[j]) and stored. */
template <int Q, class Op> void nvsPascalOfOrder(long int n, realtype *const *col) {
  auto sums = [col](PairAt at) {
    Pair v[Q + 1];
#pragma GCC unroll 16
    for (int j = 0; j <= Q; j++) v[j] = at(col[j]);
#pragma GCC unroll 16
    for (int k = 1; k <= Q; k++)
#pragma GCC unroll 16
      for (int j = Q; j >= k; j--) v[j - 1] = Op()(v[j - 1], v[j]);
#pragma GCC unroll 16
    for (int j = 0; j < Q; j++) nvsStoreAt(col[j], at, v[j]);
  };
  long int i = 0;
  for (; i + kPair <= n; i += kPair) sums(PairAt{i, false});
  if (i < n) sums(PairAt{i, true});
}

using PascalFn = void (*)(long int, realtype *const *);

/* The kernels of orders 1..kPascalMaxOrder, indexed by order - 1. */
template <class Op, int... Q> const PascalFn *nvsPascalKernels(std::integer_sequence<int, Q...>) {
  static const PascalFn kernels[] = {nvsPascalOfOrder<Q + 1, Op>...};
  return kernels;
}

template <class Op> booleantype nvsPascal(int q, N_Vector *zn) {
  if (q > kPascalMaxOrder) return 0;
  if (q < 1) return 1;
  realtype *col[kPascalMaxOrder + 1];
  for (int j = 0; j <= q; j++) col[j] = NV_DATA_S(zn[j]);
  nvsPascalKernels<Op>(std::make_integer_sequence<int, kPascalMaxOrder>{})[q - 1](NV_LENGTH_S(zn[0]), col);
  return 1;
}

/* Sum of (x_i w_i)^2 over the components whose id_i > 0, or over all
 * without id. A skipped term adds +0, which leaves the sum unchanged: the
 * sum starts at +0 and its terms are squares. */
realtype nvsWeightedSquares(N_Vector x, N_Vector w, N_Vector id) {
  const realtype *xd = NV_DATA_S(x);
  const realtype *wd = NV_DATA_S(w);
  auto square = [=](PairAt at) {
    Pair prod = at(xd) * at(wd);
    return prod * prod;
  };
  if (id == nullptr) return nvsSum(NV_LENGTH_S(x), square);
  const realtype *idd = NV_DATA_S(id);
  return nvsSum(NV_LENGTH_S(x), [=](PairAt at) { return nvsWhere(at(idd) > 0.0, square(at)); });
}

/* Root mean square over the full length n. An empty vector has norm 0
 * rather than 0/0: its error is taken as nothing to control. */
realtype nvsRootMean(realtype sum, long int n) {
  if (n <= 0) return 0.0;
  return RSqrt(sum / static_cast<realtype>(n));
}

/* ---- smallest and largest components --------------------------------
 * A running minimum that replaces only on `<` ignores NaNs after the
 * first value and keeps the first of equal values; in pairs, each lane
 * keeps its own running minimum. Equal values are identical bits except
 * for +0 and -0, so only a zero minimum reached with both signs needs the
 * one-at-a-time loop to tell which came first. */

constexpr int kMinLanes = 4; /* two pairs, to overlap the compare chains */

/* The minimum of the lanes and whether zeros of both signs tie for it. */
realtype nvsLanesMin(const realtype *lanes, int count, bool *signed_zero_tie) {
  realtype min = lanes[0];
  for (int k = 1; k < count; k++)
    if (lanes[k] < min) min = lanes[k];
  bool plus = false, minus = false;
  for (int k = 0; k < count; k++)
    if (lanes[k] == 0.0 && min == 0.0) (std::signbit(lanes[k]) ? minus : plus) = true;
  *signed_zero_tie = plus && minus;
  return min;
}

/* Running minimum over i = from..n-1 of value(at), starting from `start`,
 * which is not NaN; value gives +Inf where a component does not count.
 * Sets *signed_zero_tie when the pair lanes cannot order a zero result. */
template <class V>
realtype nvsPairMin(long int from, long int n, realtype start, V value, bool *signed_zero_tie) {
  Pair m0 = {start, start}, m1 = m0;
  long int i = from;
  for (; i + 2 * kPair <= n; i += 2 * kPair) {
    Pair v0 = value(PairAt{i, false});
    Pair v1 = value(PairAt{i + kPair, false});
    m0 = v0 < m0 ? v0 : m0;
    m1 = v1 < m1 ? v1 : m1;
  }
  for (; i + kPair <= n; i += kPair) {
    Pair v = value(PairAt{i, false});
    m0 = v < m0 ? v : m0;
  }
  realtype lanes[kMinLanes + 1] = {m0[0], m0[1], m1[0], m1[1], start};
  if (i < n) {
    realtype v = value(PairAt{i, true})[0];
    if (v < start) lanes[kMinLanes] = v;
  }
  return nvsLanesMin(lanes, kMinLanes + 1, signed_zero_tie);
}

/* The one-at-a-time minimum: the first of the smallest components. */
realtype nvsMinInOrder(long int n, const realtype *xd) {
  realtype min = xd[0];
  for (long int i = 1; i < n; i++)
    if (xd[i] < min) min = xd[i];
  return min;
}

/* The first quotient num_i / denom_i with denom_i != 0 and the index
 * after it; n + 1, past any index, when every denominator is zero. */
long int nvsFirstQuotient(long int n, const realtype *nd, const realtype *dd, realtype *q) {
  for (long int i = 0; i < n; ++i)
    if (dd[i] != 0.0) {
      *q = nd[i] / dd[i];
      return i + 1;
    }
  return n + 1;
}

/* The one-at-a-time minimum quotient from index `from`, starting at min. */
realtype nvsMinQuotientFrom(long int from, long int n, const realtype *nd, const realtype *dd,
                            realtype min) {
  for (long int i = from; i < n; ++i) {
    if (dd[i] == 0.0) continue;
    realtype q = nd[i] / dd[i];
    if (q < min) min = q;
  }
  return min;
}

/* True when neither lane of x is zero. */
bool nvsNoZeroPair(Pair x) {
  const PairBits zero = nvsEqual(x, Pair{0.0, 0.0});
  return (zero[0] | zero[1]) == 0;
}

/* Lanes where constraint code c is violated by x: codes 2, -2 need
 * c x > 0 (strictly positive, negative), codes 1, -1 need c x >= 0;
 * anything else (0, codes of magnitude <= 0.5, NaN) constrains nothing. */
PairBits nvsViolated(Pair c, Pair x) {
  const Pair zero = {0.0, 0.0}, half = {0.5, 0.5}, threshold = {1.5, 1.5};
  const Pair cx = c * x;
  const Pair size = nvsAbs(c);
  return (nvsLess(half, size) & nvsLess(cx, zero)) | (nvsLess(threshold, size) & nvsEqual(cx, zero));
}

} // namespace

extern "C" {

/* ---- constructors and destructors ------------------------------------ */

N_Vector N_VNewEmpty_Serial(long int length) { return nvsNewEmpty(length, &kSerialOps); }

N_Vector N_VNew_Serial(long int length) { return nvsAttachOwnData(N_VNewEmpty_Serial(length)); }

N_Vector N_VMake_Serial(long int length, realtype *v_data) {
  N_Vector v = N_VNewEmpty_Serial(length);
  if (v != nullptr && length > 0) NV_DATA_S(v) = v_data; /* the caller keeps ownership */
  return v;
}

N_Vector N_VCloneEmpty_Serial(N_Vector w) {
  if (w == nullptr) return nullptr;
  return nvsNewEmpty(NV_LENGTH_S(w), w->ops);
}

N_Vector N_VClone_Serial(N_Vector w) { return nvsAttachOwnData(N_VCloneEmpty_Serial(w)); }

void N_VDestroy_Serial(N_Vector v) {
  if (v == nullptr) return;
  if (NV_OWN_DATA_S(v) == 1) std::free(NV_DATA_S(v));
  std::free(v->content);
  std::free(v->ops);
  std::free(v);
}

N_Vector *N_VCloneVectorArray_Serial(int count, N_Vector w) {
  return nvsCloneArray(count, w, N_VClone_Serial);
}

N_Vector *N_VCloneVectorArrayEmpty_Serial(int count, N_Vector w) {
  return nvsCloneArray(count, w, N_VCloneEmpty_Serial);
}

void N_VDestroyVectorArray_Serial(N_Vector *vs, int count) {
  if (vs == nullptr) return;
  for (int j = 0; j < count; ++j) N_VDestroy_Serial(vs[j]);
  std::free(vs);
}

void N_VPrint_Serial(N_Vector x) {
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  for (long int i = 0; i < n; ++i) std::printf("%11.8lg\n", xd[i]);
  std::printf("\n");
}

/* ---- accessors ------------------------------------------------------- */

void N_VSpace_Serial(N_Vector v, long int *lrw, long int *liw) {
  *lrw = NV_LENGTH_S(v);
  *liw = 1;
}

realtype *N_VGetArrayPointer_Serial(N_Vector v) { return NV_DATA_S(v); }

void N_VSetArrayPointer_Serial(realtype *v_data, N_Vector v) {
  if (NV_LENGTH_S(v) > 0) NV_DATA_S(v) = v_data;
}

/* ---- element-wise operations ----------------------------------------- */

void N_VLinearSum_Serial(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z) {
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
    nvsAssign(n, z, [=](PairAt at) { return at(xd) + at(yd); });
  } else if (a == 1.0 && b == -1.0) {
    nvsAssign(n, z, [=](PairAt at) { return at(xd) - at(yd); });
  } else if (a == -1.0 && b == 1.0) {
    nvsAssign(n, z, [=](PairAt at) { return at(yd) - at(xd); });
  } else if (a == 1.0) {
    nvsAssign(n, z, [=](PairAt at) { return b * at(yd) + at(xd); });
  } else if (b == 1.0) {
    nvsAssign(n, z, [=](PairAt at) { return a * at(xd) + at(yd); });
  } else if (a == -1.0) {
    /* Also a = b = -1, which therefore gives -y - x. */
    nvsAssign(n, z, [=](PairAt at) { return b * at(yd) - at(xd); });
  } else if (b == -1.0) {
    nvsAssign(n, z, [=](PairAt at) { return a * at(xd) - at(yd); });
  } else if (a == b) {
    nvsAssign(n, z, [=](PairAt at) { return a * (at(xd) + at(yd)); });
  } else if (a == -b) {
    nvsAssign(n, z, [=](PairAt at) { return a * (at(xd) - at(yd)); });
  } else {
    nvsAssign(n, z, [=](PairAt at) { return a * at(xd) + b * at(yd); });
  }
}

booleantype N_VPascalSum_Serial(int q, booleantype inverse, N_Vector *zn) {
  return inverse ? nvsPascal<PascalSub>(q, zn) : nvsPascal<PascalAdd>(q, zn);
}

booleantype N_VScaleAddColumns_Serial(int q, const realtype *l, N_Vector x, N_Vector *zn) {
  const realtype *xd = NV_DATA_S(x);
  nvsByBlocks(NV_LENGTH_S(x), [=](long int from, long int m) {
    for (int j = 0; j <= q; j++) {
      /* The cases of nvsAxpy: no multiplication by 1 or -1. */
      const realtype a = l[j];
      realtype *zd = NV_DATA_S(zn[j]) + from;
      if (a == 1.0)
        nvsColumnUpdate(m, zd, xd + from, [](Pair z, Pair x) { return z + x; });
      else if (a == -1.0)
        nvsColumnUpdate(m, zd, xd + from, [](Pair z, Pair x) { return z - x; });
      else
        nvsColumnUpdate(m, zd, xd + from, [a](Pair z, Pair x) { return a * x + z; });
    }
  });
  return 1;
}

void N_VConst_Serial(realtype c, N_Vector z) {
  nvsAssign(NV_LENGTH_S(z), z, [=](PairAt) { return Pair{c, c}; });
}

void N_VProd_Serial(N_Vector x, N_Vector y, N_Vector z) {
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  nvsAssign(NV_LENGTH_S(x), z, [=](PairAt at) { return at(xd) * at(yd); });
}

void N_VDiv_Serial(N_Vector x, N_Vector y, N_Vector z) {
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  nvsAssign(NV_LENGTH_S(x), z, [=](PairAt at) { return at(xd) / at(yd); });
}

void N_VScale_Serial(realtype c, N_Vector x, N_Vector z) {
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  if (z == x) {
    nvsAssign(n, x, [=](PairAt at) { return c * at(xd); });
  } else if (c == 1.0) {
    nvsAssign(n, z, [=](PairAt at) { return at(xd); });
  } else if (c == -1.0) {
    nvsAssign(n, z, [=](PairAt at) { return -at(xd); });
  } else {
    nvsAssign(n, z, [=](PairAt at) { return c * at(xd); });
  }
}

void N_VAbs_Serial(N_Vector x, N_Vector z) {
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](PairAt at) { return nvsAbs(at(xd)); });
}

void N_VInv_Serial(N_Vector x, N_Vector z) {
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](PairAt at) { return 1.0 / at(xd); });
}

void N_VAddConst_Serial(N_Vector x, realtype b, N_Vector z) {
  const realtype *xd = NV_DATA_S(x);
  nvsAssign(NV_LENGTH_S(x), z, [=](PairAt at) { return at(xd) + b; });
}

void N_VCompare_Serial(realtype c, N_Vector x, N_Vector z) {
  const realtype *xd = NV_DATA_S(x);
  const Pair one = {1.0, 1.0};
  nvsAssign(NV_LENGTH_S(x), z, [=](PairAt at) { return nvsWhere(nvsAbs(at(xd)) >= c, one); });
}

/* ---- reductions ------------------------------------------------------ */

realtype N_VDotProd_Serial(N_Vector x, N_Vector y) {
  const realtype *xd = NV_DATA_S(x);
  const realtype *yd = NV_DATA_S(y);
  return nvsSum(NV_LENGTH_S(x), [=](PairAt at) { return at(xd) * at(yd); });
}

realtype N_VMaxNorm_Serial(N_Vector x) {
  /* A running maximum of |x_i| from 0 that replaces only on `>`: NaNs are
   * skipped and all values are >= +0, so the lanes' maxima combine to the
   * same bits in any order. */
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  Pair m0 = {0.0, 0.0}, m1 = m0;
  long int i = 0;
  for (; i + 2 * kPair <= n; i += 2 * kPair) {
    Pair a0 = nvsAbs(PairAt{i, false}(xd));
    Pair a1 = nvsAbs(PairAt{i + kPair, false}(xd));
    m0 = a0 > m0 ? a0 : m0;
    m1 = a1 > m1 ? a1 : m1;
  }
  m0 = m1 > m0 ? m1 : m0;
  realtype max = m0[1] > m0[0] ? m0[1] : m0[0];
  for (; i < n; ++i)
    if (std::fabs(xd[i]) > max) max = std::fabs(xd[i]);
  return max;
}

realtype N_VWrmsNorm_Serial(N_Vector x, N_Vector w) {
  return nvsRootMean(nvsWeightedSquares(x, w, nullptr), NV_LENGTH_S(x));
}

realtype N_VWrmsNormMask_Serial(N_Vector x, N_Vector w, N_Vector id) {
  /* Divided by the full length: masked-out components count as zero error. */
  return nvsRootMean(nvsWeightedSquares(x, w, id), NV_LENGTH_S(x));
}

realtype N_VMin_Serial(N_Vector x) {
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  /* An empty vector has no smallest component; the largest finite double
   * lets a caller that compares against the result see "nothing below". */
  if (n <= 0) return BIG_REAL;
  /* A NaN first component is never replaced. */
  if (std::isnan(xd[0])) return xd[0];
  bool signed_zero_tie = false;
  realtype min = nvsPairMin(1, n, xd[0], [=](PairAt at) { return at(xd); }, &signed_zero_tie);
  return signed_zero_tie ? nvsMinInOrder(n, xd) : min;
}

realtype N_VWL2Norm_Serial(N_Vector x, N_Vector w) {
  return RSqrt(nvsWeightedSquares(x, w, nullptr));
}

realtype N_VL1Norm_Serial(N_Vector x) {
  const realtype *xd = NV_DATA_S(x);
  return nvsSum(NV_LENGTH_S(x), [=](PairAt at) { return nvsAbs(at(xd)); });
}

booleantype N_VInvTest_Serial(N_Vector x, N_Vector z) {
  long int n = NV_LENGTH_S(x);
  const realtype *xd = NV_DATA_S(x);
  realtype *zd = NV_DATA_S(z);
  long int i = 0;
  /* Pairs while no zero shows; the pair holding one is redone singly. */
  for (; i + kPair <= n; i += kPair) {
    Pair v = PairAt{i, false}(xd);
    if (!nvsNoZeroPair(v)) break;
    v = 1.0 / v;
    std::memcpy(zd + i, &v, sizeof v);
  }
  for (; i < n; ++i) {
    if (xd[i] == 0.0) return 0; /* z from i on is left as it was */
    zd[i] = 1.0 / xd[i];
  }
  return 1;
}

booleantype N_VConstrMask_Serial(N_Vector c, N_Vector x, N_Vector m) {
  long int n = NV_LENGTH_S(x);
  const realtype *cd = NV_DATA_S(c);
  const realtype *xd = NV_DATA_S(x);
  realtype *md = NV_DATA_S(m);
  const Pair one = {1.0, 1.0};
  PairBits any = {0, 0};
  long int i = 0;
  for (; i + kPair <= n; i += kPair) {
    const PairAt at{i, false};
    const PairBits violated = nvsViolated(at(cd), at(xd));
    any |= violated;
    const Pair mask = nvsWhere(violated, one);
    std::memcpy(md + i, &mask, sizeof mask);
  }
  if (i < n) {
    const PairAt at{i, true};
    const PairBits violated = nvsViolated(at(cd), at(xd));
    any |= violated;
    md[i] = nvsWhere(violated, one)[0];
  }
  return (any[0] | any[1]) == 0;
}

realtype N_VMinQuotient_Serial(N_Vector num, N_Vector denom) {
  long int n = NV_LENGTH_S(num);
  const realtype *nd = NV_DATA_S(num);
  const realtype *dd = NV_DATA_S(denom);
  realtype first = BIG_REAL;
  const long int from = nvsFirstQuotient(n, nd, dd, &first);
  /* No quotient at all, or a NaN first one, which nothing replaces. */
  if (from > n || std::isnan(first)) return first;
  const Pair inf = {INFINITY, INFINITY};
  bool signed_zero_tie = false;
  realtype min = nvsPairMin(from, n, first, [=](PairAt at) {
    const Pair d = at(dd);
    return d != 0.0 ? at(nd) / d : inf;
  }, &signed_zero_tie);
  return signed_zero_tie ? nvsMinQuotientFrom(from, n, nd, dd, first) : min;
}

} /* extern "C" */
