/*
 * The gateway's error handler, installed in the integrator and used for
 * the gateway's own reports, and the helpers that fill output slots.
 */
#include <cstdarg>
#include <cstdio>

#include <cstring>

#include "hxg.h"
#include "hxg_hostcall.h"

#include "halyxs/halyxs.h"

namespace {

/* Longest report handed to the host; longer ones are cut. */
constexpr int HXG_REPORT_LEN = 255;

/* Identifier of every error of the module itself, so that
 * calling code can tell them from the errors of user functions. */
const char *const HXG_IDENTIFIER = "halyxs:hxg";

/* The option that bounds a failure of the integrator's step, named after
 * its report so that the user knows what to raise. */
struct hxgRemedy {
  int code;
  const char *hint;
};
const hxgRemedy REMEDIES[] = {
    {HX_ERR_FAILURE, "Raising \"MaxErrTestFails\" allows more attempts per step."},
    {HX_CONV_FAILURE, "Raising \"MaxConvFails\" allows more attempts per step."},
};

/* The hint for a report of the integrator, or an empty text. */
const char *hxgRemedyOf(int code, const char *module) {
  if (module == nullptr || std::strcmp(module, "HALYXS") != 0) return "";
  for (const hxgRemedy &r : REMEDIES)
    if (r.code == code) return r.hint;
  return "";
}

}  // namespace

void hxgErrHandler(int error_code, const char *module, const char *function, char *msg,
                   void *eh_data) {
  if (hxgData != nullptr && hxgData->errMsg == 0) return;
  if (error_code == 0) return;
  /* A user function failed in the host: the integrator's reports about
   * that failure are consequences; the user's own error is raised instead
   * once the integrator has returned. */
  if (hxgHostErrorPending()) return;

  /* After a NaN or Inf from a user function, what went wrong later follows
   * from it: the report leads with it. */
  const char *cause = hxgNonFiniteNoted();
  if (cause != nullptr && error_code > 0) return;

  const char *where = function ? function : "";
  const char *text = msg ? msg : "";
  const char *hint = hxgRemedyOf(error_code, module);
  const char *sep = hint[0] != '\0' ? "\n" : "";
  char report[3 * HXG_REPORT_LEN + 1];
  if (cause != nullptr)
    std::snprintf(report, sizeof report, "Error using ==> %s\n%s\n%s%s%s", where, cause, text, sep,
                  hint);
  else
    std::snprintf(report, sizeof report,
                  error_code > 0 ? "Warning in ==> %s\n%s%s%s" : "Error using ==> %s\n%s%s%s",
                  where, text, sep, hint);
  if (error_code > 0)
    mexWarnMsgTxt(report);
  else
    hxgRaise(report);
}

void hxgRaise(const char *report) { mexErrMsgIdAndTxt(HXG_IDENTIFIER, "%s", report); }

void hxgReport(int error_code, const char *function, const char *fmt, ...) {
  char msg[HXG_REPORT_LEN + 1];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  hxgErrHandler(error_code, "HALYXS", function, msg, nullptr);
}

void hxgSetOutput(int nlhs, mxArray *plhs[], int k, mxArray *value) {
  int slots = nlhs > 0 ? nlhs : 1;
  if (k < slots)
    plhs[k] = value;
  else
    mxDestroyArray(value);
}

void hxgSetStatus(int nlhs, mxArray *plhs[], int k, double status) {
  hxgSetOutput(nlhs, plhs, k, mxCreateDoubleScalar(status));
}
