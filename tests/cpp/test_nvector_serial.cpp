/*
 * Tests of the serial vector and of the generic dispatch in front of it:
 * ownership of data, the special-case order of the scale and linear-sum
 * loops, reductions and their empty-vector values, the checked inverse, the
 * constraint mask, the minimum quotient, the print format, dispatch through
 * the right argument's table and the failure rules of vector arrays.
 */
#include "nvector/nvector_serial.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/hx_test_util.h"

namespace {

using VecPtr = hxtest::Vec;

// Allocates through N_VNew_Serial and fills the data directly, so the helper does not depend on
// the operations under test. An empty list gives a vector of length 0 without data, and the loop
// does not run.
VecPtr makeVec(const std::vector<double> &values) {
  VecPtr v(N_VNew_Serial(static_cast<long int>(values.size())));
  for (size_t i = 0; i < values.size(); ++i) NV_Ith_S(v.get(), i) = values[i];
  return v;
}

// Copies the elements out, so that a later change to v does not alter the result. Length 0 gives
// an empty list even though the data pointer is null; the length must not be negative.
std::vector<double> valuesOf(N_Vector v) {
  const realtype *d = NV_DATA_S(v);
  return std::vector<double>(d, d + NV_LENGTH_S(v));
}

const double kInf = std::numeric_limits<double>::infinity();

/* ---- construction, ownership, accessors ------------------------------ */

TEST(SerialConstruct, NewOwnsDataAndHasSerialTable) {
  VecPtr v(N_VNew_Serial(3));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(NV_LENGTH_S(v.get()), 3);
  // The ownership flag tells the destroy function whether to free the data block along with the
  // vector.
  EXPECT_EQ(NV_OWN_DATA_S(v.get()), 1);
  ASSERT_NE(NV_DATA_S(v.get()), nullptr);
  const _generic_N_Vector_Ops &t = *v->ops;
  /* Spot the slots most easily swapped: neighbours with equal signatures. */
  EXPECT_EQ(t.nvclone, N_VClone_Serial);
  EXPECT_EQ(t.nvcloneempty, N_VCloneEmpty_Serial);
  EXPECT_EQ(t.nvdestroy, N_VDestroy_Serial);
  EXPECT_EQ(t.nvprod, N_VProd_Serial);
  EXPECT_EQ(t.nvdiv, N_VDiv_Serial);
  EXPECT_EQ(t.nvabs, N_VAbs_Serial);
  EXPECT_EQ(t.nvinv, N_VInv_Serial);
  EXPECT_EQ(t.nvmaxnorm, N_VMaxNorm_Serial);
  EXPECT_EQ(t.nvmin, N_VMin_Serial);
  EXPECT_EQ(t.nvl1norm, N_VL1Norm_Serial);
  EXPECT_EQ(t.nvwrmsnorm, N_VWrmsNorm_Serial);
  EXPECT_EQ(t.nvwl2norm, N_VWL2Norm_Serial);
  EXPECT_EQ(t.nvinvtest, N_VInvTest_Serial);
  EXPECT_EQ(t.nvminquotient, N_VMinQuotient_Serial);
  EXPECT_EQ(t.nvpascalsum, N_VPascalSum_Serial);
  EXPECT_EQ(t.nvscaleaddcolumns, N_VScaleAddColumns_Serial);
}

// Zero and negative lengths are accepted requests, not failures: the result is a vector without
// data, and null is left to mean that allocation failed.
class SerialNonPositiveLength : public testing::TestWithParam<long int> {};

TEST_P(SerialNonPositiveLength, NewHasNoData) {
  VecPtr v(N_VNew_Serial(GetParam()));
  ASSERT_NE(v, nullptr);
  // The length is kept as given, so -2 stays -2, and loops over the elements run zero times for
  // it.
  EXPECT_EQ(NV_LENGTH_S(v.get()), GetParam());
  EXPECT_EQ(NV_DATA_S(v.get()), nullptr);
  EXPECT_EQ(NV_OWN_DATA_S(v.get()), 0);
  /* Operations on it do nothing; the sanitizer build sees any access. */
  N_VConst(1.0, v.get());
  // A sum over no elements is 0, even though the data pointer is null.
  EXPECT_EQ(N_VDotProd(v.get(), v.get()), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SerialNonPositiveLength, testing::Values(0L, -2L));

// The length is recorded without a data block, so data must be attached before an element is read
// or written. The cleared flag means that destroying v frees no data.
TEST(SerialConstruct, NewEmptyHasLengthButNoData) {
  VecPtr v(N_VNewEmpty_Serial(4));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(NV_LENGTH_S(v.get()), 4);
  EXPECT_EQ(NV_DATA_S(v.get()), nullptr);
  EXPECT_EQ(NV_OWN_DATA_S(v.get()), 0);
}

TEST(SerialConstruct, UnallocatableLengthReturnsNone) {
  /* The byte count overflows; nothing may stay allocated (leak check). */
  EXPECT_EQ(N_VNew_Serial(LONG_MAX), nullptr);
  // A view allocates no data, so this length is accepted here. It serves as a template whose clone
  // must allocate, and there the request fails.
  VecPtr huge_view(N_VMake_Serial(LONG_MAX, nullptr));
  ASSERT_NE(huge_view, nullptr);
  EXPECT_EQ(N_VClone_Serial(huge_view.get()), nullptr);
}

TEST(SerialConstruct, MakeBorrowsCallerData) {
  // The array comes from the heap so that the explicit delete at the end would expose a vector
  // that had freed it already.
  double *data = new double[3]{1.0, 2.0, 3.0};
  N_Vector v = N_VMake_Serial(3, data);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(NV_DATA_S(v), data);
  EXPECT_EQ(NV_OWN_DATA_S(v), 0);
  // The vector works on the caller's array itself, so the scaling shows in data: the last element
  // goes from 3 to 6.
  N_VScale(2.0, v, v);
  N_VDestroy(v);
  /* Still ours: readable, and deleting it is not a double free. */
  EXPECT_EQ(data[2], 6.0);
  delete[] data;

  double dummy = 0.0;
  VecPtr empty(N_VMake_Serial(0, &dummy));
  // For length 0 the given pointer is dropped, so a vector without elements has null data however
  // it was made.
  EXPECT_EQ(NV_DATA_S(empty.get()), nullptr);
}

TEST(SerialConstruct, CloneHasOwnDataAndOwnTableCopy) {
  VecPtr w = makeVec({1.0, 2.0});
  VecPtr c(N_VClone(w.get()));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(NV_LENGTH_S(c.get()), 2);
  EXPECT_EQ(NV_OWN_DATA_S(c.get()), 1);
  EXPECT_NE(NV_DATA_S(c.get()), NV_DATA_S(w.get()));
  // Each vector has a table of its own. A shared one would let a change to one vector's operations
  // affect the other, and destroying one would leave the other with a dangling table.
  EXPECT_NE(c->ops, w->ops);
  EXPECT_EQ(c->ops->nvlinearsum, N_VLinearSum_Serial);

  VecPtr e(N_VCloneEmpty(w.get()));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(NV_LENGTH_S(e.get()), 2);
  EXPECT_EQ(NV_DATA_S(e.get()), nullptr);
  EXPECT_EQ(NV_OWN_DATA_S(e.get()), 0);
  // The serial function is called directly, because the generic one finds the operation through
  // the argument's own table and has none to read from a null vector.
  EXPECT_EQ(N_VCloneEmpty_Serial(nullptr), nullptr);
}

// Returns a value that is not among the test data, so a result of -42 proves that this function
// was called.
realtype fakeMin(N_Vector) { return -42.0; }

TEST(SerialConstruct, CloneCopiesTheSourceTableNotTheDefault) {
  VecPtr w = makeVec({1.0});
  // The table is changed before cloning. A clone that filled in the serial defaults would return a
  // real minimum instead of -42.
  w->ops->nvmin = fakeMin;
  VecPtr c(N_VClone(w.get()));
  EXPECT_EQ(N_VMin(c.get()), -42.0);
  /* Changing the clone's table leaves the source's alone. */
  c->ops->nvmin = N_VMin_Serial;
  N_VConst(1.0, c.get()); /* a clone's data are not copied */
  EXPECT_EQ(N_VMin(c.get()), 1.0);
  // The source still answers through its own altered table, although its one element is 1.
  EXPECT_EQ(N_VMin(w.get()), -42.0);
}

TEST(SerialAccess, SpaceAndArrayPointer) {
  VecPtr v = makeVec({1.0, 2.0, 3.0});
  long int lrw = -1, liw = -1;
  N_VSpace(v.get(), &lrw, &liw);
  // The space counts for a serial vector are its length in reals and one integer, here 3 and 1.
  EXPECT_EQ(lrw, 3);
  EXPECT_EQ(liw, 1);

  realtype *own = N_VGetArrayPointer(v.get());
  EXPECT_EQ(own, NV_DATA_S(v.get()));
  double other[3] = {4.0, 5.0, 6.0};
  // The setter replaces the pointer and frees nothing. Since the vector still counts as owner,
  // leaving this stack array in place would make its destruction free memory that did not come
  // from the heap, and the original block would leak.
  N_VSetArrayPointer(other, v.get());
  EXPECT_EQ(N_VGetArrayPointer(v.get()), other);
  EXPECT_EQ(NV_OWN_DATA_S(v.get()), 1); /* unchanged by the setter */
  N_VSetArrayPointer(own, v.get());     /* give back the owned block */

  VecPtr empty(N_VNew_Serial(0));
  N_VSetArrayPointer(other, empty.get());
  // On a vector of length 0 the setter has no effect, which keeps the rule that such a vector has
  // null data.
  EXPECT_EQ(N_VGetArrayPointer(empty.get()), nullptr);
}

/* ---- element-wise operations ----------------------------------------- */

struct ElementCase {
  const char *name;
  // One signature for operations with different arguments: the lambdas in the table ignore what
  // their operation does not need and hold the scalar constants.
  void (*op)(N_Vector x, N_Vector y, N_Vector z);
  std::vector<double> x, y, expected;
};

class SerialElementwise : public testing::TestWithParam<ElementCase> {};

TEST_P(SerialElementwise, OutOfPlaceAndOverInput) {
  const ElementCase &c = GetParam();
  // The output starts at 99, a value no case expects, so an element that was not written shows up.
  VecPtr x = makeVec(c.x), y = makeVec(c.y), z = makeVec(std::vector<double>(c.x.size(), 99.0));
  c.op(x.get(), y.get(), z.get());
  EXPECT_EQ(valuesOf(z.get()), c.expected) << c.name;
  EXPECT_EQ(valuesOf(x.get()), c.x) << c.name << " changed its input";
  // The input is overwritten here, so this comes after the check that the first call left x alone.
  // It holds only if each element is read before its place is written.
  c.op(x.get(), y.get(), x.get());
  EXPECT_EQ(valuesOf(x.get()), c.expected) << c.name << " with z = x";
}

// Division and inversion do not guard against zero: 2 / 0 and 1 / 0 give infinity under IEEE
// arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Ops, SerialElementwise,
    testing::Values(
        ElementCase{"Const", [](N_Vector, N_Vector, N_Vector z) { N_VConst(2.5, z); },
                    {1, 2, 3}, {0, 0, 0}, {2.5, 2.5, 2.5}},
        ElementCase{"Prod", [](N_Vector x, N_Vector y, N_Vector z) { N_VProd(x, y, z); },
                    {1, -2, 3}, {4, 5, -6}, {4, -10, -18}},
        ElementCase{"Div", [](N_Vector x, N_Vector y, N_Vector z) { N_VDiv(x, y, z); },
                    {1, -3, 2}, {4, 2, 0}, {0.25, -1.5, kInf}},
        ElementCase{"Inv", [](N_Vector x, N_Vector, N_Vector z) { N_VInv(x, z); },
                    {2, -0.5, 0}, {0, 0, 0}, {0.5, -2, kInf}},
        ElementCase{"AddConst", [](N_Vector x, N_Vector, N_Vector z) { N_VAddConst(x, -1.5, z); },
                    {1, 0, -2}, {0, 0, 0}, {-0.5, -1.5, -3.5}},
        ElementCase{"Abs", [](N_Vector x, N_Vector, N_Vector z) { N_VAbs(x, z); },
                    {-1, 0, 2}, {0, 0, 0}, {1, 0, 2}},
        /* abs(x_i) >= c, the boundary counting as 1 */
        ElementCase{"Compare", [](N_Vector x, N_Vector, N_Vector z) { N_VCompare(2.0, x, z); },
                    {-3, 2, -2, 1.999, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}}),
    [](const testing::TestParamInfo<ElementCase> &info) { return std::string(info.param.name); });

struct ScaleCase {
  double c;
  std::vector<double> expected; /* c * {1.5, -2, 0} */
};

// The factors 1 and -1 can be handled as a copy and a negation, so they are tested beside an
// ordinary factor and 0.
class SerialScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(SerialScale, OutOfPlaceAndInPlace) {
  const ScaleCase &c = GetParam();
  const std::vector<double> xv{1.5, -2.0, 0.0};
  VecPtr x = makeVec(xv), z = makeVec({9, 9, 9});
  N_VScale(c.c, x.get(), z.get());
  // The comparison uses ==, for which 0.0 and -0.0 are equal, so either sign of a zero passes.
  EXPECT_EQ(valuesOf(z.get()), c.expected) << "c = " << c.c;
  EXPECT_EQ(valuesOf(x.get()), xv);
  /* In place, including c = 1 which must not be treated as a copy. */
  N_VScale(c.c, x.get(), x.get());
  EXPECT_EQ(valuesOf(x.get()), c.expected) << "in place, c = " << c.c;
}

INSTANTIATE_TEST_SUITE_P(Factors, SerialScale,
                         testing::Values(ScaleCase{1.0, {1.5, -2.0, 0.0}},
                                         ScaleCase{-1.0, {-1.5, 2.0, -0.0}},
                                         ScaleCase{2.0, {3.0, -4.0, 0.0}},
                                         ScaleCase{0.0, {0.0, -0.0, 0.0}}));

/* ---- linear sum ------------------------------------------------------ */

enum class Alias { None, ZisX, ZisY };

// The loop used depends on the two coefficients and on whether z is x or y, so a case fixes all
// three.
struct LinearSumCase {
  const char *label; /* which loop the coefficients select */
  double a, b;
  Alias alias;
};

class SerialLinearSum : public testing::TestWithParam<LinearSumCase> {};

TEST_P(SerialLinearSum, GivesAxPlusBy) {
  const LinearSumCase &c = GetParam();
  /* Small integers: every loop form gives the exact a x + b y. */
  const std::vector<double> xv{1, -2, 4}, yv{3, 5, -7};
  VecPtr x = makeVec(xv), y = makeVec(yv), z0 = makeVec({99, 99, 99});
  // The output is one of the inputs or a separate vector filled with 99.
  N_Vector z = c.alias == Alias::ZisX ? x.get() : c.alias == Alias::ZisY ? y.get() : z0.get();
  N_VLinearSum(c.a, x.get(), c.b, y.get(), z);
  std::vector<double> expected(3);
  // The expected values come from the plain lists and not from the vectors, since z may already
  // have overwritten one of them. For general_into_x this gives 2*1 + 3*3 = 11, then 11 and -13.
  for (int i = 0; i < 3; ++i) expected[i] = c.a * xv[i] + c.b * yv[i];
  EXPECT_EQ(valuesOf(z), expected) << c.label;
  // Only an input that is not also the output must keep its values. This catches an in-place loop
  // that writes to the wrong vector.
  if (c.alias != Alias::ZisX) {
    EXPECT_EQ(valuesOf(x.get()), xv) << c.label;
  }
  if (c.alias != Alias::ZisY) {
    EXPECT_EQ(valuesOf(y.get()), yv) << c.label;
  }
}

// The first six rows cover updates in place, where the overwritten vector has coefficient 1. The
// rows b1_into_x and a1_into_y have the coefficient 1 on the other vector, so a choice made on
// coefficients alone, without looking at z, would store the result in the wrong place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialLinearSum,
    testing::Values(LinearSumCase{"axpy_into_y_a1", 1, 1, Alias::ZisY},
                    LinearSumCase{"axpy_into_y_am1", -1, 1, Alias::ZisY},
                    LinearSumCase{"axpy_into_y_a2", 2, 1, Alias::ZisY},
                    LinearSumCase{"axpy_into_x_b1", 1, 1, Alias::ZisX},
                    LinearSumCase{"axpy_into_x_bm1", 1, -1, Alias::ZisX},
                    LinearSumCase{"axpy_into_x_b3", 1, 3, Alias::ZisX},
                    LinearSumCase{"sum", 1, 1, Alias::None},
                    LinearSumCase{"x_minus_y", 1, -1, Alias::None},
                    LinearSumCase{"y_minus_x", -1, 1, Alias::None},
                    LinearSumCase{"by_plus_x", 1, 3, Alias::None},
                    LinearSumCase{"ax_plus_y", 3, 1, Alias::None},
                    LinearSumCase{"by_minus_x", -1, 3, Alias::None},
                    LinearSumCase{"minus_y_minus_x", -1, -1, Alias::None},
                    LinearSumCase{"ax_minus_y", 3, -1, Alias::None},
                    LinearSumCase{"a_times_sum", 2, 2, Alias::None},
                    LinearSumCase{"a_times_diff", 2, -2, Alias::None},
                    LinearSumCase{"general", 2, 3, Alias::None},
                    LinearSumCase{"general_into_x", 2, 3, Alias::ZisX},
                    LinearSumCase{"general_into_y", 2, 3, Alias::ZisY},
                    LinearSumCase{"minus_minus_into_x", -1, -1, Alias::ZisX},
                    LinearSumCase{"minus_minus_into_y", -1, -1, Alias::ZisY},
                    LinearSumCase{"b1_into_x", 3, 1, Alias::ZisX},
                    LinearSumCase{"a1_into_y", 1, 3, Alias::ZisY}),
    [](const testing::TestParamInfo<LinearSumCase> &info) { return std::string(info.param.label); });

