/*
 * The serial vector loops work on pairs of components with a single last
 * one, and find minima and maxima lane by lane. These tests hold every
 * operation to the bits of the plain one-at-a-time loop over odd and even
 * lengths (empty included) and over inputs full of NaN, infinities, signed
 * zeros and subnormals, where a reordered compare or a dropped last
 * component shows.
 */
#include "nvector/nvector_serial.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct VecDeleter {
  void operator()(N_Vector v) const { N_VDestroy(v); }
};
using VecPtr = std::unique_ptr<_generic_N_Vector, VecDeleter>;

using Values = std::vector<double>;

/* The operands of one case: x, y, w general; c constraint codes. */
struct Operands {
  Values x, y, w, c;
};

/* What an operation leaves: its output vector and its returned value. */
struct Outcome {
  Values z;
  double value = 0.0;
};

using Run = std::function<double(N_Vector x, N_Vector y, N_Vector w, N_Vector c, N_Vector z)>;
using Reference = std::function<double(const Operands &o, Values &z)>;

struct OpCase {
  const char *name;
  Run run;
  Reference reference; /* the one-at-a-time loop */
};

const double kNaN = std::nan("");
const double kInf = INFINITY;

/* Values drawn from a pool that is mostly ordinary numbers, with the
 * special ones often enough to meet every lane position. */
Values draw(std::mt19937 &gen, size_t n, const Values &pool) {
  Values v(n);
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  for (double &d : v) d = pool[pick(gen)];
  return v;
}

const Values kGeneral{1.5, -2.25, 3.0, -0.5, 0.75, 7.0, -7.0, 0.0, -0.0, kNaN, -kNaN, kInf,
                      -kInf, 4e-310, -4e-310, 1e308, 2.0, 0.125};
const Values kCodes{0.0, 1.0, -1.0, 2.0, -2.0, 0.3, kNaN};

VecPtr makeVec(const Values &values) {
  VecPtr v(N_VNew_Serial(static_cast<long int>(values.size())));
  if (!values.empty()) std::memcpy(NV_DATA_S(v.get()), values.data(), values.size() * sizeof(double));
  return v;
}

/* The bits of d, with every NaN alike: which NaN a sum of NaN terms
 * gives depends on the operand order the compiler picks for an addition,
 * not on the operation. */
std::uint64_t bitsOf(double d) {
  if (std::isnan(d)) return 0x7ff8000000000000ULL;
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

/* A running minimum replaced only on `<`, as the plain loop has it. */
double minFrom(double start, const Values &v, size_t from) {
  double min = start;
  for (size_t i = from; i < v.size(); ++i)
    if (v[i] < min) min = v[i];
  return min;
}

template <class F> Values map(const Values &x, F f) {
  Values z(x.size());
  for (size_t i = 0; i < x.size(); ++i) z[i] = f(i);
  return z;
}

double sumOf(size_t n, const std::function<double(size_t)> &term) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += term(i);
  return sum;
}

