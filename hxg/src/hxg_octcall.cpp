/*
 * Dispatcher calls with Octave values (see hxg_octcall.h): inputs built
 * from the integrator's vectors, the call by name, and the checks that a
 * result has the shape and type the integrator needs before anything is
 * read from it.
 */
#include <algorithm>
#include <new>

#include <octave/oct.h>
#include <octave/ov-re-mat.h>
#include <octave/ov-scalar.h>
#include <octave/mxarray.h>
#include <octave/interpreter.h>
#include <octave/parse.h>
#include <octave/quit.h>

#include "hxg_interp.h"
#include "hxg_octcall.h"
#include "nvm.h"

struct hxgHostCall::Frame {
  octave_value_list in;
  int nin = 0;
  octave_value_list out;
  NDArray result;  /* keeps the data of result 0 alive while it is read */
  double scalar = 0.0;  /* result 0 when it is a real double scalar */
};

namespace {

/* Fills dst with the count vectors of length n (zeros for none). */
void fillColumn(double *dst, const N_Vector *v, int count, long int n) {
  for (int k = 0; k < count; k++) {
    if (v != nullptr && v[k] != nullptr)
      GetData(v[k], dst + k * n, n);
    else
      std::fill(dst + k * n, dst + (k + 1) * n, 0.0);
  }
}

/* Inputs built by the module are column vectors of doubles. */
octave_value columnOf(const N_Vector *v, int count, long int n) {
  NDArray a(dim_vector(n * count, 1));
  fillColumn(a.fortran_vec(), v, count, n);
  return octave_value(a);
}

/* The inputs of the module call in progress, one per dispatcher and input
 * position, kept for the next call of the same dispatcher: a solve makes
 * thousands of calls with inputs of the same sizes, and an input that
 * nothing but this list holds any more (the user function kept no copy)
 * is refilled in place instead of built anew. */
struct hxgKeptInput {
  const char *dispatcher;
  int position;
  octave_value value;
};
constexpr int HXG_KEPT_INPUTS = 24;
hxgKeptInput kept[HXG_KEPT_INPUTS];
int nkept = 0;

/* The slot of (dispatcher, position), a new one if need be; none when the
 * list is full. */
hxgKeptInput *keptInput(const char *dispatcher, int position) {
  for (int k = 0; k < nkept; k++)
    if (kept[k].dispatcher == dispatcher && kept[k].position == position) return &kept[k];
  if (nkept == HXG_KEPT_INPUTS) return nullptr;
  kept[nkept] = {dispatcher, position, octave_value()};
  return &kept[nkept++];
}

/* The value of slot when nothing else refers to it, else none. */
octave_base_value *unshared(hxgKeptInput *slot) {
  if (slot == nullptr || !slot->value.is_defined() || slot->value.get_count() != 1)
    return nullptr;
  return slot->value.internal_rep();
}

/* The data of the slot's column when it has len elements and may be
 * written (a copy that the user kept of the data is left alone); else
 * none. */
double *reusableColumn(hxgKeptInput *slot, octave_idx_type len) {
  auto *m = dynamic_cast<octave_matrix *>(unshared(slot));
  if (m == nullptr) return nullptr;
  NDArray &a = m->matrix_ref();
  if (a.numel() != len || a.is_shared()) return nullptr;
  return a.fortran_vec();
}

/* The dispatchers found during the module call in progress. A solve
 * calls the same few thousands of times; a file changed meanwhile is
 * noticed at the next module call. Holding the function keeps its file
 * loaded even if a user function clears it. */
struct hxgKnownDispatcher {
  const char *name;
  octave_value fcn;
};
constexpr int HXG_KNOWN_DISPATCHERS = 8;
hxgKnownDispatcher known[HXG_KNOWN_DISPATCHERS];
int nknown = 0;

/* The dispatchers are functions on the load path. Looking for one there
 * alone (which still notices a changed or removed file) is several times
 * cheaper than the general lookup by name, which first tries subfunctions,
 * private folders, class methods and the like, and cost more than a small
 * user function. */
octave_value lookUpDispatcher(const char *name) {
  octave::interpreter *interp = octave::interpreter::the_interpreter();
  if (interp == nullptr) return octave_value();
  return interp->get_symbol_table().find_user_function(name);
}

octave_value findDispatcher(const char *name) {
  for (int k = 0; k < nknown; k++)
    if (known[k].name == name) return known[k].fcn;
  octave_value fcn = lookUpDispatcher(name);
  if (fcn.is_function() && nknown < HXG_KNOWN_DISPATCHERS) known[nknown++] = {name, fcn};
  return fcn;
}

/* The first element of a real numeric or logical value, as a double. */
double firstElement(const octave_value &v) {
  if (v.numel() == 1) return v.double_value();
  return v.array_value()(0);
}

}  // namespace

void hxgForgetDispatchers(void) {
  for (int k = 0; k < nknown; k++) known[k] = {nullptr, octave_value()};
  nknown = 0;
  for (int k = 0; k < nkept; k++) kept[k] = {nullptr, 0, octave_value()};
  nkept = 0;
}

hxgHostCall::hxgHostCall(const char *dispatcher, const char *what)
    : name_(dispatcher), what_(what) {
  static_assert(sizeof(Frame) <= FRAME_BYTES, "hxgHostCall::FRAME_BYTES is too small");
  static_assert(alignof(Frame) <= 16, "hxgHostCall::frame_ is not aligned enough");
  Frame *f = new (frame_) Frame;
  f->in.resize(MAX_IN);
}

hxgHostCall::~hxgHostCall() { frame().~Frame(); }