TEST(SerialLinearSumForm, EqualCoefficientsFactorOut) {
  /* a (x + y) overflows where a x + a y would not: pins the factored loop
   * for a = b and for a = -b. */
  VecPtr x = makeVec({DBL_MAX}), y = makeVec({DBL_MAX}), ym = makeVec({-DBL_MAX}), z = makeVec({0});
  // The factored form adds first and overflows before halving. Multiplying first would give
  // DBL_MAX / 2 twice and the finite sum DBL_MAX.
  N_VLinearSum(0.5, x.get(), 0.5, y.get(), z.get());
  EXPECT_EQ(NV_Ith_S(z.get(), 0), kInf);
  N_VLinearSum(0.5, x.get(), -0.5, ym.get(), z.get());
  EXPECT_EQ(NV_Ith_S(z.get(), 0), kInf);
  // Unequal coefficients can't be factored out, so each product is formed first and the sum of 0.5
  // and 0.25 times DBL_MAX stays finite.
  N_VLinearSum(0.5, x.get(), 0.25, y.get(), z.get());
  EXPECT_EQ(NV_Ith_S(z.get(), 0), 0.75 * DBL_MAX);
}

/* ---- reductions ------------------------------------------------------ */

struct ReductionCase {
  const char *name;
  // Norms of one vector ignore w and id, so reductions of one, two or three vectors fit in the
  // same table.
  realtype (*op)(N_Vector x, N_Vector w, N_Vector id);
  std::vector<double> x, w, id;
  double expected;
};