const OpCase kOps[] = {
    {"LinearSum",
     [](N_Vector x, N_Vector y, N_Vector, N_Vector, N_Vector z) { N_VLinearSum(0.5, x, -3.0, y, z); return 0.0; },
     [](const Operands &o, Values &z) {
       z = map(o.x, [&](size_t i) { return 0.5 * o.x[i] + -3.0 * o.y[i]; });
       return 0.0;
     }},
    {"AxpyInPlace",
     [](N_Vector x, N_Vector y, N_Vector, N_Vector, N_Vector z) {
       N_VScale(1.0, y, z);
       N_VLinearSum(0.5, x, 1.0, z, z);
       return 0.0;
     },
     [](const Operands &o, Values &z) {
       z = map(o.x, [&](size_t i) { return 0.5 * o.x[i] + o.y[i]; });
       return 0.0;
     }},
    {"Const", [](N_Vector, N_Vector, N_Vector, N_Vector, N_Vector z) { N_VConst(-0.0, z); return 0.0; },
     [](const Operands &o, Values &z) {
       z = map(o.x, [](size_t) { return -0.0; });
       return 0.0;
     }},
    {"Div", [](N_Vector x, N_Vector y, N_Vector, N_Vector, N_Vector z) { N_VDiv(x, y, z); return 0.0; },
     [](const Operands &o, Values &z) {
       z = map(o.x, [&](size_t i) { return o.x[i] / o.y[i]; });
       return 0.0;
     }},
    {"Abs", [](N_Vector x, N_Vector, N_Vector, N_Vector, N_Vector z) { N_VAbs(x, z); return 0.0; },
     [](const Operands &o, Values &z) {
       z = map(o.x, [&](size_t i) { return std::fabs(o.x[i]); });
       return 0.0;
     }},
    {"Inv", [](N_Vector x, N_Vector, N_Vector, N_Vector, N_Vector z) { N_VInv(x, z); return 0.0; },
     [](const Operands &o, Values &z) {
       z = map(o.x, [&](size_t i) { return 1.0 / o.x[i]; });
       return 0.0;
     }},
    {"Compare", [](N_Vector x, N_Vector, N_Vector, N_Vector, N_Vector z) { N_VCompare(2.0, x, z); return 0.0; },
     [](const Operands &o, Values &z) {
       z = map(o.x, [&](size_t i) { return std::fabs(o.x[i]) >= 2.0 ? 1.0 : 0.0; });
       return 0.0;
     }},
    {"InvTest",
     [](N_Vector x, N_Vector y, N_Vector, N_Vector, N_Vector z) {
       N_VScale(1.0, y, z);
       return static_cast<double>(N_VInvTest(x, z));
     },
     [](const Operands &o, Values &z) {
       z = o.y;
       for (size_t i = 0; i < o.x.size(); ++i) {
         if (o.x[i] == 0.0) return 0.0;
         z[i] = 1.0 / o.x[i];
       }
       return 1.0;
     }},
    {"ConstrMask",
     [](N_Vector x, N_Vector, N_Vector, N_Vector c, N_Vector z) {
       return static_cast<double>(N_VConstrMask(c, x, z));
     },
     [](const Operands &o, Values &z) {
       double all = 1.0;
       z = map(o.x, [&](size_t i) {
         const double c = o.c[i], cx = o.c[i] * o.x[i];
         bool fails = false;
         if (c > 1.5 || c < -1.5) fails = cx <= 0.0;
         else if (c > 0.5 || c < -0.5) fails = cx < 0.0;
         if (fails) all = 0.0;
         return fails ? 1.0 : 0.0;
       });
       return all;
     }},
    {"DotProd", [](N_Vector x, N_Vector y, N_Vector, N_Vector, N_Vector) { return N_VDotProd(x, y); },
     [](const Operands &o, Values &) { return sumOf(o.x.size(), [&](size_t i) { return o.x[i] * o.y[i]; }); }},
    {"L1Norm", [](N_Vector x, N_Vector, N_Vector, N_Vector, N_Vector) { return N_VL1Norm(x); },
     [](const Operands &o, Values &) { return sumOf(o.x.size(), [&](size_t i) { return std::fabs(o.x[i]); }); }},
    {"WL2Norm", [](N_Vector x, N_Vector, N_Vector w, N_Vector, N_Vector) { return N_VWL2Norm(x, w); },
     [](const Operands &o, Values &) {
       const double s = sumOf(o.x.size(), [&](size_t i) { return (o.x[i] * o.w[i]) * (o.x[i] * o.w[i]); });
       return s <= 0.0 ? 0.0 : std::sqrt(s);
     }},
    {"WrmsNormMask",
     [](N_Vector x, N_Vector y, N_Vector w, N_Vector, N_Vector) { return N_VWrmsNormMask(x, w, y); },
     [](const Operands &o, Values &) {
       double s = 0.0;
       for (size_t i = 0; i < o.x.size(); ++i) {
         if (!(o.y[i] > 0.0)) continue;
         s += (o.x[i] * o.w[i]) * (o.x[i] * o.w[i]);
       }
       const double mean = s / static_cast<double>(o.x.size());
       return o.x.empty() || mean <= 0.0 ? 0.0 : std::sqrt(mean);
     }},
    {"MaxNorm", [](N_Vector x, N_Vector, N_Vector, N_Vector, N_Vector) { return N_VMaxNorm(x); },
     [](const Operands &o, Values &) {
       double max = 0.0;
       for (double v : o.x)
         if (std::fabs(v) > max) max = std::fabs(v);
       return max;
     }},
    {"Min", [](N_Vector x, N_Vector, N_Vector, N_Vector, N_Vector) { return N_VMin(x); },
     [](const Operands &o, Values &) { return o.x.empty() ? DBL_MAX : minFrom(o.x[0], o.x, 1); }},
    {"MinQuotient", [](N_Vector x, N_Vector y, N_Vector, N_Vector, N_Vector) { return N_VMinQuotient(x, y); },
     [](const Operands &o, Values &) {
       bool none = true;
       double min = DBL_MAX;
       for (size_t i = 0; i < o.x.size(); ++i) {
         if (o.y[i] == 0.0) continue;
         const double q = o.x[i] / o.y[i];
         if (none || q < min) min = q;
         none = false;
       }
       return min;
     }},
};

