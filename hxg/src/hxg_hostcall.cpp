/*
 * The pending host error of a module call (see hxg_hostcall.h), and the
 * shared copies of host values that records keep. The dispatcher calls of
 * the wrappers are in hxg_octcall.cpp.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include <octave/quit.h>

#include "hxg_hostcall.h"
#include "hxg_octcall.h"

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

/* The message about the first non-finite result of the module call in
 * progress; empty when there was none. */
std::string nonfinite;

/* Octave raises an interrupt that is pending and not yet being handled at
 * its next check; octave_quit is that check. */
void reraiseInterrupt() {
  octave_interrupt_state = 1;
  octave_signal_caught = 1;
  octave_quit();
  mexErrMsgIdAndTxt("Octave:interrupted", "interrupted");
}

}  // namespace

bool hxgHostErrorPending(void) { return pending.kind != hxgPendingKind::NONE; }

void hxgSetBadResult(const char *fmt, ...) {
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

void hxgKeepHostError(const char *identifier, const char *message) {
  if (pending.kind != hxgPendingKind::NONE) return;
  pending.kind = hxgPendingKind::HOST_ERROR;
  pending.identifier = identifier;
  pending.message = message;
}

void hxgKeepInterrupt(void) {
  if (pending.kind != hxgPendingKind::NONE) return;
  pending.kind = hxgPendingKind::INTERRUPT;
  pending.identifier.clear();
  pending.message.clear();
}

void hxgNonFiniteMessage(char *msg, std::size_t size, const char *what, double t,
                         long int component, double value) {
  const char *kind = value != value ? "NaN" : (value > 0 ? "Inf" : "-Inf");
  std::snprintf(msg, size, "The %s returned %s in component %ld at t = %g.", what, kind,
                component + 1, t);
}

void hxgNoteNonFinite(const char *what, double t, long int component, double value) {
  if (!nonfinite.empty()) return;
  char msg[256];
  hxgNonFiniteMessage(msg, sizeof msg, what, t, component, value);
  nonfinite = msg;
}

const char *hxgNonFiniteNoted(void) { return nonfinite.empty() ? nullptr : nonfinite.c_str(); }

void hxgClearPendingHostError(void) {
  pending.kind = hxgPendingKind::NONE;
  pending.identifier.clear();
  pending.message.clear();
  nonfinite.clear();
}

bool hxgRaisePendingHostError(const char *function) {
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

mxArray *hxgShareHostValue(const mxArray *value) {
  return static_cast<mxArray *>(hxgShareValue(value));
}