class SerialReduction : public testing::TestWithParam<ReductionCase> {};

TEST_P(SerialReduction, GivesExpectedValue) {
  const ReductionCase &c = GetParam();
  VecPtr x = makeVec(c.x), w = makeVec(c.w), id = makeVec(c.id);
  // Results that pass through a square root may differ in the last bits, so this comparison allows
  // 4 units in the last place.
  EXPECT_DOUBLE_EQ(c.op(x.get(), w.get(), id.get()), c.expected) << c.name;
}

// These adapters go through the generic functions, so the reductions are tested together with
// their dispatch.
realtype dotOp(N_Vector x, N_Vector w, N_Vector) { return N_VDotProd(x, w); }
realtype maxOp(N_Vector x, N_Vector, N_Vector) { return N_VMaxNorm(x); }
realtype wrmsOp(N_Vector x, N_Vector w, N_Vector) { return N_VWrmsNorm(x, w); }
realtype maskOp(N_Vector x, N_Vector w, N_Vector id) { return N_VWrmsNormMask(x, w, id); }
realtype minOp(N_Vector x, N_Vector, N_Vector) { return N_VMin(x); }
realtype wl2Op(N_Vector x, N_Vector w, N_Vector) { return N_VWL2Norm(x, w); }
realtype l1Op(N_Vector x, N_Vector, N_Vector) { return N_VL1Norm(x); }

