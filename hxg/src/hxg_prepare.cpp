/*
 * Option structures and set-up inputs completed by the module (see
 * hxg_prepare.h). Each step either gives exactly what the front end's
 * interpreted code would give or gives up, and a mode that gives up
 * answers [] with nothing changed.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include <octave/oct.h>
#include <octave/mxarray.h>
#include <octave/mexproto.h>

#include "hxg_callable.h"
#include "hxg_option_rows.h"
#include "hxg_prepare.h"

namespace {

/* The rows of one call: the table rows of the structures asked for, and
 * the value of each, undefined while not set. */
struct hxgOptionValues {
  std::vector<int> rows;
  std::vector<octave_value> values;
};

octave_value input(const void *in) {
  return mxArray::as_octave_value(static_cast<const mxArray *>(in));
}

bool isTextRow(const octave_value &v) {
  return v.is_string() && v.ndims() == 2 && v.rows() == 1;
}

/* The rows of the structures named in the cell structures. */
bool selectRows(const octave_value &structures, hxgOptionValues *o) {
  if (!structures.iscell()) return false;
  const Cell names = structures.cell_value();
  std::vector<std::string> wanted;
  for (octave_idx_type k = 0; k < names.numel(); k++) {
    if (!isTextRow(names(k))) return false;
    wanted.push_back(names(k).string_value());
  }
  for (int r = 0; r < hxgOptionRowCount(); r++)
    for (const std::string &w : wanted)
      if (w == hxgOptionRowStructure(r)) {
        o->rows.push_back(r);
        break;
      }
  o->values.assign(o->rows.size(), octave_value());
  return true;
}

/* The position among o's rows of the option called name in any case, or
 * -1. */
int rowNamed(const hxgOptionValues &o, const std::string &name) {
  for (size_t i = 0; i < o.rows.size(); i++)
    if (strcasecmp(name.c_str(), hxgOptionRowName(o.rows[i])) == 0) return static_cast<int>(i);
  return -1;
}

/* Exactly o's option names, in order: the fields of a structure that the
 * setters made. */
bool areOptionNames(const string_vector &keys, const hxgOptionValues &o) {
  if (static_cast<size_t>(keys.numel()) != o.rows.size()) return false;
  for (size_t i = 0; i < o.rows.size(); i++)
    if (keys(i) != hxgOptionRowName(o.rows[i])) return false;
  return true;
}

/* The values of a scalar structure, by option name in any case; false on
 * a field that is no option. The values are read by position: those of
 * keys, in order. */
bool takeStructure(const octave_value &v, hxgOptionValues *o) {
  if (!v.isstruct() || v.numel() != 1) return false;
  const octave_scalar_map m = v.scalar_map_value();
  const string_vector keys = m.fieldnames();
  const bool canonical = areOptionNames(keys, *o);
  for (octave_idx_type k = 0; k < keys.numel(); k++) {
    int i = canonical ? static_cast<int>(k) : rowNamed(*o, keys(k));
    if (i < 0) return false;
    o->values[i] = m.contents(k);
  }
  return true;
}

/* NAME, VALUE pairs from args(first) on, after an optional structure. */
bool takeArguments(const octave_value_list &args, int first, hxgOptionValues *o) {
  int a = first;
  if (a < args.length() && args(a).isstruct()) {
    if (!takeStructure(args(a), o)) return false;
    a++;
  }
  if ((args.length() - a) % 2 != 0) return false;
  for (; a < args.length(); a += 2) {
    if (!isTextRow(args(a))) return false;
    int i = rowNamed(*o, args(a).string_value());
    if (i < 0) return false;
    o->values[i] = args(a + 1);
  }
  return true;
}

/* The field names of a whole structure of the rows, made once for each
 * selection (there are a few): a structure built on them needs no name
 * lookup per field. */
const octave_fields &wholeStructureFields(const std::vector<int> &rows) {
  static std::vector<std::pair<std::vector<int>, octave_fields>> made;
  for (const auto &m : made)
    if (m.first == rows) return m.second;
  string_vector names(static_cast<octave_idx_type>(rows.size()));
  for (size_t i = 0; i < rows.size(); i++) names(i) = hxgOptionRowName(rows[i]);
  made.emplace_back(rows, octave_fields(names));
  return made.back().second;
}

