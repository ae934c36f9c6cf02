/*
 * Dispatcher calls with Octave values (see hxg_octcall.h): inputs built
 * from the integrator's vectors, the call by name or in process, and the
 * checks that a result has the shape and type the integrator needs before
 * anything is read from it.
 */
#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include <dlfcn.h>

#include <octave/oct.h>
#include <octave/ov-re-mat.h>
#include <octave/ov-scalar.h>
#include <octave/file-ops.h>
#include <octave/mxarray.h>
#include <octave/interpreter.h>
#include <octave/parse.h>
#include <octave/quit.h>

#include "hxg_dispatchers.h"
#include "hxg_interp.h"
#include "hxg_octcall.h"
#include "nvm.h"

/* What the module keeps of a dispatcher during the module call in
 * progress. A solve calls the same few thousands of times: the function
 * is looked up at the first call (a file changed meanwhile is noticed at
 * the next module call; holding the function keeps its file loaded even
 * if a user function clears it), and the inputs of the latest call stay
 * in the list, where one that nothing else refers to any more (the user
 * function kept no copy) is refilled in place instead of built anew. */
struct hxgDispatcherState {
  const char *name = nullptr;       /* the wrappers' name (compared by address) */
  octave_value fcn;                 /* the function found by the name, once found */
  const hxgDispatcher *own = nullptr;  /* set when fcn is the module's own dispatcher */
  octave_value_list in;             /* the inputs of the latest call */
  hxgDispatchLists lists;           /* its results and the user function's inputs */
  bool busy = false;                /* a call of it is in progress */
};

/* The lists of a call whose dispatcher has no state of its own, and what
 * is read from the results. Held as optional: an empty list or array
 * allocates already. */
struct hxgHostCall::Frame {
  std::optional<octave_value_list> in;
  std::optional<hxgDispatchLists> lists;
  bool done = false;            /* the call succeeded */
  std::optional<NDArray> full;  /* result 0 made full, when it was another double value */
  double scalar = 0.0;          /* result 0 when it is a real double scalar */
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

constexpr int HXG_DISPATCHER_STATES = 24;
hxgDispatcherState states[HXG_DISPATCHER_STATES];
int nstates = 0;

/* The state of the dispatcher called name, a new one if need be, marked
 * busy; none when all are taken or it is busy with another call. */
hxgDispatcherState *stateOf(const char *name) {
  hxgDispatcherState *s = nullptr;
  for (int k = 0; k < nstates && s == nullptr; k++)
    if (states[k].name == name) s = &states[k];
  if (s == nullptr && nstates < HXG_DISPATCHER_STATES) {
    s = &states[nstates++];
    s->name = name;
  }
  if (s == nullptr || s->busy) return nullptr;
  s->busy = true;
  return s;
}

/* The array of a full real double matrix, none for another value. Read
 * in place: a copy of an array, even of its dimensions, allocates. */
const NDArray *fullMatrixOf(const octave_value &v) {
  if (v.type_id() != octave_matrix::static_type_id()) return nullptr;
  return &static_cast<const octave_matrix &>(v.get_rep()).matrix_ref();
}

/* The value of an input when nothing else refers to it, else none. */
octave_base_value *unshared(const octave_value &input) {
  if (!input.is_defined() || input.get_count() != 1) return nullptr;
  return input.internal_rep();
}

/* The data of the input's column when it has len elements and may be
 * written (a copy that the user kept of the data is left alone); else
 * none. */
double *reusableColumn(const octave_value &input, octave_idx_type len) {
  octave_base_value *rep = unshared(input);
  if (rep == nullptr || rep->type_id() != octave_matrix::static_type_id()) return nullptr;
  NDArray &a = static_cast<octave_matrix *>(rep)->matrix_ref();
  if (a.numel() != len || a.is_shared()) return nullptr;
  return a.fortran_vec();
}

/* True for the value of a 0-by-0 double matrix. */
bool isEmptyMatrix(const octave_value &v) {
  const NDArray *a = fullMatrixOf(v);
  return a != nullptr && a->ndims() == 2 && a->rows() == 0 && a->cols() == 0;
}

/* True for a host array that the MEX interface made, holding a 0-by-0
 * real full double matrix (a record's default user data): converting it
 * builds a new value at every call. */
bool isMadeEmptyMatrix(const mxArray *a) {
  return a != nullptr && !a->is_octave_value() && a->is_double() && !a->is_complex() &&
         !a->is_sparse() && a->get_number_of_dimensions() == 2 && a->get_m() == 0 &&
         a->get_n() == 0;
}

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

/* The folder of this module's file, as Octave loaded it and canonical;
 * empty when unknown. */
struct hxgModuleFolder {
  std::string loaded;
  std::string canonical;
};

hxgModuleFolder findModuleFolder() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&hxgForgetDispatchers), &info) == 0 ||
      info.dli_fname == nullptr)
    return hxgModuleFolder();
  std::string file = info.dli_fname;
  std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return hxgModuleFolder();
  std::string folder = file.substr(0, slash);
  return {folder, octave::sys::canonicalize_file_name(folder)};
}