const std::vector<double> kNone;

// The two weighted norms differ in the division by the length: for the same data the squares 4,
// 16, 36 and 64 add up to 120, which gives sqrt(120) for WL2Norm and sqrt(30) for WrmsNorm.
// MaxNormAllNegative needs absolute values, since the plain maximum of -1 and -2 would be -1.
INSTANTIATE_TEST_SUITE_P(
    Ops, SerialReduction,
    testing::Values(
        ReductionCase{"DotProd", dotOp, {1, -2, 3}, {4, 5, 6}, {0, 0, 0}, 12.0},
        ReductionCase{"MaxNorm", maxOp, {3, -5, 4}, {0, 0, 0}, {0, 0, 0}, 5.0},
        ReductionCase{"MaxNormAllNegative", maxOp, {-1, -2}, {0, 0}, {0, 0}, 2.0},
        /* sqrt(((1*2)^2 + (2*2)^2 + (3*2)^2 + (4*2)^2) / 4) = sqrt(30) */
        ReductionCase{"WrmsNorm", wrmsOp, {1, 2, 3, 4}, {2, 2, 2, 2}, {0, 0, 0, 0}, std::sqrt(30.0)},
        /* id > 0 selects 0 and 3 (0.5 counts, 0 and -1 do not):
         * sqrt((2^2 + 8^2) / 4), over the full length 4, not the 2 selected */
        ReductionCase{"WrmsNormMask", maskOp, {1, 2, 3, 4}, {2, 2, 2, 2}, {1, 0, -1, 0.5}, std::sqrt(17.0)},
        ReductionCase{"WrmsNormMaskNoneSelected", maskOp, {1, 2}, {1, 1}, {0, -1}, 0.0},
        ReductionCase{"WL2Norm", wl2Op, {1, 2, 3, 4}, {2, 2, 2, 2}, {0, 0, 0, 0}, std::sqrt(120.0)},
        ReductionCase{"L1Norm", l1Op, {1, -2, 3.5}, {0, 0, 0}, {0, 0, 0}, 6.5},
        ReductionCase{"Min", minOp, {3, -1, 2, -1}, {0, 0, 0, 0}, {0, 0, 0, 0}, -1.0},
        ReductionCase{"MinFirst", minOp, {-7, 1}, {0, 0}, {0, 0}, -7.0},
        /* Empty vectors: nothing to sum or compare. The RMS norms give 0
         * instead of 0/0, the minimum the largest finite double. */
        ReductionCase{"EmptyDotProd", dotOp, kNone, kNone, kNone, 0.0},
        ReductionCase{"EmptyMaxNorm", maxOp, kNone, kNone, kNone, 0.0},
        ReductionCase{"EmptyWrmsNorm", wrmsOp, kNone, kNone, kNone, 0.0},
        ReductionCase{"EmptyWrmsNormMask", maskOp, kNone, kNone, kNone, 0.0},
        ReductionCase{"EmptyWL2Norm", wl2Op, kNone, kNone, kNone, 0.0},
        ReductionCase{"EmptyL1Norm", l1Op, kNone, kNone, kNone, 0.0},
        ReductionCase{"EmptyMin", minOp, kNone, kNone, kNone, DBL_MAX}),
    [](const testing::TestParamInfo<ReductionCase> &info) { return std::string(info.param.name); });