/* The structure of o, fields in the table's order; an option not set is
 * the empty matrix, or has no field when set_only (the option readers take
 * a missing field and an empty one alike, and a set-up reads its options
 * faster without the empty ones). */
octave_value optionStructure(const hxgOptionValues &o, bool set_only) {
  if (!set_only) {
    octave_scalar_map m(wholeStructureFields(o.rows));
    const octave_value empty = Matrix();
    for (size_t i = 0; i < o.rows.size(); i++) {
      const octave_value &v = o.values[i];
      m.contents(static_cast<octave_idx_type>(i)) = v.is_defined() ? v : empty;
    }
    return m;
  }
  octave_scalar_map m;
  for (size_t i = 0; i < o.rows.size(); i++) {
    const octave_value &v = o.values[i];
    bool set = v.is_defined() && !v.isempty();
    if (set) m.setfield(hxgOptionRowName(o.rows[i]), v);
  }
  return m;
}

const octave_value *valueOf(const hxgOptionValues &o, const char *name) {
  for (size_t i = 0; i < o.rows.size(); i++)
    if (std::strcmp(hxgOptionRowName(o.rows[i]), name) == 0) return &o.values[i];
  return nullptr;
}

bool isSetIn(const hxgOptionValues &o, const char *name) {
  const octave_value *v = valueOf(o, name);
  return v != nullptr && v->is_defined() && !v->isempty();
}

/* An option that stays as it is: the plain [] that an option not given
 * is. */
bool isPlainEmpty(const octave_value &v) {
  return v.is_undefined() || (v.is_double_type() && !v.iscomplex() && !v.issparse() &&
                              v.ndims() == 2 && v.rows() == 0 && v.columns() == 0);
}

/* A Krylov solver takes its "JacobianFn" as the product J v. */
bool krylovChosen(const hxgOptionValues &o, bool *krylov) {
  *krylov = false;
  const octave_value *v = valueOf(o, "LinearSolver");
  if (v == nullptr || v->is_undefined() || v->isempty()) return true;
  if (!isTextRow(*v)) return false;
  const std::string s = v->string_value();
  *krylov = s == "GMRES" || s == "BiCGStab" || s == "TFQMR";
  return true;
}

/* Every function option in the dispatchers' form. */
bool convertFunctions(const char *who, hxgOptionValues *o) {
  bool krylov = false;
  if (!krylovChosen(*o, &krylov)) return false;
  for (size_t i = 0; i < o->rows.size(); i++) {
    int r = o->rows[i];
    if (!hxgOptionRowIsFunction(r) || isPlainEmpty(o->values[i])) continue;
    octave_value c;
    if (!hxgCallableOf(o->values[i], who, hxgOptionRowName(r), hxgOptionRowResults(r), krylov,
                       &c))
      return false;
    o->values[i] = c;
  }
  return true;
}

/* A forward set-up also checks a monitor against its data and counts the
 * event functions by calling them; both are left to the front end. */
bool forwardChecksNeeded(const char *who, const hxgOptionValues &o) {
  if (std::strcmp(who, "HalyxInit") != 0 && std::strcmp(who, "HalyxReInit") != 0) return false;
  return isSetIn(o, "MonitorFn") || (isSetIn(o, "RootsFn") && !isSetIn(o, "NumRoots"));
}

/* The completed options of a set-up: any empty value keeps every
 * default. */
bool setUpOptions(const octave_value &options, const char *who, hxgOptionValues *o) {
  if (!options.isempty() && !takeStructure(options, o)) return false;
  if (!convertFunctions(who, o)) return false;
  return !forwardChecksNeeded(who, *o);
}

bool allFinite(const NDArray &a) {
  for (octave_idx_type k = 0; k < a.numel(); k++)
    if (!std::isfinite(a(k))) return false;
  return true;
}

bool isRealDouble(const octave_value &v) {
  return v.is_double_type() && !v.iscomplex() && !v.issparse() && v.ndims() == 2;
}

/* The initial values of a set-up, the cell {t0, y0} (both finite) or {v}
 * (not checked for finite values, as the quadratures' initial values),
 * with the vector as a column; none for {}. */
