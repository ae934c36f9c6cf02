/*
 * Plain inputs of the modes (see hxg_inputs.h).
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "hxg_inputs.h"

bool hxgInputString(const mxArray *a, std::string *s) {
  if (a == nullptr || !mxIsChar(a)) return false;
  // The extra byte holds the terminating null, so "Newton" takes 7.
  std::vector<char> buf(mxGetM(a) * mxGetN(a) + 1);
  if (mxGetString(a, buf.data(), buf.size()) != 0) return false;
  s->assign(buf.data());
  return true;
}

// Text that cannot be read and text that matches no row give different codes, which lets
// readMethod choose between its two messages. *v changes only on a match.
int hxgInputKeyword(const mxArray *a, const hxgKeyword *table, int *v) {
  std::string s;
  if (!hxgInputString(a, &s)) return HXG_KEYWORD_UNREADABLE;
  for (const hxgKeyword *k = table; k->name != nullptr; k++)
    if (s == k->name) {
      *v = k->value;
      return HXG_KEYWORD_FOUND;
    }
  return HXG_KEYWORD_ILLEGAL;
}

bool hxgInputScalar(const mxArray *a, double *v) {
  if (a == nullptr || !mxIsNumeric(a) || mxIsComplex(a) || mxIsSparse(a) || mxIsEmpty(a))
    return false;
  *v = mxGetScalar(a);
  return true;
}

bool hxgInputInt(const mxArray *a, int *v) {
  double d = 0.0;
  if (!hxgInputScalar(a, &d)) return false;
  // Both limits are tested before the cast, which is undefined for NaN and for values outside the
  // int range. In between, the cast itself truncates: -3.7 gives -3.
  if (std::isnan(d) || d <= -2147483648.0)
    *v = std::numeric_limits<int>::min();
  else if (d >= 2147483647.0)
    *v = std::numeric_limits<int>::max();
  else
    *v = static_cast<int>(d);
  return true;
}

bool hxgInputDoubleArray(const mxArray *a) {
  // Single precision is refused too, since callers read the data as doubles through mxGetPr.
  return a != nullptr && mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}
