/*
 * The parallel vector against the serial vector on the same global data:
 * every operation, with the special cases and aliasings the serial vector
 * distinguishes, under uneven layouts (empty blocks included) of the
 * current number of processes. The data are multiples of powers of two,
 * so every sum is exact and the results must agree bit for bit whatever
 * the order of the reduction. Then construction: lengths, ownership, the
 * refusals of inconsistent lengths and of a null communicator, and an
 * allocation that fails on one process only.
 */
#include "support/mpi_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

using namespace mpitest;

namespace {

// Every row of kLayouts adds up to this length, so a change here means redoing the table. It also
// has to stay above 10 for X to contain its second zero.
const long kN = 11;
const double kInf = std::numeric_limits<double>::infinity();

/* Layouts of the kN components; each process count uses its own rows. */
const std::vector<std::vector<long>> kLayouts = {
    {11},
    {6, 5}, {11, 0}, {0, 11}, {1, 10},
    {4, 0, 7}, {1, 5, 5}, {0, 0, 11}, {3, 7, 1},
    {3, 3, 3, 2}, {0, 5, 0, 6}, {2, 1, 7, 1}, {1, 1, 1, 8},
};

/* The global vectors of the cases. */
enum Slot { X, Y, W, ID, C, D, ZERO, INF, Z, kSlots };

// The factors 0.75, 0.5 and 0.25 are exact in binary, so products and sums of these small values
// carry no rounding. The signs are chosen too: Y alternates in sign and is never zero, which lets
// it be inverted, and W is strictly positive, which lets it serve as divisor and weight.
double Component(Slot s, long g) {
  switch (s) {
  case X: return 0.75 * static_cast<double>(g % 7 - 3); /* zeros at 3 and 10 */
  case Y: return (g % 2 == 0 ? 0.5 : -0.5) * static_cast<double>(g % 5 + 1);
  case W: return 0.25 * static_cast<double>(g % 3 + 1);
  case ID: return static_cast<double>(g % 4 - 1);
  case C: return static_cast<double>(2 - g % 5); /* codes 2, 1, 0, -1, -2 */
  // Zero at g = 0, 3, 6, 9. Elsewhere 0.5 k - 0.75 cannot vanish for an integer k and takes both
  // signs, for example -0.25 at g = 1 and 0.75 at g = 7, so the quotient cases meet zero, negative
  // and positive denominators.
  case D: return g % 3 == 0 ? 0.0 : 0.5 * static_cast<double>(g % 4) - 0.75;
  case ZERO: return 0.0;
  case INF: return kInf;
  default: return 9.0; /* the output starts as a value no operation gives */
  }
}

// Each process computes the whole global vector itself, so the reference data need no
// communication and a block is simply cut out of it.
std::vector<double> GlobalValues(Slot s) {
  std::vector<double> values(kN);
  for (long g = 0; g < kN; ++g) values[g] = Component(s, g);
  return values;
}

/* One vector per slot, serial over the whole data or parallel over a block. */
struct VecSet {
  // The set owns its vectors and releases them when it goes out of scope; operator[] only lends
  // the raw handle. Its const covers the set, not the data, which is how a case can write through
  // a const VecSet.
  VecPtr v[kSlots];
  N_Vector operator[](Slot s) const { return v[s].get(); }
};

VecSet SerialSet() {
  VecSet set;
  for (int s = 0; s < kSlots; ++s) set.v[s] = hxtest::MakeVec(GlobalValues(Slot(s)));
  return set;
}

// Every process must call this with the same layout; the loop then builds the slots in the same
// order everywhere.
VecSet ParallelSet(const std::vector<long> &layout) {
  VecSet set;
  for (int s = 0; s < kSlots; ++s) set.v[s] = ParallelOf(GlobalValues(Slot(s)), layout);
  return set;
}

/* A case applies one operation through the generic dispatch and returns
 * its value (0 for operations without one). */
struct OpCase {
  const char *name;
  // A plain function pointer, so a case cannot capture anything and depends on the set alone. The
  // same function runs on the serial and on the parallel set.
  double (*apply)(const VecSet &v);
};

// The coefficients 1, -1, equal, opposite and unrelated each get a case, as do outputs that alias
// an input. Values that need a reduction stay exact: x . y is 4.875 over the whole vector, and
// under the layout {6, 5} the blocks give 0.375 and 4.5, which add up to the same number. A new
// case that sums rounded terms, such as thirds, would break the bitwise comparison.
const OpCase kOpCases[] = {
    {"linearsum y += 2x in place", [](const VecSet &v) { N_VLinearSum(2, v[X], 1, v[Y], v[Y]); return 0.0; }},
    {"linearsum x += 3y in place", [](const VecSet &v) { N_VLinearSum(1, v[X], 3, v[Y], v[X]); return 0.0; }},
    {"linearsum x + y", [](const VecSet &v) { N_VLinearSum(1, v[X], 1, v[Y], v[Z]); return 0.0; }},
    {"linearsum x - y", [](const VecSet &v) { N_VLinearSum(1, v[X], -1, v[Y], v[Z]); return 0.0; }},
    {"linearsum y - x", [](const VecSet &v) { N_VLinearSum(-1, v[X], 1, v[Y], v[Z]); return 0.0; }},
    {"linearsum x + 3y", [](const VecSet &v) { N_VLinearSum(1, v[X], 3, v[Y], v[Z]); return 0.0; }},
    {"linearsum 3x + y", [](const VecSet &v) { N_VLinearSum(3, v[X], 1, v[Y], v[Z]); return 0.0; }},
    {"linearsum 3y - x", [](const VecSet &v) { N_VLinearSum(-1, v[X], 3, v[Y], v[Z]); return 0.0; }},
    {"linearsum -y - x", [](const VecSet &v) { N_VLinearSum(-1, v[X], -1, v[Y], v[Z]); return 0.0; }},
    {"linearsum 3x - y", [](const VecSet &v) { N_VLinearSum(3, v[X], -1, v[Y], v[Z]); return 0.0; }},
    {"linearsum 3(x + y)", [](const VecSet &v) { N_VLinearSum(3, v[X], 3, v[Y], v[Z]); return 0.0; }},
    {"linearsum 3(x - y)", [](const VecSet &v) { N_VLinearSum(3, v[X], -3, v[Y], v[Z]); return 0.0; }},
    {"linearsum 3x + 5y", [](const VecSet &v) { N_VLinearSum(3, v[X], 5, v[Y], v[Z]); return 0.0; }},
    {"linearsum 2x + 2x into x", [](const VecSet &v) { N_VLinearSum(2, v[X], 2, v[X], v[X]); return 0.0; }},
    {"const", [](const VecSet &v) { N_VConst(1.5, v[Z]); return 0.0; }},
    {"prod", [](const VecSet &v) { N_VProd(v[X], v[Y], v[Z]); return 0.0; }},
    {"prod into x", [](const VecSet &v) { N_VProd(v[X], v[Y], v[X]); return 0.0; }},
    {"div", [](const VecSet &v) { N_VDiv(v[X], v[W], v[Z]); return 0.0; }},
    {"scale by 1 in place", [](const VecSet &v) { N_VScale(1, v[X], v[X]); return 0.0; }},
    {"scale copy", [](const VecSet &v) { N_VScale(1, v[X], v[Z]); return 0.0; }},
    {"scale negate", [](const VecSet &v) { N_VScale(-1, v[X], v[Z]); return 0.0; }},
    {"scale by 3", [](const VecSet &v) { N_VScale(3, v[X], v[Z]); return 0.0; }},
    {"scale by 3 in place", [](const VecSet &v) { N_VScale(3, v[X], v[X]); return 0.0; }},
    {"abs", [](const VecSet &v) { N_VAbs(v[X], v[Z]); return 0.0; }},
    {"inv", [](const VecSet &v) { N_VInv(v[Y], v[Z]); return 0.0; }},
    {"addconst", [](const VecSet &v) { N_VAddConst(v[X], 0.5, v[Z]); return 0.0; }},
    {"compare", [](const VecSet &v) { N_VCompare(1.5, v[X], v[Z]); return 0.0; }},
    {"dotprod", [](const VecSet &v) { return N_VDotProd(v[X], v[Y]); }},
    {"dotprod with itself", [](const VecSet &v) { return N_VDotProd(v[X], v[X]); }},
    {"maxnorm", [](const VecSet &v) { return N_VMaxNorm(v[Y]); }},
    {"wrmsnorm", [](const VecSet &v) { return N_VWrmsNorm(v[X], v[W]); }},
    {"wrmsnormmask", [](const VecSet &v) { return N_VWrmsNormMask(v[X], v[W], v[ID]); }},
    {"min", [](const VecSet &v) { return N_VMin(v[Y]); }},
    {"min of +inf", [](const VecSet &v) { return N_VMin(v[INF]); }},
    {"wl2norm", [](const VecSet &v) { return N_VWL2Norm(v[Y], v[W]); }},
    {"l1norm", [](const VecSet &v) { return N_VL1Norm(v[X]); }},
    {"invtest with zeros", [](const VecSet &v) { return double(N_VInvTest(v[X], v[Z])); }},
    {"invtest without zeros", [](const VecSet &v) { return double(N_VInvTest(v[Y], v[Z])); }},
    {"constrmask violated", [](const VecSet &v) { return double(N_VConstrMask(v[C], v[X], v[Z])); }},
    {"constrmask held", [](const VecSet &v) { return double(N_VConstrMask(v[ID], v[W], v[Z])); }},
    {"minquotient", [](const VecSet &v) { return N_VMinQuotient(v[X], v[D]); }},
    {"minquotient of +inf", [](const VecSet &v) { return N_VMinQuotient(v[INF], v[W]); }},
    {"minquotient without denominators", [](const VecSet &v) { return N_VMinQuotient(v[X], v[ZERO]); }},
    {"pascal sum of x, y, w, d", [](const VecSet &v) {
       // Order 3 goes with four columns, zn[0] to zn[3]. There is no output argument: the result
       // is left in X, Y, W and D themselves, where the test's comparison of all slots picks it
       // up.
       N_Vector zn[] = {v[X], v[Y], v[W], v[D]};
       return double(N_VPascalSum(3, 0, zn));
     }},
    {"inverse pascal sum of x, y, w, d", [](const VecSet &v) {
       N_Vector zn[] = {v[X], v[Y], v[W], v[D]};
       return double(N_VPascalSum(3, 1, zn));
     }},
    {"scale-add c to x, y, w", [](const VecSet &v) {
       // Column j receives l[j] times C in place. At g = 0, where C is 2, X goes from -2.25 to
       // -0.25 and W from 0.25 to 1.75. The three factors are exact in binary, like the data.
       N_Vector zn[] = {v[X], v[Y], v[W]};
       const realtype l[] = {1.0, -1.0, 0.75};
       return double(N_VScaleAddColumns(2, l, v[C], zn));
     }},
};

// Picks the rows with one entry per process: one row for a single process, four rows each for two,
// three or four processes, and nothing for more. All processes get the same rows in the same
// order, which the collective calls made for each row rely on.
std::vector<std::vector<long>> LayoutsOfThisSize() {
  std::vector<std::vector<long>> rows;
  for (const auto &layout : kLayouts)
    if (static_cast<int>(layout.size()) == WorldSize()) rows.push_back(layout);
  return rows;
}

// For example, {4, 0, 7} becomes "layout 4 0 7" in the failure trace.
std::string LayoutName(const std::vector<long> &layout) {
  std::string name = "layout";
  for (long n : layout) name += " " + std::to_string(n);
  return name;
}

/* ---- operations against the serial vector ---------------------------- */

TEST(ParallelOps, EveryOperationMatchesTheSerialVector) {
  // Without a row for this process count the loop below would run no case and the test would pass
  // having compared nothing.
  ASSERT_FALSE(LayoutsOfThisSize().empty());
  for (const auto &layout : LayoutsOfThisSize()) {
    SCOPED_TRACE(LayoutName(layout));
    for (const OpCase &c : kOpCases) {
      SCOPED_TRACE(c.name);
      // Both sets are rebuilt for every case because the in-place cases overwrite their inputs,
      // and a later case would otherwise start from altered data.
      VecSet ser = SerialSet();
      VecSet par = ParallelSet(layout);
      // The serial result is computed on each process independently. The parallel call may reduce
      // over all processes, so all of them must walk through the cases in step.
      double expected = c.apply(ser);
      double got = c.apply(par);
      // Exact equality, with no tolerance. A non-fatal check is needed here: leaving the test on
      // one process alone would keep the others waiting in the next reduction.
      EXPECT_EQ(got, expected);
      /* Outputs and in-place inputs alike: every block equals its slice. */
      for (int s = 0; s < kSlots; ++s) {
        const realtype *d = NV_DATA_S(ser[Slot(s)]);
        std::vector<double> whole(d, d + kN);
        // Slots that the operation should only read are compared as well, so a stray write into an
        // input is noticed. For an empty block both sides are empty vectors.
        EXPECT_EQ(LocalValues(par[Slot(s)]), BlockOf(whole, layout)) << "vector " << s;
      }
    }
  }
}

// With no components anywhere, a minimum has to return its starting value BIG_REAL, the root mean
// square has to be 0 instead of the NaN of 0/0, and the inversion test succeeds since no zero was
// met.
TEST(ParallelOps, EmptyGlobalVectorHasTheSerialEmptyValues) {
  std::vector<long> layout(WorldSize(), 0);
  VecPtr x = ParallelOf({}, layout);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(N_VMin(x.get()), BIG_REAL);
  EXPECT_EQ(N_VWrmsNorm(x.get(), x.get()), 0.0);
  EXPECT_EQ(N_VMaxNorm(x.get()), 0.0);
  EXPECT_EQ(N_VInvTest(x.get(), x.get()), 1);
  EXPECT_EQ(N_VMinQuotient(x.get(), x.get()), BIG_REAL);
}

TEST(ParallelOps, CongruentCommunicatorsWorkTogether) {
  /* A duplicate of the communicator holds the same processes in the same
   * order: vectors on the two may meet in one operation. */
  MPI_Comm dup = MPI_COMM_NULL;
  MPI_Comm_dup(MPI_COMM_WORLD, &dup);
  int size = WorldSize();
  {
    // The inner scope destroys both vectors before the duplicate communicator is freed, as y was
    // built on it.
    VecPtr x(N_VNew_Parallel(MPI_COMM_WORLD, 2, 2L * size));
    VecPtr y(N_VNew_Parallel(dup, 2, 2L * size));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    N_VConst(1.5, x.get());
    N_VConst(2.0, y.get());
    // Each of the 2 * size components contributes 1.5 * 2.0 = 3, so four processes must get 24.
    EXPECT_EQ(N_VDotProd(x.get(), y.get()), 6.0 * size);
  }
  MPI_Comm_free(&dup);
}

/* ---- construction ---------------------------------------------------- */

TEST(ParallelConstruct, NewHasItsLengthsDataAndTable) {
  int size = WorldSize();
  // Process r holds r + 1 components, which makes the total size (size + 1) / 2: three processes
  // hold 1, 2 and 3 of 6. With several processes no local length equals the global one, so mixing
  // them up shows.
  long local = WorldRank() + 1;
  long global = static_cast<long>(size) * (size + 1) / 2;
  VecPtr v(N_VNew_Parallel(MPI_COMM_WORLD, local, global));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(NV_LOCLENGTH_P(v.get()), local);
  EXPECT_EQ(NV_GLOBLENGTH_P(v.get()), global);
  EXPECT_EQ(NV_OWN_DATA_P(v.get()), 1);
  EXPECT_NE(NV_DATA_P(v.get()), nullptr);
  EXPECT_EQ(NV_COMM_P(v.get()), MPI_COMM_WORLD);
  const _generic_N_Vector_Ops &t = *v->ops;
  /* The slots most easily swapped: neighbours with equal signatures. */
  EXPECT_EQ(t.nvclone, N_VClone_Parallel);
  EXPECT_EQ(t.nvcloneempty, N_VCloneEmpty_Parallel);
  EXPECT_EQ(t.nvprod, N_VProd_Parallel);
  EXPECT_EQ(t.nvdiv, N_VDiv_Parallel);
  EXPECT_EQ(t.nvabs, N_VAbs_Parallel);
  EXPECT_EQ(t.nvinv, N_VInv_Parallel);
  EXPECT_EQ(t.nvmaxnorm, N_VMaxNorm_Parallel);
  EXPECT_EQ(t.nvmin, N_VMin_Parallel);
  EXPECT_EQ(t.nvl1norm, N_VL1Norm_Parallel);
  EXPECT_EQ(t.nvwrmsnorm, N_VWrmsNorm_Parallel);
  EXPECT_EQ(t.nvwl2norm, N_VWL2Norm_Parallel);
  EXPECT_EQ(t.nvinvtest, N_VInvTest_Parallel);
  EXPECT_EQ(t.nvminquotient, N_VMinQuotient_Parallel);
  EXPECT_EQ(t.nvpascalsum, N_VPascalSum_Parallel);
  EXPECT_EQ(t.nvscaleaddcolumns, N_VScaleAddColumns_Parallel);

  long lrw = 0, liw = 0;
  // The space is counted over all processes, not for the local block: one real word per global
  // component and two integer words per process.
  N_VSpace(v.get(), &lrw, &liw);
  EXPECT_EQ(lrw, global);
  EXPECT_EQ(liw, 2L * size);

  VecPtr c(N_VClone(v.get()));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(NV_LOCLENGTH_P(c.get()), local);
  EXPECT_EQ(NV_GLOBLENGTH_P(c.get()), global);
  EXPECT_EQ(NV_OWN_DATA_P(c.get()), 1);
  EXPECT_NE(NV_DATA_P(c.get()), NV_DATA_P(v.get()));
  // A clone has an operations table of its own, not a pointer to that of its source.
  EXPECT_NE(c->ops, v->ops);

  // An empty clone keeps the lengths but has neither data nor ownership.
  VecPtr e(N_VCloneEmpty(v.get()));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(NV_DATA_P(e.get()), nullptr);
  EXPECT_EQ(NV_OWN_DATA_P(e.get()), 0);
  EXPECT_EQ(NV_GLOBLENGTH_P(e.get()), global);
}

TEST(ParallelConstruct, MadeVectorLeavesTheDataToTheCaller) {
  std::vector<double> block(3, 2.0);
  {
    // The vector lives in an inner scope so that it is destroyed while block still exists; the
    // check after the scope then reads memory the destroy must have left alone.
    VecPtr v(N_VMake_Parallel(MPI_COMM_WORLD, 3, 3L * WorldSize(), block.data()));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(NV_OWN_DATA_P(v.get()), 0);
    EXPECT_EQ(N_VGetArrayPointer(v.get()), block.data());
    // Scaling in place writes through to the caller's array: 2.0 becomes 6.0.
    N_VScale(3.0, v.get(), v.get());
  }
  /* Still ours after the destroy (the sanitizer build sees a free). */
  EXPECT_EQ(block, std::vector<double>(3, 6.0));
}

TEST(ParallelConstruct, PrintWritesThisProcesssBlockInTheSerialFormat) {
  std::vector<long> layout(WorldSize(), 2);
  layout.back() = 0; /* an empty block prints only the closing newline */
  std::vector<double> values = GlobalValues(Y);
  // Cut or extended to the sum of the layout: two values for every process except the last, so 6
  // for four processes and none for one.
  values.resize(2 * (WorldSize() - 1));
  VecPtr x = ParallelOf(values, layout);
  ASSERT_NE(x, nullptr);
  VecPtr block = hxtest::MakeVec(BlockOf(values, layout));
  // The expected text comes from printing the same block as a serial vector. The two captures
  // follow one another because GoogleTest allows only one capture of a stream at a time.
  testing::internal::CaptureStdout();
  N_VPrint_Serial(block.get());
  std::string expected = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  N_VPrint_Parallel(x.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(ParallelConstruct, VectorArraysCloneAndDestroy) {
  VecPtr w(N_VNew_Parallel(MPI_COMM_WORLD, 2, 2L * WorldSize()));
  ASSERT_NE(w, nullptr);
  N_Vector *vs = N_VCloneVectorArray_Parallel(3, w.get());
  ASSERT_NE(vs, nullptr);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(NV_GLOBLENGTH_P(vs[j]), 2L * WorldSize());
  N_VDestroyVectorArray_Parallel(vs, 3);
  // A count of zero gives a null pointer, so there is no array to destroy.
  EXPECT_EQ(N_VCloneVectorArrayEmpty_Parallel(0, w.get()), nullptr);
}

/* Lengths per process that a constructor must refuse, and what each
 * process must say about them. */
struct BadLengths {
  const char *name;
  // Arguments and expected text are functions of rank and size because the processes may pass
  // different values and must report different things.
  long (*local)(int rank, int size);
  long (*global)(int rank, int size);
  std::string (*message)(int rank, int size);
};

const BadLengths kBadLengths[] = {
    {"negative local length on the last process",
     [](int r, int s) { return r == s - 1 ? -1L : 3L; },
     [](int, int s) { return 3L * (s - 1); },
     [](int r, int s) {
       // With three processes the lengths are 3, 3 and -1 against a global 6. The last process
       // names its own value, while the others, whose arguments look fine, must still refuse and
       // report the fault elsewhere.
       return r == s - 1 ? std::string("local length -1 is negative")
                         : std::string("a local length is negative on another process");
     }},
    {"local lengths short of the global length",
     [](int, int) { return 3L; },
     [](int, int s) { return 3L * s + 1; },
     [](int, int s) {
       // Four processes hold 12 in total but announce 13; all of them report the same two numbers.
       return "the local lengths add up to " + std::to_string(3L * s) +
              ", not to the global length " + std::to_string(3L * s + 1);
     }},
    {"processes naming different global lengths",
     [](int, int) { return 2L; },
     [](int r, int s) { return r == 0 ? 2L * s + 1 : 2L * s; },
     [](int, int s) {
       // With three processes, process 0 says 7 and the others 6, and the message gives the
       // smaller value first. A single process cannot disagree with itself, so there the same
       // input shows up as a wrong sum, 2 against 3.
       return s == 1 ? std::string("add up to 2, not to the global length 3")
                     : "disagree on the global length (from " + std::to_string(2L * s) +
                           " to " + std::to_string(2L * s + 1) + ")";
     }},
};

struct Constructor {
  const char *name;
  N_Vector (*make)(MPI_Comm comm, long local, long global);
};

// Storage to pass to N_VMake_Parallel, so that a null data pointer cannot be the reason for a
// refusal. Four entries cover the largest local length used with it, which is 3.
double gSpare[4];

const Constructor kConstructors[] = {
    {"N_VNew_Parallel", N_VNew_Parallel},
    {"N_VNewEmpty_Parallel", N_VNewEmpty_Parallel},
    {"N_VMake_Parallel",
     [](MPI_Comm comm, long local, long global) {
       return N_VMake_Parallel(comm, local, global, gSpare);
     }},
};

TEST(ParallelConstruct, InconsistentLengthsGiveNoneAndSayWhyEverywhere) {
  int rank = WorldRank(), size = WorldSize();
  for (const BadLengths &bad : kBadLengths) {
    SCOPED_TRACE(bad.name);
    for (const Constructor &ctor : kConstructors) {
      SCOPED_TRACE(ctor.name);
      testing::internal::CaptureStderr();
      // All processes make this call, including those with valid arguments, since each can learn
      // of a fault elsewhere only by communicating.
      N_Vector v = ctor.make(MPI_COMM_WORLD, bad.local(rank, size), bad.global(rank, size));
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(v, nullptr);
      // Null is what is expected here, so the destroy has to accept it; a vector returned by
      // mistake is released before the next constructor runs.
      N_VDestroy(v);
      // The text must name the constructor that was called, even if constructors share their
      // checks.
      EXPECT_NE(err.find(std::string(ctor.name) + ": "), std::string::npos) << err;
      EXPECT_NE(err.find(bad.message(rank, size)), std::string::npos) << err;
    }
  }
}

TEST(ParallelConstruct, NullCommunicatorGivesNoneWithoutCommunicating) {
  for (const Constructor &ctor : kConstructors) {
    testing::internal::CaptureStderr();
    // The lengths are consistent, leaving the communicator as the only reason to refuse. The check
    // has to come before any reduction, because communicating on MPI_COMM_NULL is an MPI error,
    // fatal under the default error handler.
    N_Vector v = ctor.make(MPI_COMM_NULL, 1, WorldSize());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v, nullptr) << ctor.name;
    N_VDestroy(v);
    EXPECT_NE(err.find(std::string(ctor.name) + ": the communicator is MPI_COMM_NULL"),
              std::string::npos)
        << err;
  }
}

TEST(ParallelConstruct, ProcessOutsideTheCommunicatorDoesNotHoldUpTheOthers) {
  /* The last process is left out of a split; it gets MPI_COMM_NULL and
   * none, while the others build and use their vector among themselves. */
  int rank = WorldRank(), size = WorldSize();
  bool outside = rank == size - 1;
  MPI_Comm sub = MPI_COMM_NULL;
  // The split is collective over MPI_COMM_WORLD, so the process to be left out must call it too;
  // MPI_UNDEFINED is what gives it MPI_COMM_NULL. Using the rank as key keeps the others in their
  // order.
  MPI_Comm_split(MPI_COMM_WORLD, outside ? MPI_UNDEFINED : 0, rank, &sub);
  testing::internal::CaptureStderr();
  VecPtr v(N_VNew_Parallel(sub, 2, 2L * (size - 1)));
  std::string err = testing::internal::GetCapturedStderr();
  if (outside) {
    EXPECT_EQ(v, nullptr);
    EXPECT_NE(err.find("MPI_COMM_NULL"), std::string::npos) << err;
  } else {
    ASSERT_NE(v, nullptr);
    N_VConst(0.5, v.get());
    // 2 * (size - 1) components of 0.5 add up to size - 1, so 3 with four processes.
    EXPECT_EQ(N_VL1Norm(v.get()), static_cast<double>(size - 1));
  }
  // The vector goes first, while its communicator is still valid. The guard below is needed
  // because MPI_Comm_free must not be given MPI_COMM_NULL.
  v.reset();
  if (sub != MPI_COMM_NULL) MPI_Comm_free(&sub);
}

TEST(ParallelConstruct, AllocationFailingOnOneProcessGivesNoneEverywhere) {
  /* Process 0 asks for more than can be addressed; the others would get
   * their blocks, but a vector missing on one process cannot be used. */
  int size = WorldSize();
  // 2^62 values of 8 bytes need 2^65 bytes, beyond a 64-bit address space, yet the count itself
  // still fits a 64-bit long.
  long huge = 1L << 62;
  long local = WorldRank() == 0 ? huge : 2L;
  // The global length is the true sum of the local ones, so the length check passes and only the
  // allocation on process 0 can fail.
  VecPtr v(N_VNew_Parallel(MPI_COMM_WORLD, local, huge + 2L * (size - 1)));
  EXPECT_EQ(v, nullptr);
  /* The same through clones of an empty vector with those lengths, alone
   * and in an array: the array fails at the same element everywhere. */
  VecPtr e(N_VNewEmpty_Parallel(MPI_COMM_WORLD, local, huge + 2L * (size - 1)));
  // An empty vector allocates no data, so these lengths are accepted; the request for memory comes
  // only with the clones.
  ASSERT_NE(e, nullptr);
  VecPtr c(N_VClone(e.get()));
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(N_VCloneVectorArray_Parallel(3, e.get()), nullptr);
  // An ordinary construction after the failures: had one process skipped a reduction on an error
  // path, the collective calls would no longer match up here.
  VecPtr w(N_VNew_Parallel(MPI_COMM_WORLD, 2, 2L * size));
  ASSERT_NE(w, nullptr);
}

} // namespace
