/*
 * Calls from the gateway into interpreted host functions, made while an
 * integrator call may be in the middle of a step.
 *
 * A host function that raises an error (or is interrupted) unwinds the C++
 * stack; letting that pass through the integrator would leave it half-way
 * through a step. Every call into the host therefore goes through
 * hxgCallHost, which catches the host's own exception types only, keeps
 * the error as the pending host error of the current module call, and
 * reports failure so that the wrapper can hand the integrator an
 * unrecoverable flag. The integrator then returns cleanly (its reports are
 * suppressed meanwhile, see hxgErrHandler), and the operation raises the
 * pending error with hxgRaisePendingHostError. A result of the wrong shape
 * or type becomes a pending error of the same kind, with a message that
 * names the user function.
 */
#ifndef HXG_HOSTCALL_H
#define HXG_HOSTCALL_H

#include <array>

#include "hxg.h"

/* Runs the host function name with nin inputs and nout results. Returns
 * true on success; on a host error or interrupt returns false with the
 * error pending and every result cleared. Refuses (false) while an error
 * is already pending, without calling the host. */
bool hxgCallHost(int nout, mxArray *out[], int nin, mxArray *in[], const char *name);

/* True while a host error or a bad result waits to be raised. */
bool hxgHostErrorPending(void);

/* Records a bad result of a user function as the pending error (the first
 * one is kept). */
void hxgSetBadResult(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Forgets a pending error; used at the start of every module call. */
void hxgClearPendingHostError(void);

/* Raises the pending error, if any, and clears it: the user's own error
 * with its identifier and message, an interrupt, or a bad result reported
 * through hxgErrHandler with the given function name (which returns when
 * error messages are off). Returns true when an error was pending. */
bool hxgRaisePendingHostError(const char *function);

/* A new host array equal to value that hands its data to later host calls
 * without a copy. Arrays built by the MEX interface (duplicates among
 * them) are copied element by element every time they are passed to the
 * host, which for large user data costs more than the user's function;
 * a value that the host itself returned is passed by reference. Falls
 * back to mxDuplicateArray should the host refuse. */
mxArray *hxgShareHostValue(const mxArray *value);

/* One call of a host dispatcher: the inputs it owns are destroyed with it,
 * the record's own host values are passed by handle, the results are
 * destroyed unless taken. what names the user function in messages, for
 * example "right-hand side function". */
class hxgHostCall {
 public:
  static constexpr int MAX_IN = 10;
  static constexpr int MAX_OUT = 3;

  hxgHostCall(const char *dispatcher, const char *what) : name_(dispatcher), what_(what) {}
  ~hxgHostCall();
  hxgHostCall(const hxgHostCall &) = delete;
  hxgHostCall &operator=(const hxgHostCall &) = delete;

  /* Inputs in order: a new array that the call owns, or a record's value. */
  void own(mxArray *a);
  void pass(const mxArray *a);
  void time(double t) { own(mxCreateDoubleScalar(t)); }
  void vector(N_Vector v, long int n);  /* n-by-1 copy of v (zeros when v is none) */

  /* Calls the dispatcher for nout results; false when the host failed. */
  bool run(int nout);

  /* Result 0 as exactly n values (any shape) or as a rows-by-cols matrix;
   * none after recording a bad result. */
  const double *vectorResult(long int n);
  const double *matrixResult(long int rows, long int cols);

  /* Result k as a flag, truncated toward zero; false after recording a bad
   * result. A missing result counts as 0. */
  bool flagResult(int k, int *flag);

  /* Result k when it is not empty, handed over to the caller (who makes it
   * persistent); none otherwise. */
  mxArray *takeNonEmpty(int k);

 private:
  const double *checkedData(long int rows, long int cols, bool any_shape);

  const char *name_;
  const char *what_;
  std::array<mxArray *, MAX_IN> in_{};
  std::array<bool, MAX_IN> owned_{};
  int nin_ = 0;
  std::array<mxArray *, MAX_OUT> out_{};
};

#endif
