/*
 * Small mathematical helpers on realtype. The guarded forms (RPowerR,
 * RSqrt) return 0 outside their domain instead of a NaN, so that a norm or
 * a step-size ratio computed from a degenerate value stays finite.
 */
#include "quandris/quandris_math.h"

#include <cmath>
#include <cstdlib>

extern "C" {

realtype RPowerI(realtype base, int exponent) {
  /* Repeated multiplication keeps integer powers exact where they can be;
   * the magnitude is taken without negating, which would overflow INT_MIN. */
  realtype prod = 1.0;
  for (long int i = 0, n = std::labs(static_cast<long int>(exponent)); i < n; ++i)
    prod *= base;
  if (exponent < 0) prod = 1.0 / prod;
  return prod;
}

realtype RPowerR(realtype base, realtype exponent) {
  if (base <= 0.0) return 0.0;
  return std::pow(base, exponent);
}

realtype RSqrt(realtype x) {
  if (x <= 0.0) return 0.0;
  return std::sqrt(x);
}

realtype RAbs(realtype x) { return std::fabs(x); }

realtype RExp(realtype x) { return std::exp(x); }

} /* extern "C" */