Outcome runOp(const OpCase &op, const Operands &o) {
  VecPtr x = makeVec(o.x), y = makeVec(o.y), w = makeVec(o.w), c = makeVec(o.c);
  VecPtr z = makeVec(Values(o.x.size(), 42.0));
  Outcome out;
  out.value = op.run(x.get(), y.get(), w.get(), c.get(), z.get());
  const double *zd = NV_DATA_S(z.get());
  out.z.assign(zd, zd + o.x.size());
  return out;
}

void expectSameBits(const Values &got, const Values &want, const std::string &where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(bitsOf(got[i]), bitsOf(want[i])) << where << " z[" << i << "] = " << got[i]
                                               << ", one at a time " << want[i];
}

class SerialLengths : public testing::TestWithParam<OpCase> {};

TEST_P(SerialLengths, SameBitsAsOneAtATime) {
  const OpCase &op = GetParam();
  std::mt19937 gen(7);
  for (size_t n = 0; n <= 9; ++n) {
    for (int draw_no = 0; draw_no < 300; ++draw_no) {
      Operands o{draw(gen, n, kGeneral), draw(gen, n, kGeneral), draw(gen, n, kGeneral),
                 draw(gen, n, kCodes)};
      Values want_z(n, 42.0);
      const double want = op.reference(o, want_z);
      const Outcome got = runOp(op, o);
      const std::string where = std::string(op.name) + ", n = " + std::to_string(n);
      EXPECT_EQ(bitsOf(got.value), bitsOf(want)) << where << ": " << got.value << ", one at a time " << want;
      expectSameBits(got.z, want_z, where);
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ops, SerialLengths, testing::ValuesIn(kOps),
                         [](const testing::TestParamInfo<OpCase> &info) { return std::string(info.param.name); });

/* A zero minimum reached with both signs in different lanes: the first in
 * index order wins, whichever lane holds it. */
TEST(SerialLengthsMin, FirstOfTheSignedZeros) {
  const Values cases[] = {{1, 0.0, 3, -0.0, 5}, {1, -0.0, 3, 0.0, 5}, {2, 2, 2, 2, 0.0, 2, 2, -0.0},
                          {-0.0, 1, 1, 1, 1, 0.0}};
  for (const Values &v : cases) {
    VecPtr x = makeVec(v);
    const double first_zero = v[0] == 0.0 ? v[0] : minFrom(v[0], v, 1);
    EXPECT_EQ(bitsOf(N_VMin(x.get())), bitsOf(first_zero));
    VecPtr one = makeVec(Values(v.size(), 1.0));
    EXPECT_EQ(bitsOf(N_VMinQuotient(x.get(), one.get())), bitsOf(first_zero));
  }
}

} // namespace

namespace {

/* Vectors of several megabytes take their data from another allocator:
 * every component must be there, in a clone too, and be released with
 * the vector (the sanitizer build checks the release). */
TEST(SerialLarge, HugePageVectorsHoldEveryComponent) {
  const long int n = (3L << 20) + 1; /* 24 MB and one component */
  VecPtr x(N_VNew_Serial(n));
  ASSERT_NE(x, nullptr);
  for (long int i = 0; i < n; ++i) NV_Ith_S(x.get(), i) = static_cast<double>(i);
  VecPtr y(N_VClone(x.get()));
  ASSERT_NE(y, nullptr);
  N_VConst(1.0, y.get());
  N_VLinearSum(1.0, x.get(), 1.0, y.get(), y.get());
  EXPECT_EQ(NV_Ith_S(y.get(), 0), 1.0);
  EXPECT_EQ(NV_Ith_S(y.get(), n - 1), static_cast<double>(n));
  EXPECT_EQ(N_VMaxNorm(y.get()), static_cast<double>(n));
}

} // namespace