/* ---- checked inverse, constraint mask, minimum quotient -------------- */

TEST(SerialInvTest, StopsAtFirstZeroLeavingTheRest) {
  // The zero is in the middle: element 0 is inverted to 1, the loop ends at element 1, and the
  // last two places keep their 7. After a result of 0 the output is therefore only partly written.
  VecPtr x = makeVec({1, 0, 2}), z = makeVec({7, 7, 7});
  EXPECT_EQ(N_VInvTest(x.get(), z.get()), 0);
  EXPECT_EQ(valuesOf(z.get()), (std::vector<double>{1, 7, 7}));
}

TEST(SerialInvTest, InvertsWhenNoZero) {
  VecPtr x = makeVec({2, -4}), z = makeVec({7, 7});
  EXPECT_EQ(N_VInvTest(x.get(), z.get()), 1);
  EXPECT_EQ(valuesOf(z.get()), (std::vector<double>{0.5, -0.25}));
  // Output over input works because each inverse depends on its own element alone.
  N_VInvTest(x.get(), x.get());
  EXPECT_EQ(valuesOf(x.get()), (std::vector<double>{0.5, -0.25}));
  VecPtr empty(N_VNew_Serial(0));
  // With no elements there is no zero to find, so the answer is 1.
  EXPECT_EQ(N_VInvTest(empty.get(), empty.get()), 1);
}

// A constraint code, the value it is applied to, and the mask entry expected for the pair: 1 when
// the value breaks the constraint and 0 when it holds.
struct ConstraintCase {
  double c, x;
  double violated; /* expected m_i */
};

TEST(SerialConstrMask, CodesTable) {
  const std::vector<ConstraintCase> cases{
      {2, 1, 0},   {2, 0, 1},   {2, -1, 1},  /* x > 0 */
      {-2, -1, 0}, {-2, 0, 1},  {-2, 1, 1},  /* x < 0 */
      {1, 0, 0},   {1, 2, 0},   {1, -1, 1},  /* x >= 0 */
      {-1, 0, 0},  {-1, -2, 0}, {-1, 1, 1},  /* x <= 0 */
      {0, -5, 0},                            /* no constraint */
      {0.3, -5, 0}, {-0.3, 5, 0},            /* nonzero, below any code */
  };
  // The rows become the components of a single vector, so one call checks them together and also
  // shows that the loop goes on after the first violation.
  std::vector<double> cv, xv, expected;
  for (const ConstraintCase &k : cases) {
    cv.push_back(k.c);
    xv.push_back(k.x);
    expected.push_back(k.violated);
  }
  // The mask starts at 9, so a component whose constraint holds must be written as 0 and not just
  // skipped.
  VecPtr c = makeVec(cv), x = makeVec(xv), m = makeVec(std::vector<double>(cases.size(), 9.0));
  // One violated component is enough for the result 0.
  EXPECT_EQ(N_VConstrMask(c.get(), x.get(), m.get()), 0);
  EXPECT_EQ(valuesOf(m.get()), expected); /* every component visited and reset */
}

TEST(SerialConstrMask, AllHoldingGivesTrueAndClearsMask) {
  VecPtr c = makeVec({2, -2, 1, -1, 0}), x = makeVec({1, -1, 0, 0, -3}), m = makeVec({5, 5, 5, 5, 5});
  EXPECT_EQ(N_VConstrMask(c.get(), x.get(), m.get()), 1);
  EXPECT_EQ(valuesOf(m.get()), (std::vector<double>{0, 0, 0, 0, 0}));
}

struct QuotientCase {
  const char *name;
  std::vector<double> num, denom;
  double expected;
};

// The quotient is taken over the pairs with a nonzero denominator, and the largest finite double
// stands for having no such pair.
class SerialMinQuotient : public testing::TestWithParam<QuotientCase> {};

TEST_P(SerialMinQuotient, OverNonzeroDenominators) {
  const QuotientCase &c = GetParam();
  VecPtr num = makeVec(c.num), denom = makeVec(c.denom);
  EXPECT_EQ(N_VMinQuotient(num.get(), denom.get()), c.expected) << c.name;
}