/* True when file is name.oct in the module's folder. The file name of a
 * dispatcher found on the path usually starts with the same absolute
 * folder as the module's own; only other names are resolved, which takes
 * system calls. */
bool besideModule(const std::string &file, const char *name) {
  /* A loaded module's file stays where it is. */
  static const hxgModuleFolder folder = findModuleFolder();
  if (folder.canonical.empty() || file.empty()) return false;
  const std::string leaf = std::string("/") + name + ".oct";
  if (folder.loaded[0] == '/' && file == folder.loaded + leaf) return true;
  std::string canonical = octave::sys::canonicalize_file_name(file);
  return !canonical.empty() &&
         canonical == octave::sys::canonicalize_file_name(folder.canonical + leaf);
}

/* The module's own dispatcher when fcn is the compiled function of that
 * name installed beside the module, else none: a function of another
 * file that the user put first on the path is called as found. */
const hxgDispatcher *ownDispatcher(const char *name, const octave_value &fcn) {
  octave_function *f = fcn.function_value(true);
  if (f == nullptr || !f->is_dld_function() || !besideModule(f->fcn_file_name(), name))
    return nullptr;
  return hxgDispatcherNamed(name);
}

/* Looks the dispatcher of state s up, unless it was found before. */
void lookUp(hxgDispatcherState &s) {
  if (s.fcn.is_defined()) return;
  octave_value fcn = lookUpDispatcher(s.name);
  if (!fcn.is_function()) return;
  s.fcn = fcn;
  s.own = ownDispatcher(s.name, fcn);
}

/* Runs the module's own dispatcher d as Octave runs a compiled function
 * called by name: its results are made storable, and a lone undefined
 * result means none. */
void runInProcess(const hxgDispatcher *d, const octave_value_list &in,
                  hxgDispatchLists &lists) {
  hxgDispatcherRun(d, in, lists);
  octave_value_list &out = lists.out;
  out.make_storable_values();
  if (out.length() == 1 && out(0).is_undefined()) out.clear();
}

/* Calls the dispatcher called name (with state s, if any) for nout
 * results, which go to lists.out. */
void callDispatcher(const char *name, hxgDispatcherState *s, const octave_value_list &in,
                    int nout, hxgDispatchLists &lists) {
  octave_value fcn;
  if (s != nullptr) {
    lookUp(*s);
    if (s->own != nullptr) {
      runInProcess(s->own, in, lists);
      return;
    }
    fcn = s->fcn;
  } else {
    fcn = lookUpDispatcher(name);
  }
  if (fcn.is_function())
    lists.out = octave::feval(fcn.function_value(), in, nout);
  else
    lists.out = octave::feval(name, in, nout);  /* reports the missing function */
}

/* Rows, and all further dimensions counted as columns. */
void rowsAndColumns(const dim_vector &dv, long int *m, long int *n) {
  *m = dv(0);
  *n = 1;
  for (int k = 1; k < dv.ndims(); k++) *n *= dv(k);
}

/* The first element of a real numeric or logical value, as a double. */
double firstElement(const octave_value &v) {
  if (v.numel() == 1) return v.double_value();
  return v.array_value()(0);
}

}  // namespace

void hxgForgetDispatchers(void) {
  for (int k = 0; k < nstates; k++) states[k] = hxgDispatcherState();
  nstates = 0;
}

hxgHostCall::hxgHostCall(const char *dispatcher, const char *what)
    : name_(dispatcher), what_(what), state_(stateOf(dispatcher)) {
  static_assert(sizeof(Frame) <= FRAME_BYTES, "hxgHostCall::FRAME_BYTES is too small");
  static_assert(alignof(Frame) <= 16, "hxgHostCall::frame_ is not aligned enough");
  Frame *f = new (frame_) Frame;
  if (state_ != nullptr) return;
  f->in.emplace();
  f->lists.emplace();
}

/* The results are let go as the call ends (the list stays for the next
 * call): one that is also an input would otherwise keep that input from
 * being refilled. */
hxgHostCall::~hxgHostCall() {
  if (state_ != nullptr) {
    octave_value_list &out = state_->lists.out;
    for (octave_idx_type k = 0; k < out.length(); k++) out(k) = octave_value();
    state_->busy = false;
  }
  frame().~Frame();
}

hxgHostCall::Frame &hxgHostCall::frame() { return *reinterpret_cast<Frame *>(frame_); }

octave_value_list &hxgHostCall::inputs() {
  return state_ != nullptr ? state_->in : *frame().in;
}

hxgDispatchLists &hxgHostCall::lists() {
  return state_ != nullptr ? state_->lists : *frame().lists;
}

/* The list grows at the first calls only. */
octave_value &hxgHostCall::nextInput() { return inputs()(nin_++); }

void hxgHostCall::pass(const void *host_value) {
  auto *a = static_cast<const mxArray *>(host_value);
  octave_value &input = nextInput();
  if (isEmptyMatrix(input) && isMadeEmptyMatrix(a)) return;
  input = mxArray::as_octave_value(a);
}

