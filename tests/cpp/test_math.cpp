/*
 * Tests of the guarded mathematical helpers: integer powers by repeated
 * multiplication, and the real power and square root that return 0 outside
 * their domain instead of NaN.
 */
#include "quandris/quandris_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

/* One power case; the integer and the real power differ only in the type
 * of the exponent. */
template <typename Exponent> struct PowerCase {
  realtype base;
  Exponent exponent;
  realtype expected;
};

template <typename Exponent>
void expectPower(realtype (*power)(realtype, Exponent), const PowerCase<Exponent> &c) {
  EXPECT_EQ(power(c.base, c.exponent), c.expected)
      << "base " << c.base << " exponent " << c.exponent;
}

using PowerICase = PowerCase<int>;
using PowerRCase = PowerCase<realtype>;

class RPowerITest : public testing::TestWithParam<PowerICase> {};

TEST_P(RPowerITest, MatchesRepeatedProduct) { expectPower(RPowerI, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RPowerITest,
    testing::Values(PowerICase{2.0, 0, 1.0},     /* exponent 0 */
                    PowerICase{0.0, 0, 1.0},     /* 0^0 is 1, unlike a domain guard */
                    PowerICase{0.0, 3, 0.0},
                    PowerICase{3.0, 5, 243.0},
                    PowerICase{-2.0, 3, -8.0},   /* sign of an odd power kept */
                    PowerICase{-2.0, 4, 16.0},
                    PowerICase{2.0, -2, 0.25},   /* reciprocal of the product */
                    PowerICase{-0.5, -3, -8.0},
                    PowerICase{0.0, -1, std::numeric_limits<double>::infinity()},
                    PowerICase{1.5, 1, 1.5}));

TEST(RPowerI, NegativeExponentIsReciprocalOfSameProduct) {
  /* 1.1^3 by two multiplications; the reciprocal must be of that product. */
  const realtype prod = 1.1 * 1.1 * 1.1;
  EXPECT_EQ(RPowerI(1.1, 3), prod);
  EXPECT_EQ(RPowerI(1.1, -3), 1.0 / prod);
}

struct UnaryCase {
  const char *name;
  realtype (*fn)(realtype);
  realtype x;
  realtype expected;
};

class UnaryHelperTest : public testing::TestWithParam<UnaryCase> {};

TEST_P(UnaryHelperTest, GivesExpectedValue) {
  const UnaryCase &c = GetParam();
  realtype got = c.fn(c.x);
  EXPECT_EQ(got, c.expected) << c.name << "(" << c.x << ")";
  EXPECT_FALSE(std::signbit(got) && c.expected == 0.0) << c.name << " gave -0";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnaryHelperTest,
    testing::Values(UnaryCase{"RSqrt", RSqrt, 4.0, 2.0},
                    UnaryCase{"RSqrt", RSqrt, 0.0, 0.0},
                    UnaryCase{"RSqrt", RSqrt, -0.0, 0.0},
                    UnaryCase{"RSqrt", RSqrt, -4.0, 0.0}, /* no NaN below 0 */
                    UnaryCase{"RSqrt", RSqrt, 2.0, std::sqrt(2.0)},
                    UnaryCase{"RAbs", RAbs, -3.5, 3.5},
                    UnaryCase{"RAbs", RAbs, 3.5, 3.5},
                    UnaryCase{"RAbs", RAbs, -0.0, 0.0},
                    UnaryCase{"RExp", RExp, 0.0, 1.0},
                    UnaryCase{"RExp", RExp, 1.0, std::exp(1.0)},
                    UnaryCase{"RExp", RExp, -800.0, 0.0}));

class RPowerRTest : public testing::TestWithParam<PowerRCase> {};

TEST_P(RPowerRTest, GuardsNonPositiveBase) { expectPower(RPowerR, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RPowerRTest,
    testing::Values(PowerRCase{4.0, 0.5, 2.0},
                    PowerRCase{2.0, 10.0, 1024.0},
                    PowerRCase{8.0, -1.0 / 3.0, std::pow(8.0, -1.0 / 3.0)},
                    PowerRCase{0.0, 0.0, 0.0},          /* pow would give 1 */
                    PowerRCase{0.0, -1.0, 0.0},         /* pow would give inf */
                    PowerRCase{-8.0, 1.0 / 3.0, 0.0},   /* pow would give NaN */
                    PowerRCase{-2.0, 2.0, 0.0}));       /* even an integral power */

} // namespace
