/*
 * Field readers for the option structures (see hxg_fields.h).
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hxg_fields.h"

namespace {

// The MEX interface does not count a logical as numeric, so true or false given where a number is
// expected is refused as well.
bool isRealNumeric(const mxArray *a) {
  return mxIsNumeric(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

// Makes a double fit for an integer cast, which is undefined outside the target's range. NaN is
// tested first because it compares false with both bounds and would pass through unchanged. With
// the bounds of integer(), 2.9 gives 2, -2.9 gives -2 and 1e10 gives 2147483647.
double clampTrunc(double v, double lo, double hi) {
  if (std::isnan(v)) return 0.0;
  v = std::trunc(v);
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

bool hxgOptionFields::empty() const { return options_ == nullptr || mxIsEmpty(options_); }

bool hxgOptionFields::checkStructure() const {
  if (empty() || mxIsStruct(options_)) return true;
  fail("The options argument is not a structure.");
  return false;
}

const mxArray *hxgOptionFields::get(const char *name) const {
  // Every reader goes through this test, so fields of an argument that is not a structure read as
  // absent; only checkStructure reports it.
  if (empty() || !mxIsStruct(options_)) return nullptr;
  const mxArray *f = mxGetField(options_, 0, name);
  if (f == nullptr || mxIsEmpty(f)) return nullptr;
  return f;
}

// Text beyond 255 characters is cut. The finished message is passed on as an argument of "%s", so
// a percent sign in it is not interpreted again.
int hxgOptionFields::fail(const char *fmt, ...) const {
  char msg[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  hxgReport(HXG_ERROR, function_, "%s", msg);
  return HXG_FIELD_BAD;
}

// *v is written only with HXG_FIELD_READ, so a default that the caller put there survives an
// absent or bad field.
int hxgOptionFields::number(const char *name, double *v) const {
  const mxArray *f = get(name);
  if (f == nullptr) return HXG_FIELD_ABSENT;
  if (!isRealNumeric(f)) return fail("%s is not a real number.", name);
  /* NaN passes every range check and then poisons the integrator's step
   * size control. */
  double value = mxGetScalar(f);
  if (std::isnan(value)) return fail("%s is NaN.", name);
  *v = value;
  return HXG_FIELD_READ;
}

int hxgOptionFields::integer(const char *name, int *v) const {
  double d = 0.0;
  int r = number(name, &d);
  if (r == HXG_FIELD_READ) *v = static_cast<int>(clampTrunc(d, -2147483648.0, 2147483647.0));
  return r;
}

// Where long int has 64 bits, its largest value 2^63 - 1 has no exact double: it would round up to
// 2^63, which overflows in the cast.
int hxgOptionFields::longInteger(const char *name, long int *v) const {
  double d = 0.0;
  int r = number(name, &d);
  /* 2^62 stays exactly representable on the way back to an integer. */
  if (r == HXG_FIELD_READ) *v = static_cast<long int>(clampTrunc(d, -4.611686018427388e18, 4.611686018427388e18));
  return r;
}

int hxgOptionFields::flag(const char *name, int *v) const {
  const mxArray *f = get(name);
  if (f == nullptr) return HXG_FIELD_ABSENT;
  // A numeric 1 or 0 is refused here.
  if (!mxIsLogical(f)) return fail("%s is not a logical scalar.", name);
  *v = mxIsLogicalScalarTrue(f) ? 1 : 0;
  return HXG_FIELD_READ;
}

int hxgOptionFields::keyword(const char *name, const hxgKeyword *table, const char *parse,
                             int *v) const {
  const mxArray *f = get(name);
  if (f == nullptr) return HXG_FIELD_ABSENT;
  /* Sized only for a character array: another value may have any number
   * of (sparse) elements. */
  if (!mxIsChar(f)) return fail("%s %s.", parse, name);
  // One byte more than the characters, for the terminating null: a 1 by 5 text needs 6.
  std::vector<char> buf(mxGetM(f) * mxGetN(f) + 1);
  if (mxGetString(f, buf.data(), buf.size()) != 0) return fail("%s %s.", parse, name);
  for (const hxgKeyword *k = table; k->name != nullptr; k++)
    if (std::strcmp(buf.data(), k->name) == 0) {
      *v = k->value;
      return HXG_FIELD_READ;
    }
  return fail("%s has an illegal value.", name);
}

// Any type is accepted, so this reader never returns HXG_FIELD_BAD.
int hxgOptionFields::hostValue(const char *name, mxArray **field) const {
  const mxArray *f = get(name);
  if (f == nullptr) return HXG_FIELD_ABSENT;
  hxgStoreHostValue(field, f);
  return HXG_FIELD_READ;
}
