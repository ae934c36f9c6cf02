/*
 * Calls into the host with the host's errors kept as a pending error until
 * the integrator has returned (see hxg_hostcall.h), and the checks that
 * the results of user functions have the shape and type the integrator
 * needs before anything is copied from them.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include <octave/quit.h>

#include "hxg_hostcall.h"
#include "hxg_interp.h"
#include "nvm.h"

namespace {

enum class hxgPendingKind { NONE, HOST_ERROR, INTERRUPT, BAD_RESULT };

/* The error of the module call in progress. It lives only from the failing
 * host call to the end of the same module call, so it cannot live in the
 * registry, which that call may release (modes 1 and 40). */
struct hxgPendingError {
  hxgPendingKind kind = hxgPendingKind::NONE;
  std::string identifier;  /* the host error's identifier, possibly empty */
  std::string message;     /* its message, or the bad-result message */
};

hxgPendingError pending;

/* Octave raises an interrupt that is pending and not yet being handled at
 * its next check; octave_quit is that check. */
void reraiseInterrupt()
{
  octave_interrupt_state = 1;
  octave_signal_caught = 1;
  octave_quit();
  mexErrMsgIdAndTxt("Octave:interrupted", "interrupted");
}

const char *className(const mxArray *a) { return mxGetClassName(a); }

}  // namespace

bool hxgCallHost(int nout, mxArray *out[], int nin, mxArray *in[], const char *name)
{
  for (int k = 0; k < nout; k++) out[k] = nullptr;
  if (pending.kind != hxgPendingKind::NONE) return false;
  try {
    mexCallMATLAB(nout, out, nin, in, name);
    return true;
  } catch (const octave::execution_exception &e) {
    pending.kind = hxgPendingKind::HOST_ERROR;
    pending.identifier = e.identifier();
    pending.message = e.message();
    hxgRecoverInterpreter();
  } catch (const octave::interrupt_exception &) {
    pending.kind = hxgPendingKind::INTERRUPT;
    pending.identifier.clear();
    pending.message.clear();
  }
  for (int k = 0; k < nout; k++) out[k] = nullptr;
  return false;
}

bool hxgHostErrorPending(void) { return pending.kind != hxgPendingKind::NONE; }

void hxgSetBadResult(const char *fmt, ...)
{
  if (pending.kind != hxgPendingKind::NONE) return;
  char msg[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  pending.kind = hxgPendingKind::BAD_RESULT;
  pending.identifier.clear();
  pending.message = msg;
}

void hxgClearPendingHostError(void)
{
  pending.kind = hxgPendingKind::NONE;
  pending.identifier.clear();
  pending.message.clear();
}

bool hxgRaisePendingHostError(const char *function)
{
  if (pending.kind == hxgPendingKind::NONE) return false;
  hxgPendingError e = pending;
  hxgClearPendingHostError();
  switch (e.kind) {
    case hxgPendingKind::HOST_ERROR:
      mexErrMsgIdAndTxt(e.identifier.c_str(), "%s", e.message.c_str());
      break;
    case hxgPendingKind::INTERRUPT:
      reraiseInterrupt();
      break;
    case hxgPendingKind::BAD_RESULT:
      hxgReport(HXG_ERROR, function, "%s", e.message.c_str());
      break;
    case hxgPendingKind::NONE:
      break;
  }
  return true;
}

mxArray *hxgShareHostValue(const mxArray *value)
{
  mxArray *in[2] = {mxCreateString("horzcat"), const_cast<mxArray *>(value)};
  mxArray *out[1] = {nullptr};
  try {
    mexCallMATLAB(1, out, 2, in, "builtin");
  } catch (const octave::execution_exception &) {
    hxgRecoverInterpreter();
    out[0] = nullptr;
  }
  mxDestroyArray(in[0]);
  return out[0] != nullptr ? out[0] : mxDuplicateArray(value);
}

hxgHostCall::~hxgHostCall()
{
  for (int k = 0; k < nin_; k++)
    if (owned_[k] && in_[k] != nullptr) mxDestroyArray(in_[k]);
  for (mxArray *r : out_)
    if (r != nullptr) mxDestroyArray(r);
}

void hxgHostCall::own(mxArray *a)
{
  in_[nin_] = a;
  owned_[nin_] = true;
  nin_++;
}

void hxgHostCall::pass(const mxArray *a)
{
  /* The host only reads its inputs; the MEX interface wants them non-const. */
  in_[nin_] = const_cast<mxArray *>(a);
  owned_[nin_] = false;
  nin_++;
}

void hxgHostCall::vector(N_Vector v, long int n)
{
  mxArray *a = mxCreateDoubleMatrix(n, 1, mxREAL);
  if (v != nullptr) GetData(v, mxGetPr(a), n);
  own(a);
}

bool hxgHostCall::run(int nout)
{
  return hxgCallHost(nout, out_.data(), nin_, in_.data(), name_);
}

const double *hxgHostCall::checkedData(long int rows, long int cols, bool any_shape)
{
  const mxArray *r = out_[0];
  if (r == nullptr) {
    hxgSetBadResult("The %s returned no result.", what_);
    return nullptr;
  }
  const char *expected = any_shape ? "a full double vector" : "a full double matrix";
  if (mxIsSparse(r)) {
    hxgSetBadResult("The %s returned a sparse matrix; %s is expected.", what_, expected);
    return nullptr;
  }
  if (!mxIsDouble(r)) {
    hxgSetBadResult("The %s returned a value of class %s; %s is expected.", what_,
                    className(r), expected);
    return nullptr;
  }
  if (mxIsComplex(r)) {
    hxgSetBadResult("The %s returned complex values; real values are expected.", what_);
    return nullptr;
  }
  long int m = static_cast<long int>(mxGetM(r));
  long int n = static_cast<long int>(mxGetN(r));
  if (any_shape ? m * n != rows * cols : (m != rows || n != cols)) {
    if (any_shape)
      hxgSetBadResult("The %s returned %ld values; %ld are expected.", what_, m * n,
                      rows * cols);
    else
      hxgSetBadResult("The %s returned a %ld-by-%ld matrix; %ld-by-%ld is expected.", what_,
                      m, n, rows, cols);
    return nullptr;
  }
  /* mxGetPr of an array without elements may be null; nothing is read then. */
  static const double none = 0.0;
  const double *data = mxGetPr(r);
  return data != nullptr ? data : &none;
}

const double *hxgHostCall::vectorResult(long int n) { return checkedData(n, 1, true); }

const double *hxgHostCall::matrixResult(long int rows, long int cols)
{
  return checkedData(rows, cols, false);
}

bool hxgHostCall::flagResult(int k, int *flag)
{
  const mxArray *r = out_[k];
  *flag = 0;
  if (r == nullptr) return true;
  if (!(mxIsNumeric(r) || mxIsLogical(r)) || mxIsComplex(r) || mxIsSparse(r) ||
      mxGetNumberOfElements(r) < 1) {
    hxgSetBadResult("The flag (second output) of the %s is not a real number.", what_);
    return false;
  }
  double v = mxGetScalar(r);
  if (v != v) v = -1.0;  /* NaN can only mean failure */
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  *flag = static_cast<int>(v);
  return true;
}

mxArray *hxgHostCall::takeNonEmpty(int k)
{
  mxArray *r = out_[k];
  if (r == nullptr || mxIsEmpty(r)) return nullptr;
  out_[k] = nullptr;
  return r;
}