hxgHostCall::Frame &hxgHostCall::frame() { return *reinterpret_cast<Frame *>(frame_); }

void hxgHostCall::pass(const void *host_value) {
  Frame &f = frame();
  f.in(f.nin++) = mxArray::as_octave_value(static_cast<const mxArray *>(host_value));
}

void hxgHostCall::scalar(double v) {
  Frame &f = frame();
  hxgKeptInput *slot = keptInput(name_, f.nin);
  if (auto *s = dynamic_cast<octave_scalar *>(unshared(slot))) {
    s->scalar_ref() = v;
  } else if (slot != nullptr) {
    slot->value = octave_value(v);
  } else {
    f.in(f.nin++) = octave_value(v);
    return;
  }
  f.in(f.nin++) = slot->value;
}

void hxgHostCall::empty() {
  Frame &f = frame();
  f.in(f.nin++) = octave_value(Matrix());
}

void hxgHostCall::logical(bool v) {
  Frame &f = frame();
  f.in(f.nin++) = octave_value(v);
}

void hxgHostCall::vector(N_Vector v, long int n) { vectors(v != nullptr ? &v : nullptr, 1, n); }

void hxgHostCall::vectors(const N_Vector *v, int count, long int n) {
  Frame &f = frame();
  hxgKeptInput *slot = keptInput(name_, f.nin);
  if (double *dst = reusableColumn(slot, n * count)) {
    fillColumn(dst, v, count, n);
  } else if (slot != nullptr) {
    slot->value = columnOf(v, count, n);
  } else {
    f.in(f.nin++) = columnOf(v, count, n);
    return;
  }
  f.in(f.nin++) = slot->value;
}

bool hxgHostCall::run(int nout) {
  if (hxgHostErrorPending()) return false;
  Frame &f = frame();
  f.in.resize(f.nin);
  try {
    octave_value fcn = findDispatcher(name_);
    if (fcn.is_function())
      f.out = octave::feval(fcn.function_value(), f.in, nout);
    else
      f.out = octave::feval(name_, f.in, nout);  /* reports the missing function */
    return true;
  } catch (const octave::execution_exception &e) {
    hxgKeepHostError(e.identifier().c_str(), e.message().c_str());
    hxgRecoverInterpreter();
  } catch (const octave::interrupt_exception &) {
    hxgKeepInterrupt();
  }
  f.out = octave_value_list();
  return false;
}

const double *hxgHostCall::checkedData(long int rows, long int cols, bool any_shape) {
  Frame &f = frame();
  if (f.out.length() < 1 || f.out(0).is_undefined()) {
    hxgSetBadResult("The %s returned no result.", what_);
    return nullptr;
  }
  const octave_value &r = f.out(0);
  const char *expected = any_shape ? "a full double vector" : "a full double matrix";
  if (r.issparse()) {
    hxgSetBadResult("The %s returned a sparse matrix; %s is expected.", what_, expected);
    return nullptr;
  }
  if (!r.is_double_type()) {
    hxgSetBadResult("The %s returned a value of class %s; %s is expected.", what_,
                    r.class_name().c_str(), expected);
    return nullptr;
  }
  if (r.iscomplex()) {
    hxgSetBadResult("The %s returned complex values; real values are expected.", what_);
    return nullptr;
  }
  /* Rows, and all further dimensions counted as columns. */
  const dim_vector dv = r.dims();
  long int m = dv(0);
  long int n = 1;
  for (int k = 1; k < dv.ndims(); k++) n *= dv(k);
  if (any_shape ? m * n != rows * cols : (m != rows || n != cols)) {
    if (any_shape)
      hxgSetBadResult("The %s returned %ld values; %ld are expected.", what_, m * n,
                      rows * cols);
    else
      hxgSetBadResult("The %s returned a %ld-by-%ld matrix; %ld-by-%ld is expected.", what_,
                      m, n, rows, cols);
    return nullptr;
  }
  /* A scalar (an event function's usual result) is read as it is; a full
   * double matrix shares its data; other double values (a range, a
   * diagonal matrix) are made full here. */
  if (r.is_real_scalar()) {
    f.scalar = r.double_value();
    return &f.scalar;
  }
  f.result = r.array_value();
  static const double none = 0.0;
  return f.result.numel() > 0 ? f.result.data() : &none;
}

const double *hxgHostCall::vectorResult(long int n) { return checkedData(n, 1, true); }

const double *hxgHostCall::matrixResult(long int rows, long int cols) {
  return checkedData(rows, cols, false);
}

bool hxgHostCall::flagResult(int k, int *flag) {
  Frame &f = frame();
  *flag = 0;
  if (f.out.length() <= k || f.out(k).is_undefined()) return true;
  const octave_value &r = f.out(k);
  if (!(r.isnumeric() || r.islogical()) || r.iscomplex() || r.issparse() || r.numel() < 1) {
    hxgSetBadResult("The flag (second output) of the %s is not a real number.", what_);
    return false;
  }
  double v = firstElement(r);
  if (v != v) v = -1.0;  /* NaN can only mean failure */
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  *flag = static_cast<int>(v);
  return true;
}

bool hxgHostCall::logicalTrueResult() {
  Frame &f = frame();
  if (f.out.length() < 1 || f.out(0).is_undefined()) return false;
  const octave_value &r = f.out(0);
  return r.islogical() && r.numel() == 1 && r.bool_value();
}

void *hxgHostCall::takeNonEmpty(int k) {
  Frame &f = frame();
  if (f.out.length() <= k || f.out(k).is_undefined() || f.out(k).isempty()) return nullptr;
  /* Interleaved complex storage is off in this module's MEX interface. */
  return new mxArray(false, f.out(k));
}
