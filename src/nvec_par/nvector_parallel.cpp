/*
 * The parallel vector: each process of a communicator owns one contiguous
 * block of the global vector. The local work of every operation is done by
 * the serial operations on a serial view of the block, so the special
 * cases and evaluation order are exactly those of the serial vector; the
 * reductions then combine the per-process results with one collective
 * (two for the checked inverse, which must know whether a zero came
 * earlier in the global order). Every process reaches every collective:
 * a process never leaves an operation early on its own.
 */
#include "nvector/nvector_parallel.h"

#include "nvector/nvector_serial.h"
#include "quandris/quandris_math.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

/* The parallel operations in slot order; every vector gets its own copy. */
const _generic_N_Vector_Ops kParallelOps = {
    N_VClone_Parallel,        N_VCloneEmpty_Parallel,   N_VDestroy_Parallel,
    N_VSpace_Parallel,        N_VGetArrayPointer_Parallel, N_VSetArrayPointer_Parallel,
    N_VLinearSum_Parallel,    N_VConst_Parallel,        N_VProd_Parallel,
    N_VDiv_Parallel,          N_VScale_Parallel,        N_VAbs_Parallel,
    N_VInv_Parallel,          N_VAddConst_Parallel,     N_VDotProd_Parallel,
    N_VMaxNorm_Parallel,      N_VWrmsNorm_Parallel,     N_VWrmsNormMask_Parallel,
    N_VMin_Parallel,          N_VWL2Norm_Parallel,      N_VL1Norm_Parallel,
    N_VCompare_Parallel,      N_VInvTest_Parallel,      N_VConstrMask_Parallel,
    N_VMinQuotient_Parallel,  N_VPascalSum_Parallel,    N_VScaleAddColumns_Parallel,
};

const realtype kInf = std::numeric_limits<realtype>::infinity();

/* ---- messages ------------------------------------------------------- */

/* One line "fn: message" on stderr, written at once so that lines of
 * different processes do not interleave mid-line. */