// In the first row -100 / 0 is left out, and the smaller of 6 / 2 = 3 and -3 / 1 = -3 is the
// result. In the last row 1e308 / 1e-10 overflows to infinity and the other pair is skipped, so
// infinity must come back and not be capped at the largest finite value.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialMinQuotient,
    testing::Values(QuotientCase{"SkipsZeroDenominators", {-100, 6, -3}, {0, 2, 1}, -3.0},
                    QuotientCase{"AllZeroDenominators", {1, 2}, {0, 0}, 1.7976931348623157e308},
                    QuotientCase{"Empty", {}, {}, 1.7976931348623157e308},
                    /* the first quotient is taken as it is, even above the
                     * no-quotient value */
                    QuotientCase{"FirstQuotientUnchanged", {1e308, 5}, {1e-10, 0}, kInf}),
    [](const testing::TestParamInfo<QuotientCase> &info) { return std::string(info.param.name); });

/* ---- printing -------------------------------------------------------- */

TEST(SerialPrint, ExactBytes) {
  // The values bring out the parts of the format: right alignment in 11 columns, no trailing
  // zeros, rounding to 8 significant digits (3.1415927), and an exponent for small numbers.
  VecPtr x = makeVec({1, 2, -0.5, 3.14159265358979, 1e-10});
  testing::internal::CaptureStdout();
  N_VPrint_Serial(x.get());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "          1\n"
                 "          2\n"
                 "       -0.5\n"
                 "  3.1415927\n"
                 "      1e-10\n"
                 "\n");

  VecPtr empty(N_VNew_Serial(0));
  testing::internal::CaptureStdout();
  N_VPrint_Serial(empty.get());
  // The newline that ends the output is printed even when there are no elements.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

/* ---- dispatch -------------------------------------------------------- */

/* Spy tables: each slot records its slot number, which table it was
 * called through (Tag) and the arguments it received. */
struct SpyCall {
  // Slot numbers start at 1, so 0 means that no call was recorded.
  int slot = 0;
  int tag = -1;
  N_Vector v[3] = {nullptr, nullptr, nullptr};
  double s[2] = {0, 0};
  const void *p = nullptr;
};
// The record is global because the table entries are plain function pointers and can't carry a
// reference to a test object.
SpyCall g_spy;

// Overwrites each field, with null or 0 for arguments that were not passed, so values from an
// earlier call can't make a later check succeed.
void spyRecord(int slot, int tag, N_Vector a = nullptr, N_Vector b = nullptr, N_Vector c = nullptr,
               double s0 = 0, double s1 = 0, const void *p = nullptr) {
  g_spy.slot = slot;
  g_spy.tag = tag;
  g_spy.v[0] = a;
  g_spy.v[1] = b;
  g_spy.v[2] = c;
  g_spy.s[0] = s0;
  g_spy.s[1] = s1;
  g_spy.p = p;
}

// The spy's array-pointer slot returns this address, so the test can tell that the pointer was
// passed back unchanged.
realtype g_spyArray[1];

// The tag is a template parameter, so each table holds functions of its own that know their table
// without captured state. That is how a test sees whose table was used.
template <int Tag> struct Spy {
  // The table is filled by position, and each slot number is that position counted from 1. A
  // member added to or moved in the operations struct needs the same change here and in the
  // numbers the tests expect. The last two slots, the column operations, are null.
  static _generic_N_Vector_Ops table()
  {
    /* Reductions return 100 + slot so that pass-through is checked too. */
    return {
        [](N_Vector w) -> N_Vector { spyRecord(1, Tag, w); return w; },
        [](N_Vector w) -> N_Vector { spyRecord(2, Tag, w); return w; },
        [](N_Vector v) { spyRecord(3, Tag, v); },
        [](N_Vector v, long int *lrw, long int *liw) { spyRecord(4, Tag, v, nullptr, nullptr, 0, 0, lrw); *liw = 7; },
        [](N_Vector v) -> realtype * { spyRecord(5, Tag, v); return g_spyArray; },
        [](realtype *d, N_Vector v) { spyRecord(6, Tag, v, nullptr, nullptr, 0, 0, d); },
        [](realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z) { spyRecord(7, Tag, x, y, z, a, b); },
        [](realtype c, N_Vector z) { spyRecord(8, Tag, z, nullptr, nullptr, c); },
        [](N_Vector x, N_Vector y, N_Vector z) { spyRecord(9, Tag, x, y, z); },
        [](N_Vector x, N_Vector y, N_Vector z) { spyRecord(10, Tag, x, y, z); },
        [](realtype c, N_Vector x, N_Vector z) { spyRecord(11, Tag, x, z, nullptr, c); },
        [](N_Vector x, N_Vector z) { spyRecord(12, Tag, x, z); },
        [](N_Vector x, N_Vector z) { spyRecord(13, Tag, x, z); },
        [](N_Vector x, realtype b, N_Vector z) { spyRecord(14, Tag, x, z, nullptr, b); },
        [](N_Vector x, N_Vector y) -> realtype { spyRecord(15, Tag, x, y); return 115; },
        [](N_Vector x) -> realtype { spyRecord(16, Tag, x); return 116; },
        [](N_Vector x, N_Vector w) -> realtype { spyRecord(17, Tag, x, w); return 117; },
        [](N_Vector x, N_Vector w, N_Vector id) -> realtype { spyRecord(18, Tag, x, w, id); return 118; },
        [](N_Vector x) -> realtype { spyRecord(19, Tag, x); return 119; },
        [](N_Vector x, N_Vector w) -> realtype { spyRecord(20, Tag, x, w); return 120; },
        [](N_Vector x) -> realtype { spyRecord(21, Tag, x); return 121; },
        [](realtype c, N_Vector x, N_Vector z) { spyRecord(22, Tag, x, z, nullptr, c); },
        [](N_Vector x, N_Vector z) -> booleantype { spyRecord(23, Tag, x, z); return 123; },
        [](N_Vector c, N_Vector x, N_Vector m) -> booleantype { spyRecord(24, Tag, c, x, m); return 124; },
        [](N_Vector n, N_Vector d) -> realtype { spyRecord(25, Tag, n, d); return 125; },
        nullptr,
        nullptr,
    };
  }
};