void hxgHostCall::scalar(double v) {
  octave_value &input = nextInput();
  octave_base_value *rep = unshared(input);
  if (rep != nullptr && rep->type_id() == octave_scalar::static_type_id())
    static_cast<octave_scalar *>(rep)->scalar_ref() = v;
  else
    input = octave_value(v);
}

void hxgHostCall::empty() {
  octave_value &input = nextInput();
  if (!isEmptyMatrix(input)) input = octave_value(Matrix());
}

void hxgHostCall::logical(bool v) { nextInput() = octave_value(v); }

void hxgHostCall::vector(N_Vector v, long int n) { vectors(v != nullptr ? &v : nullptr, 1, n); }

void hxgHostCall::vectors(const N_Vector *v, int count, long int n) {
  octave_value &input = nextInput();
  if (double *dst = reusableColumn(input, n * count))
    fillColumn(dst, v, count, n);
  else
    input = columnOf(v, count, n);
}

bool hxgHostCall::run(int nout) {
  if (hxgHostErrorPending()) return false;
  Frame &f = frame();
  octave_value_list &in = inputs();
  in.resize(nin_);
  try {
    callDispatcher(name_, state_, in, nout, lists());
    f.done = true;
    return true;
  } catch (const octave::execution_exception &e) {
    hxgKeepHostError(e.identifier().c_str(), e.message().c_str());
    hxgRecoverInterpreter();
  } catch (const octave::interrupt_exception &) {
    hxgKeepInterrupt();
  }
  return false;
}

const octave_value *hxgHostCall::resultAt(int k) {
  const octave_value_list &out = lists().out;
  if (!frame().done || out.length() <= k || out(k).is_undefined()) return nullptr;
  return &out(k);
}

const double *hxgHostCall::checkedData(long int rows, long int cols, bool any_shape) {
  const octave_value *r = resultAt(0);
  if (r == nullptr) {
    hxgSetBadResult("The %s returned no result.", what_);
    return nullptr;
  }
  const char *expected = any_shape ? "a full double vector" : "a full double matrix";
  if (r->issparse()) {
    hxgSetBadResult("The %s returned a sparse matrix; %s is expected.", what_, expected);
    return nullptr;
  }
  if (!r->is_double_type()) {
    hxgSetBadResult("The %s returned a value of class %s; %s is expected.", what_,
                    r->class_name().c_str(), expected);
    return nullptr;
  }
  if (r->iscomplex()) {
    hxgSetBadResult("The %s returned complex values; real values are expected.", what_);
    return nullptr;
  }
  const NDArray *a = fullMatrixOf(*r);
  long int m = 0;
  long int n = 0;
  if (a != nullptr)
    rowsAndColumns(a->dims(), &m, &n);
  else
    rowsAndColumns(r->dims(), &m, &n);
  if (any_shape ? m * n != rows * cols : (m != rows || n != cols)) {
    if (any_shape)
      hxgSetBadResult("The %s returned %ld values; %ld are expected.", what_, m * n,
                      rows * cols);
    else
      hxgSetBadResult("The %s returned a %ld-by-%ld matrix; %ld-by-%ld is expected.", what_,
                      m, n, rows, cols);
    return nullptr;
  }
  /* A full double matrix is read in place, a scalar (an event function's
   * usual result) as it is; other double values (a range, a diagonal
   * matrix) are made full here. */
  static const double none = 0.0;
  if (a != nullptr) return a->numel() > 0 ? a->data() : &none;
  Frame &f = frame();
  if (r->is_real_scalar()) {
    f.scalar = r->double_value();
    return &f.scalar;
  }
  const NDArray &full = f.full.emplace(r->array_value());
  return full.numel() > 0 ? full.data() : &none;
}

const double *hxgHostCall::vectorResult(long int n) { return checkedData(n, 1, true); }

const double *hxgHostCall::matrixResult(long int rows, long int cols) {
  return checkedData(rows, cols, false);
}

bool hxgHostCall::flagResult(int k, int *flag) {
  *flag = 0;
  const octave_value *r = resultAt(k);
  if (r == nullptr) return true;
  if (!(r->isnumeric() || r->islogical()) || r->iscomplex() || r->issparse() ||
      r->numel() < 1) {
    hxgSetBadResult("The flag (second output) of the %s is not a real number.", what_);
    return false;
  }
  double v = firstElement(*r);
  if (v != v) v = -1.0;  /* NaN can only mean failure */
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  *flag = static_cast<int>(v);
  return true;
}

bool hxgHostCall::logicalTrueResult() {
  const octave_value *r = resultAt(0);
  return r != nullptr && r->islogical() && r->numel() == 1 && r->bool_value();
}

void *hxgShareValue(const void *value) {
  if (value == nullptr) return nullptr;
  return new mxArray(false, mxArray::as_octave_value(static_cast<const mxArray *>(value)));
}

void *hxgHostCall::takeNonEmpty(int k) {
  const octave_value *r = resultAt(k);
  if (r == nullptr || hxgIsEmptyValue(*r)) return nullptr;
  /* Interleaved complex storage is off in this module's MEX interface. */
  return new mxArray(false, *r);
}