void nvpReport(const char *fn, const char *fmt, ...) {
  char msg[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", fn, msg);
  std::fflush(stderr);
}

struct nvpPlace {
  int rank;
  int size;
};

nvpPlace nvpPlaceIn(MPI_Comm comm) {
  nvpPlace p{0, 1};
  MPI_Comm_rank(comm, &p.rank);
  MPI_Comm_size(comm, &p.size);
  return p;
}

/* ---- construction --------------------------------------------------- */

/* Collective check of the lengths given to a constructor. True when no
 * local length is negative, every process names the same global length
 * and the local lengths add up to it; otherwise every process reports why
 * and returns false. A null communicator is refused before any
 * communication: such a process is not part of the others' collectives. */
bool nvpLengthsValid(const char *fn, MPI_Comm comm, long int local_length,
                     long int global_length) {
  if (comm == MPI_COMM_NULL) {
    nvpReport(fn, "the communicator is MPI_COMM_NULL");
    return false;
  }
  /* 1. Largest of: a negative-local flag, the global length, minus it. */
  long int mine[3] = {local_length < 0 ? 1L : 0L, global_length, -global_length};
  long int most[3];
  MPI_Allreduce(mine, most, 3, MPI_LONG, MPI_MAX, comm);
  /* 2. The sum of the valid local lengths. */
  long int own = local_length < 0 ? 0 : local_length;
  long int sum = 0;
  MPI_Allreduce(&own, &sum, 1, MPI_LONG, MPI_SUM, comm);

  nvpPlace at = nvpPlaceIn(comm);
  if (local_length < 0) {
    nvpReport(fn, "local length %ld is negative (process %d of %d)", local_length, at.rank,
              at.size);
  } else if (most[0] != 0) {
    nvpReport(fn, "a local length is negative on another process (process %d of %d)", at.rank,
              at.size);
  } else if (most[1] != -most[2]) {
    nvpReport(fn, "the processes disagree on the global length (from %ld to %ld)", -most[2],
              most[1]);
  } else if (sum != global_length) {
    nvpReport(fn, "the local lengths add up to %ld, not to the global length %ld", sum,
              global_length);
  } else {
    return true;
  }
  return false;
}

/* A vector record with a copy of `table` and a content without data;
 * none, with nothing left allocated, when any part fails. Local. */
N_Vector nvpNewEmpty(MPI_Comm comm, long int local_length, long int global_length,
                     const _generic_N_Vector_Ops *table) {
  N_Vector v = static_cast<N_Vector>(std::malloc(sizeof *v));
  N_Vector_Ops ops = static_cast<N_Vector_Ops>(std::malloc(sizeof *ops));
  N_VectorContent_Parallel content =
      static_cast<N_VectorContent_Parallel>(std::malloc(sizeof *content));
  if (v == nullptr || ops == nullptr || content == nullptr) {
    std::free(v);
    std::free(ops);
    std::free(content);
    return nullptr;
  }
  *ops = *table;
  content->local_length = local_length;
  content->global_length = global_length;
  content->own_data = 0;
  content->data = nullptr;
  content->comm = comm;
  v->content = content;
  v->ops = ops;
  return v;
}

/* Gives v its own uninitialized local block when it is not empty; on
 * failure destroys v and returns none. Local. */
N_Vector nvpAttachOwnData(N_Vector v) {
  if (v == nullptr) return nullptr;
  long int n = NV_LOCLENGTH_P(v);
  if (n <= 0) return v;
  realtype *data = nullptr;
  if (static_cast<unsigned long>(n) <= PTRDIFF_MAX / sizeof(realtype))
    data = static_cast<realtype *>(std::malloc(sizeof(realtype) * static_cast<size_t>(n)));
  if (data == nullptr) {
    N_VDestroy_Parallel(v);
    return nullptr;
  }
  NV_DATA_P(v) = data;
  NV_OWN_DATA_P(v) = 1;
  return v;
}

/* Collective: v when every process of comm obtained its vector, otherwise
 * none everywhere. An allocation that failed on one process alone would
 * leave the others holding a vector whose collectives nobody answers. */
N_Vector nvpAgreed(MPI_Comm comm, N_Vector v) {
  int ok = v != nullptr ? 1 : 0;
  int all_ok = 0;
  MPI_Allreduce(&ok, &all_ok, 1, MPI_INT, MPI_MIN, comm);
  if (all_ok) return v;
  N_VDestroy_Parallel(v);
  return nullptr;
}

/* ---- shape checks --------------------------------------------------- */

bool nvpSameComm(MPI_Comm a, MPI_Comm b) {
  if (a == b) return true;
  int result = MPI_UNEQUAL;
  MPI_Comm_compare(a, b, &result);
  return result == MPI_IDENT || result == MPI_CONGRUENT;
}

/* Aborts the run when v does not share first's communicator and local
 * length. The operation has no way to return the error, and going on
 * would read past a block or skip a collective the other processes are
 * waiting in. */
void nvpMatch(const char *fn, N_Vector first, N_Vector v) {
  bool same_comm = nvpSameComm(NV_COMM_P(first), NV_COMM_P(v));
  if (same_comm && NV_LOCLENGTH_P(v) == NV_LOCLENGTH_P(first)) return;
  nvpPlace at = nvpPlaceIn(NV_COMM_P(first));
  if (!same_comm) {
    nvpReport(fn, "mismatched vectors: different communicators (process %d of %d)", at.rank,
              at.size);
  } else {
    nvpReport(fn, "mismatched vectors: local lengths %ld and %ld (process %d of %d)",
              NV_LOCLENGTH_P(first), NV_LOCLENGTH_P(v), at.rank, at.size);
  }
  MPI_Abort(NV_COMM_P(first), 1);
}

/* ---- local views ---------------------------------------------------- */

/* A serial vector over one process's block. Only the serial operations
 * called directly read it, so it needs no table. */
struct nvpLocal {
  _N_VectorContent_Serial content;
  _generic_N_Vector vec;
};

/* Makes `view` a serial view of v's block and returns it. */
N_Vector nvpViewOf(nvpLocal &view, N_Vector v) {
  view.content.length = NV_LOCLENGTH_P(v);
  view.content.own_data = 0;
  view.content.data = NV_DATA_P(v);
  view.vec.content = &view.content;
  view.vec.ops = nullptr;
  return &view.vec;
}

/* Serial views of the vectors of one operation. The same parallel handle
 * gives the same view, so the serial operations see the same aliasing
 * (their in-place cases test handles). */
class nvpViews {
public:
  nvpViews() = default;
  nvpViews(const nvpViews &) = delete;
  nvpViews &operator=(const nvpViews &) = delete;

  N_Vector of(N_Vector v)
  {
    for (int k = 0; k < count_; ++k)
      if (handles_[k] == v) return &views_[k].vec;
    handles_[count_] = v;
    return nvpViewOf(views_[count_++], v);
  }

private:
  /* No operation takes more than three vectors. */
  N_Vector handles_[3] = {};
  nvpLocal views_[3] = {};
  int count_ = 0;
};

/* Arguments of a serial operation: a vector becomes its local view,
 * anything else passes unchanged. */
template <class T> T nvpLocalArg(nvpViews &, T value) { return value; }
N_Vector nvpLocalArg(nvpViews &views, N_Vector v) { return views.of(v); }

template <class T> N_Vector nvpVectorArg(T) { return nullptr; }
N_Vector nvpVectorArg(N_Vector v) { return v; }

/* The serial operation `serial` on this process's blocks of the
 * arguments of the parallel operation `fn`, whose vectors must match. */
template <class R, class... P, class... A> R nvpOnBlocks(const char *fn, R (*serial)(P...), A... args) {
  N_Vector vectors[] = {nvpVectorArg(args)...};
  N_Vector first = nullptr;
  for (N_Vector v : vectors) {
    if (v == nullptr) continue;
    if (first == nullptr) first = v;
    nvpMatch(fn, first, v);
  }
  nvpViews views;
  return serial(nvpLocalArg(views, args)...);
}

/* Serial views of the columns of a history and of the vector added to
 * them, each checked against the first column. The integrator's histories
 * have at most 13 columns; more are refused before any view is made. */
class nvpColumnViews {
public:
  static constexpr int kMaxColumns = 16;

  bool make(const char *fn, int q, N_Vector *zn, N_Vector x)
  {
    if (q + 1 > kMaxColumns) return false;
    for (int j = 0; j <= q; ++j) {
      nvpMatch(fn, zn[0], zn[j]);
      columns_[j] = nvpViewOf(views_[j], zn[j]);
    }
    if (x != nullptr) {
      nvpMatch(fn, zn[0], x);
      x_ = nvpViewOf(views_[kMaxColumns], x);
    }
    return true;
  }

  N_Vector *columns() { return columns_; }
  N_Vector x() { return x_; }

private:
  nvpLocal views_[kMaxColumns + 1] = {};
  N_Vector columns_[kMaxColumns] = {};
  N_Vector x_ = nullptr;
};

/* ---- collectives ---------------------------------------------------- */

realtype nvpAllreduce(realtype local, MPI_Op op, MPI_Comm comm) {
  realtype global = 0.0;
  MPI_Allreduce(&local, &global, 1, MPI_DOUBLE, op, comm);
  return global;
}

booleantype nvpAll(booleantype local, MPI_Comm comm) {
  int global = 0;
  MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MIN, comm);
  return global;
}