class Dispatch : public testing::Test {
protected:
  _generic_N_Vector_Ops t0 = Spy<0>::table(), t1 = Spy<1>::table(), t2 = Spy<2>::table();
  // The vectors have null content, so the generic functions can use nothing but the table; a read
  // of the content would be a null access.
  _generic_N_Vector v0{nullptr, &t0}, v1{nullptr, &t1}, v2{nullptr, &t2};
  N_Vector a = &v0, b = &v1, c = &v2; /* vector at argument position k has tag k */

  // Compares the last recorded call with the expected one and then clears the record. The extra
  // pointer p is not compared, so a test that needs it must look at it before calling this.
  void expectCall(int slot, int tag, N_Vector x, N_Vector y = nullptr, N_Vector z = nullptr,
                  double s0 = 0, double s1 = 0)
  {
    EXPECT_EQ(g_spy.slot, slot);
    EXPECT_EQ(g_spy.tag, tag) << "slot " << slot << " taken from the wrong argument";
    EXPECT_EQ(g_spy.v[0], x) << "slot " << slot;
    EXPECT_EQ(g_spy.v[1], y) << "slot " << slot;
    EXPECT_EQ(g_spy.v[2], z) << "slot " << slot;
    EXPECT_EQ(g_spy.s[0], s0) << "slot " << slot;
    EXPECT_EQ(g_spy.s[1], s1) << "slot " << slot;
    // Without the reset, a function that reached no slot could pass on the record of the call
    // before it.
    g_spy = SpyCall{};
  }
};

TEST_F(Dispatch, EachFunctionReachesItsSlotThroughTheNamedArgument) {
  EXPECT_EQ(N_VClone(a), a);
  expectCall(1, 0, a);
  EXPECT_EQ(N_VCloneEmpty(a), a);
  expectCall(2, 0, a);
  // The spy only records the call and frees nothing, so a can still be used afterwards.
  N_VDestroy(a);
  expectCall(3, 0, a);
  long int lrw = 0, liw = 0;
  N_VSpace(a, &lrw, &liw);
  EXPECT_EQ(g_spy.p, &lrw);
  EXPECT_EQ(liw, 7);
  expectCall(4, 0, a);
  EXPECT_EQ(N_VGetArrayPointer(a), g_spyArray);
  expectCall(5, 0, a);
  N_VSetArrayPointer(g_spyArray, a);
  EXPECT_EQ(g_spy.p, g_spyArray);
  expectCall(6, 0, a);

  /* Element-wise operations use the output's table. */
  N_VLinearSum(2.0, a, 3.0, b, c);
  expectCall(7, 2, a, b, c, 2.0, 3.0);
  N_VConst(4.0, b);
  expectCall(8, 1, b, nullptr, nullptr, 4.0);
  N_VProd(a, b, c);
  expectCall(9, 2, a, b, c);
  N_VDiv(a, b, c);
  expectCall(10, 2, a, b, c);
  N_VScale(5.0, a, b);
  expectCall(11, 1, a, b, nullptr, 5.0);
  N_VAbs(a, b);
  expectCall(12, 1, a, b);
  N_VInv(a, b);
  expectCall(13, 1, a, b);
  N_VAddConst(a, 6.0, b);
  expectCall(14, 1, a, b, nullptr, 6.0);
  N_VCompare(8.0, a, b);
  expectCall(22, 1, a, b, nullptr, 8.0);
  // Both 123 and the later 124 are more than a true value, which shows that the result is handed
  // back as it is and not reduced to 0 or 1.
  EXPECT_EQ(N_VInvTest(a, b), 123);
  expectCall(23, 1, a, b);

  /* Reductions: the second argument for the dot product, else the first. */
  EXPECT_EQ(N_VDotProd(a, b), 115.0);
  expectCall(15, 1, a, b);
  EXPECT_EQ(N_VMaxNorm(a), 116.0);
  expectCall(16, 0, a);
  EXPECT_EQ(N_VWrmsNorm(a, b), 117.0);
  expectCall(17, 0, a, b);
  EXPECT_EQ(N_VWrmsNormMask(a, b, c), 118.0);
  expectCall(18, 0, a, b, c);
  EXPECT_EQ(N_VMin(a), 119.0);
  expectCall(19, 0, a);
  EXPECT_EQ(N_VWL2Norm(a, b), 120.0);
  expectCall(20, 0, a, b);
  EXPECT_EQ(N_VL1Norm(a), 121.0);
  expectCall(21, 0, a);
  EXPECT_EQ(N_VConstrMask(a, b, c), 124);
  expectCall(24, 1, a, b, c); /* the table of x, the middle argument */
  EXPECT_EQ(N_VMinQuotient(a, b), 125.0);
  expectCall(25, 0, a, b);
}

TEST_F(Dispatch, DestroyOfNoneDoesNothing) {
  N_VDestroy(nullptr);
  // The record is still empty here whatever ran before, because the calls recorded in the other
  // dispatch test are each followed by expectCall, which clears it.
  EXPECT_EQ(g_spy.slot, 0);
  // The count of 3 does not match the null array, so the array pointer must be tested before the
  // loop starts.
  N_VDestroyVectorArray(nullptr, 3);
  N_VDestroyVectorArray_Serial(nullptr, 3);
  EXPECT_EQ(g_spy.slot, 0);
}

