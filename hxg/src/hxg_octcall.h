/*
 * One call of a host dispatcher, made with the interpreter's own values:
 * the inputs are built as Octave values straight from the integrator's
 * vectors and the results are read in place, so no MEX array is created
 * or converted on the way (that conversion cost more than a small user
 * function). The record's host values (user function, user data) are
 * passed by reference. When the dispatcher that Octave finds by the name
 * is the module's own compiled one, its work is done in process
 * (hxg/dispatch/hxg_dispatchers.h) instead of a second call by name.
 *
 * This header includes neither mex.h nor Octave's headers: the MEX header
 * and Octave's own declare mxArray differently. A host value is therefore
 * typed here as void, which is what mxArray is in the MEX header.
 */
#ifndef HXG_OCTCALL_H
#define HXG_OCTCALL_H

#include <cstddef>

#include "quandris/quandris_nvector.h"

/* The pending host error of the module call in progress (kept by
 * hxg_hostcall.cpp, see hxg_hostcall.h). */
bool hxgHostErrorPending(void);
void hxgSetBadResult(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void hxgKeepHostError(const char *identifier, const char *message);
void hxgKeepInterrupt(void);

/* A result of a user function with a NaN or an infinite value at component
 * (0-based) is noted here (the first one of a module call), and the
 * integrator is told to retry with a smaller step. Should the integrator
 * still fail, its report leads with the note (hxgNonFiniteNoted, none when
 * there is no note), and its warnings about ever smaller steps, which
 * follow from such values, are not shown. */
void hxgNoteNonFinite(const char *what, double t, long int component, double value);
const char *hxgNonFiniteNoted(void);
/* The message of such a result, for the caller's own use. */
void hxgNonFiniteMessage(char *msg, std::size_t size, const char *what, double t,
                         long int component, double value);

/* Drops the dispatchers found during a module call and the lists kept
 * for reuse between their calls; called when the call ends, also when an
 * error unwinds it. */
void hxgForgetDispatchers(void);

/* A new host value that holds value's data by reference (what
 * hxgShareHostValue gives, see hxg_hostcall.h). */
void *hxgShareValue(const void *value);

/* What the module keeps of a dispatcher between its calls (hxg_octcall.cpp). */
struct hxgDispatcherState;
struct hxgDispatchLists;
class octave_value;
class octave_value_list;

/* One call of a dispatcher: inputs in order, then run, then the results.
 * what names the user function in messages, for example "right-hand side
 * function". A failure in the host or a bad result leaves the error
 * pending. */
class hxgHostCall {
 public:
  hxgHostCall(const char *dispatcher, const char *what);
  ~hxgHostCall();
  hxgHostCall(const hxgHostCall &) = delete;
  hxgHostCall &operator=(const hxgHostCall &) = delete;

  /* Inputs. */
  void pass(const void *host_value);     /* a record's host value (an mxArray) */
  void scalar(double v);                 /* a 1-by-1 double */
  void time(double t) { scalar(t); }
  void empty();                          /* a 0-by-0 double */
  void logical(bool v);                  /* a logical scalar */
  void vector(N_Vector v, long int n);   /* n-by-1 copy of v (zeros when v is none) */
  /* (n*count)-by-1: vector k at elements k*n to k*n+n-1 (zeros when v is
   * none). */
  void vectors(const N_Vector *v, int count, long int n);

  /* Calls the dispatcher for nout results; false when the host failed or
   * an error is already pending (the host is then not called). */
  bool run(int nout);

  /* Result 0 as exactly n values (any shape) or as a rows-by-cols matrix;
   * none after recording a bad result. Valid while the call lives. */
  const double *vectorResult(long int n);
  const double *matrixResult(long int rows, long int cols);

  /* Result k as a flag, truncated toward zero; false after recording a bad
   * result. A missing result counts as 0. */
  bool flagResult(int k, int *flag);
  /* True when result 0 is a logical scalar true. */
  bool logicalTrueResult();

  /* Result k when it is not empty, as a new host array (mxArray *) that
   * the caller owns and makes persistent; none otherwise. */
  void *takeNonEmpty(int k);

 private:
  struct Frame;
  static constexpr std::size_t FRAME_BYTES = 256;

  Frame &frame();
  octave_value_list &inputs();
  hxgDispatchLists &lists();
  octave_value &nextInput();
  const octave_value *resultAt(int k);  /* result k, none when missing or undefined */
  const double *checkedData(long int rows, long int cols, bool any_shape);

  const char *name_;
  const char *what_;
  hxgDispatcherState *state_;  /* none when the module keeps too many */
  int nin_ = 0;                /* inputs so far */
  /* The Octave values of the call live here, so that a call allocates
   * nothing beyond the values themselves. */
  alignas(16) unsigned char frame_[FRAME_BYTES];
};

#endif