/* Sum over the communicator of (x_i w_i)^2, over the components with
 * id_i > 0 when id is given. */
realtype nvpWeightedSquares(N_Vector x, N_Vector w, N_Vector id) {
  long int n = NV_LOCLENGTH_P(x);
  const realtype *xd = NV_DATA_P(x);
  const realtype *wd = NV_DATA_P(w);
  const realtype *idd = id != nullptr ? NV_DATA_P(id) : nullptr;
  realtype sum = 0.0;
  for (long int i = 0; i < n; ++i) {
    if (idd != nullptr && !(idd[i] > 0.0)) continue;
    realtype prod = xd[i] * wd[i];
    sum += prod * prod;
  }
  return nvpAllreduce(sum, MPI_SUM, NV_COMM_P(x));
}

/* Root mean square over the global length; 0 for an empty vector, as for
 * the serial vector. */
realtype nvpRootMean(realtype sum, long int n) {
  if (n <= 0) return 0.0;
  return RSqrt(sum / static_cast<realtype>(n));
}

bool nvpHasZero(N_Vector x) {
  const realtype *xd = NV_DATA_P(x);
  return std::find(xd, xd + NV_LOCLENGTH_P(x), 0.0) != xd + NV_LOCLENGTH_P(x);
}

bool nvpAllZero(N_Vector x) {
  const realtype *xd = NV_DATA_P(x);
  return std::all_of(xd, xd + NV_LOCLENGTH_P(x), [](realtype v) { return v == 0.0; });
}

} // namespace