/* ---- vector arrays --------------------------------------------------- */

using ArrayCloneFn = N_Vector *(*)(int, N_Vector);
using ArrayDestroyFn = void (*)(N_Vector *, int);

// Pairs a way to clone an array with the function that releases it. The variants without data use
// the same destroy functions as those with data, since the ownership flag of each vector decides
// what is freed.
struct ArrayCase {
  const char *name;
  ArrayCloneFn clone;
  ArrayDestroyFn destroy;
  bool with_data;
};

class VectorArray : public testing::TestWithParam<ArrayCase> {};

TEST_P(VectorArray, ClonesCountVectorsLikeW) {
  const ArrayCase &c = GetParam();
  VecPtr w = makeVec({1, 2, 3});
  N_Vector *vs = c.clone(3, w.get());
  ASSERT_NE(vs, nullptr);
  for (int j = 0; j < 3; ++j) {
    ASSERT_NE(vs[j], nullptr);
    EXPECT_EQ(NV_LENGTH_S(vs[j]), 3);
    EXPECT_EQ(NV_OWN_DATA_S(vs[j]), c.with_data ? 1 : 0);
    EXPECT_EQ(NV_DATA_S(vs[j]) != nullptr, c.with_data);
    // Writing to each vector lets the sanitizer build notice a block that is too short. Vectors
    // without data have nothing to write to.
    if (c.with_data) N_VConst(static_cast<double>(j), vs[j]); /* touch the data */
  }
  c.destroy(vs, 3);
}

TEST_P(VectorArray, NonPositiveCountGivesNone) {
  const ArrayCase &c = GetParam();
  VecPtr w = makeVec({1});
  // Null is the whole result for a count of 0 or -1, so there is no array to destroy afterwards.
  EXPECT_EQ(c.clone(0, w.get()), nullptr);
  EXPECT_EQ(c.clone(-1, w.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, VectorArray,
    testing::Values(ArrayCase{"Generic", N_VCloneVectorArray, N_VDestroyVectorArray, true},
                    ArrayCase{"GenericEmpty", N_VCloneEmptyVectorArray, N_VDestroyVectorArray, false},
                    ArrayCase{"Serial", N_VCloneVectorArray_Serial, N_VDestroyVectorArray_Serial, true},
                    ArrayCase{"SerialEmpty", N_VCloneVectorArrayEmpty_Serial,
                              N_VDestroyVectorArray_Serial, false}),
    [](const testing::TestParamInfo<ArrayCase> &info) { return std::string(info.param.name); });

/* A clone slot that fails after a set number of successes, and a destroy
 * slot that counts, so that a failed array clone can be checked to leave
 * nothing behind (the sanitizer build also checks for leaks). */
int g_clonesLeft = 0;
int g_made = 0;
int g_destroyed = 0;

N_Vector failingClone(N_Vector w) {
  // The counter is tested before it is lowered: starting at 3, the calls that see 3, 2 and 1
  // succeed and the one that sees 0 fails. It stays below zero from then on, so later calls fail
  // too.
  if (g_clonesLeft-- <= 0) return nullptr;
  ++g_made;
  // The serial clone copies the table of w, so the new vector also carries failingClone and
  // countingDestroy.
  return N_VClone_Serial(w);
}

void countingDestroy(N_Vector v) {
  ++g_destroyed;
  // The vector is really destroyed as well as counted, so the counting itself causes no leak.
  N_VDestroy_Serial(v);
}

class FailingArrayClone : public testing::TestWithParam<int> {};

TEST_P(FailingArrayClone, DestroysTheVectorsAlreadyMade) {
  const int k = GetParam(); /* the clone with index k fails */
  VecPtr w = makeVec({1, 2});
  w->ops->nvclone = failingClone;
  w->ops->nvdestroy = countingDestroy; /* copied into every clone */
  g_clonesLeft = k;
  // The counters are global and keep their values between the parameters, so each run must clear
  // them first.
  g_made = g_destroyed = 0;
  // Four vectors are requested and the failure falls on the first, the second or the last, so
  // there are 0, 1 or 3 vectors to take back.
  EXPECT_EQ(N_VCloneVectorArray(4, w.get()), nullptr);
  EXPECT_EQ(g_made, k);
  // As many vectors are destroyed as were made. The template w is destroyed through the same
  // counting slot, but only at the end of the test, after this comparison.
  EXPECT_EQ(g_destroyed, k);
}

INSTANTIATE_TEST_SUITE_P(FailingIndex, FailingArrayClone, testing::Values(0, 1, 3));

TEST(SerialVectorArray, FailedCloneReleasesTheArray) {
  /* A length whose data can never be allocated makes the first clone fail. */
  VecPtr w(N_VMake_Serial(LONG_MAX, nullptr));
  // Here the failing clone is the serial one itself, reached directly in this call and through the
  // dispatch in the next. Both must also give back the array of pointers, which the leak check
  // would report.
  EXPECT_EQ(N_VCloneVectorArray_Serial(3, w.get()), nullptr);
  EXPECT_EQ(N_VCloneVectorArray(3, w.get()), nullptr);
  /* Without data the clones succeed. */
  N_Vector *vs = N_VCloneVectorArrayEmpty_Serial(2, w.get());
  ASSERT_NE(vs, nullptr);
  // The length is copied even though no data of that size could exist, so a clone without data
  // succeeds where one with data fails.
  EXPECT_EQ(NV_LENGTH_S(vs[1]), LONG_MAX);
  N_VDestroyVectorArray_Serial(vs, 2);
}

} // namespace