bool initialValues(const octave_value &given, octave_value *t, octave_value *y) {
  if (!given.iscell() || given.numel() > 2) return false;
  const Cell c = given.cell_value();
  if (c.numel() == 0) return true;
  const octave_value &v = c(c.numel() - 1);
  if (!isRealDouble(v) || v.numel() < 1 || (v.rows() != 1 && v.columns() != 1)) return false;
  NDArray a = v.array_value();
  if (c.numel() == 2) {
    const octave_value &t0 = c(0);
    if (!isRealDouble(t0) || t0.numel() != 1 || !std::isfinite(t0.double_value()) ||
        !allFinite(a))
      return false;
    *t = octave_value(t0.double_value());
  }
  *y = octave_value(a.reshape(dim_vector(a.numel(), 1)));
  return true;
}

/* The answer of a mode: the cell of its results, or [] when it gave up.
 * The results are handed over as they are, inside a host cell that the
 * host releases after the call (an output array made here without the
 * MEX interface would never be released). */
void answer(int nlhs, void *plhs[], const octave_value_list *results) {
  if (nlhs < 0) return;
  if (results == nullptr) {
    plhs[0] = mxCreateDoubleMatrix(0, 0, mxREAL);
    return;
  }
  mxArray *c = mxCreateCellMatrix(1, results->length());
  for (octave_idx_type k = 0; k < results->length(); k++)
    mxSetCell(c, k, new mxArray(false, (*results)(k)));
  plhs[0] = c;
}

bool prepare(int nin, const void *in[], octave_value_list *results) {
  if (nin != 4 && nin != 6) return false;
  const octave_value who = input(in[0]);
  if (!isTextRow(who)) return false;
  const std::string name = who.string_value();
  hxgOptionValues o;
  if (!selectRows(input(in[1]), &o) || !setUpOptions(input(in[2]), name.c_str(), &o))
    return false;
  octave_value t0 = Matrix(), y0 = Matrix();
  if (!initialValues(input(in[3]), &t0, &y0)) return false;
  octave_value fun;
  if (nin == 6) {
    const octave_value what = input(in[5]);
    /* Every set-up function asks a function without declared outputs
     * for one. */
    if (!isTextRow(what) ||
        !hxgCallableOf(input(in[4]), name.c_str(), what.string_value().c_str(), 1, false, &fun) ||
        !fun.iscell())
      return false;
  }
  /* Options for a set-up mode hold only what is set; asked alone, they are
   * the setters' whole structure. */
  *results = ovl(optionStructure(o, !y0.isempty()), t0, y0);
  if (nin == 6) results->append(fun);
  return true;
}

}  // namespace

int HXG_SetOptions(int, int nlhs, void *plhs[], int nin, const void *in[]) {
  hxgOptionValues o;
  octave_value_list args;
  for (int k = 1; k < nin; k++) args.append(input(in[k]));
  if (nin < 1 || !selectRows(input(in[0]), &o) || !takeArguments(args, 0, &o)) {
    answer(nlhs, plhs, nullptr);
    return 0;
  }
  octave_value_list results = ovl(optionStructure(o, false));
  answer(nlhs, plhs, &results);
  return 0;
}

hxgPreparedInit::~hxgPreparedInit() {
  for (void *a : made) delete static_cast<mxArray *>(a);
}

bool hxgPrepareInit(int nin, const void *in[], hxgPreparedInit *out) {
  octave_value_list results;
  if (nin != 8 || !prepare(6, in, &results)) return false;
  /* results: options, t0, y0, fun */
  const int from[4] = {3, 1, 2, 0}, to[4] = {0, 3, 4, 5};
  for (int k = 0; k < 4; k++) {
    out->made[k] = new mxArray(false, results(from[k]));
    out->in[to[k]] = out->made[k];
  }
  out->in[1] = in[6];
  out->in[2] = in[7];
  return true;
}

int HXG_Prepare(int, int nlhs, void *plhs[], int nin, const void *in[]) {
  octave_value_list results;
  answer(nlhs, plhs, prepare(nin, in, &results) ? &results : nullptr);
  return 0;
}