extern "C" {

/* ---- constructors and destructors ----------------------------------- */

N_Vector N_VNewEmpty_Parallel(MPI_Comm comm, long int local_length, long int global_length) {
  if (!nvpLengthsValid("N_VNewEmpty_Parallel", comm, local_length, global_length)) return nullptr;
  return nvpAgreed(comm, nvpNewEmpty(comm, local_length, global_length, &kParallelOps));
}

N_Vector N_VNew_Parallel(MPI_Comm comm, long int local_length, long int global_length) {
  if (!nvpLengthsValid("N_VNew_Parallel", comm, local_length, global_length)) return nullptr;
  N_Vector v = nvpNewEmpty(comm, local_length, global_length, &kParallelOps);
  return nvpAgreed(comm, nvpAttachOwnData(v));
}

N_Vector N_VMake_Parallel(MPI_Comm comm, long int local_length, long int global_length,
                          realtype *v_data) {
  if (!nvpLengthsValid("N_VMake_Parallel", comm, local_length, global_length)) return nullptr;
  N_Vector v = nvpAgreed(comm, nvpNewEmpty(comm, local_length, global_length, &kParallelOps));
  if (v != nullptr && local_length > 0) NV_DATA_P(v) = v_data; /* the caller keeps ownership */
  return v;
}

N_Vector N_VCloneEmpty_Parallel(N_Vector w) {
  if (w == nullptr) return nullptr;
  MPI_Comm comm = NV_COMM_P(w);
  return nvpAgreed(comm, nvpNewEmpty(comm, NV_LOCLENGTH_P(w), NV_GLOBLENGTH_P(w), w->ops));
}

N_Vector N_VClone_Parallel(N_Vector w) {
  if (w == nullptr) return nullptr;
  MPI_Comm comm = NV_COMM_P(w);
  N_Vector v = nvpNewEmpty(comm, NV_LOCLENGTH_P(w), NV_GLOBLENGTH_P(w), w->ops);
  return nvpAgreed(comm, nvpAttachOwnData(v));
}

void N_VDestroy_Parallel(N_Vector v) {
  if (v == nullptr) return;
  if (NV_OWN_DATA_P(v) == 1) std::free(NV_DATA_P(v));
  std::free(v->content);
  std::free(v->ops);
  std::free(v);
}

/* The generic array functions clone through the table, which holds the
 * parallel clones; each clone is agreed on by all processes, so a failure
 * happens at the same element everywhere. */
N_Vector *N_VCloneVectorArray_Parallel(int count, N_Vector w) {
  return N_VCloneVectorArray(count, w);
}

N_Vector *N_VCloneVectorArrayEmpty_Parallel(int count, N_Vector w) {
  return N_VCloneEmptyVectorArray(count, w);
}

void N_VDestroyVectorArray_Parallel(N_Vector *vs, int count) { N_VDestroyVectorArray(vs, count); }

/* Writes this process's block only; the caller orders the processes. */
void N_VPrint_Parallel(N_Vector x) { nvpOnBlocks(__func__, N_VPrint_Serial, x); }

/* ---- accessors ------------------------------------------------------ */

/* Reals: the global length; integers: the two lengths on every process. */
void N_VSpace_Parallel(N_Vector v, long int *lrw, long int *liw) {
  int size = 1;
  MPI_Comm_size(NV_COMM_P(v), &size);
  *lrw = NV_GLOBLENGTH_P(v);
  *liw = 2L * size;
}

realtype *N_VGetArrayPointer_Parallel(N_Vector v) { return NV_DATA_P(v); }

void N_VSetArrayPointer_Parallel(realtype *v_data, N_Vector v) {
  if (NV_LOCLENGTH_P(v) > 0) NV_DATA_P(v) = v_data;
}

/* ---- element-wise operations ---------------------------------------- */

void N_VLinearSum_Parallel(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z) {
  nvpOnBlocks(__func__, N_VLinearSum_Serial, a, x, b, y, z);
}

/* The column operations of a history are local: the serial kernels on
 * this process's blocks. */
booleantype N_VPascalSum_Parallel(int q, booleantype inverse, N_Vector *zn) {
  nvpColumnViews views;
  return views.make(__func__, q, zn, nullptr) && N_VPascalSum_Serial(q, inverse, views.columns());
}

booleantype N_VScaleAddColumns_Parallel(int q, const realtype *l, N_Vector x, N_Vector *zn) {
  nvpColumnViews views;
  return views.make(__func__, q, zn, x) && N_VScaleAddColumns_Serial(q, l, views.x(), views.columns());
}

void N_VConst_Parallel(realtype c, N_Vector z) { nvpOnBlocks(__func__, N_VConst_Serial, c, z); }

void N_VProd_Parallel(N_Vector x, N_Vector y, N_Vector z) {
  nvpOnBlocks(__func__, N_VProd_Serial, x, y, z);
}

void N_VDiv_Parallel(N_Vector x, N_Vector y, N_Vector z) {
  nvpOnBlocks(__func__, N_VDiv_Serial, x, y, z);
}

void N_VScale_Parallel(realtype c, N_Vector x, N_Vector z) {
  nvpOnBlocks(__func__, N_VScale_Serial, c, x, z);
}

void N_VAbs_Parallel(N_Vector x, N_Vector z) { nvpOnBlocks(__func__, N_VAbs_Serial, x, z); }

void N_VInv_Parallel(N_Vector x, N_Vector z) { nvpOnBlocks(__func__, N_VInv_Serial, x, z); }

void N_VAddConst_Parallel(N_Vector x, realtype b, N_Vector z) {
  nvpOnBlocks(__func__, N_VAddConst_Serial, x, b, z);
}

void N_VCompare_Parallel(realtype c, N_Vector x, N_Vector z) {
  nvpOnBlocks(__func__, N_VCompare_Serial, c, x, z);
}

/* ---- reductions ----------------------------------------------------- */

realtype N_VDotProd_Parallel(N_Vector x, N_Vector y) {
  return nvpAllreduce(nvpOnBlocks(__func__, N_VDotProd_Serial, x, y), MPI_SUM, NV_COMM_P(x));
}

realtype N_VMaxNorm_Parallel(N_Vector x) {
  return nvpAllreduce(nvpOnBlocks(__func__, N_VMaxNorm_Serial, x), MPI_MAX, NV_COMM_P(x));
}

realtype N_VWrmsNorm_Parallel(N_Vector x, N_Vector w) {
  nvpMatch(__func__, x, w);
  return nvpRootMean(nvpWeightedSquares(x, w, nullptr), NV_GLOBLENGTH_P(x));
}

realtype N_VWrmsNormMask_Parallel(N_Vector x, N_Vector w, N_Vector id) {
  nvpMatch(__func__, x, w);
  nvpMatch(__func__, x, id);
  /* Divided by the global length: masked-out components count as zero. */
  return nvpRootMean(nvpWeightedSquares(x, w, id), NV_GLOBLENGTH_P(x));
}

realtype N_VMin_Parallel(N_Vector x) {
  /* An empty block must not cap the minimum: it offers +inf, and only an
   * empty global vector gives the serial vector's largest finite double. */
  realtype local = NV_LOCLENGTH_P(x) > 0 ? nvpOnBlocks(__func__, N_VMin_Serial, x) : kInf;
  realtype global = nvpAllreduce(local, MPI_MIN, NV_COMM_P(x));
  return NV_GLOBLENGTH_P(x) > 0 ? global : BIG_REAL;
}

realtype N_VWL2Norm_Parallel(N_Vector x, N_Vector w) {
  nvpMatch(__func__, x, w);
  return RSqrt(nvpWeightedSquares(x, w, nullptr));
}

realtype N_VL1Norm_Parallel(N_Vector x) {
  return nvpAllreduce(nvpOnBlocks(__func__, N_VL1Norm_Serial, x), MPI_SUM, NV_COMM_P(x));
}

booleantype N_VInvTest_Parallel(N_Vector x, N_Vector z) {
  nvpMatch(__func__, x, z);
  MPI_Comm comm = NV_COMM_P(x);
  /* 1. Did a process before this one meet a zero? Then, as in one global
   *    pass, this block of z is left unchanged. */
  int has_zero = nvpHasZero(x) ? 1 : 0;
  int zero_before = 0;
  MPI_Exscan(&has_zero, &zero_before, 1, MPI_INT, MPI_MAX, comm);
  if (nvpPlaceIn(comm).rank == 0) zero_before = 0; /* undefined there */
  /* 2. Otherwise the serial pass over the block, stopping at its zero. */
  if (!zero_before) nvpOnBlocks(__func__, N_VInvTest_Serial, x, z);
  /* 3. True when no process met a zero. */
  return nvpAll(has_zero ? 0 : 1, comm);
}

booleantype N_VConstrMask_Parallel(N_Vector c, N_Vector x, N_Vector m) {
  return nvpAll(nvpOnBlocks(__func__, N_VConstrMask_Serial, c, x, m), NV_COMM_P(x));
}

realtype N_VMinQuotient_Parallel(N_Vector num, N_Vector denom) {
  nvpMatch(__func__, num, denom);
  /* A block without a nonzero denominator offers +inf and a "none" mark,
   * so that neither caps the minimum; the largest finite double is the
   * answer only when no process has a quotient. */
  bool none = nvpAllZero(denom);
  realtype mine[2] = {none ? kInf : nvpOnBlocks(__func__, N_VMinQuotient_Serial, num, denom),
                      none ? 1.0 : 0.0};
  realtype least[2];
  MPI_Allreduce(mine, least, 2, MPI_DOUBLE, MPI_MIN, NV_COMM_P(num));
  return least[1] == 1.0 ? BIG_REAL : least[0];
}

} /* extern "C" */
