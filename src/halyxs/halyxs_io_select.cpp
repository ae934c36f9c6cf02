/*
 * Optional inputs of the step-size and order selection: the thresholds
 * below which a proposed ratio changes neither the step nor the order, the
 * error bias of the reduction after an error-test failure, the reduction
 * after a corrector failure, the threshold below which a successful step
 * shrinks the next one and the error bias of the order q-1. Each Set
 * function checks its one value and stores it in hx_select; never called,
 * the classical constants stay.
 */
#include "halyxs_impl.h"

namespace {

/* Stores value in the field of hx_select when valid; reports msg and
 * returns HX_ILL_INPUT otherwise (a NaN is never valid). */
int hxSetSelection(void *halyx_mem, const char *fname, bool valid, const char *msg,
                   realtype HXStepSelect::*field, realtype value) {
  HalyxMem mem = hxMemOrReport(halyx_mem, fname);
  if (mem == nullptr) return HX_MEM_NULL;
  if (!valid) return hxFail(mem, HX_ILL_INPUT, fname, msg);
  mem->hx_select.*field = value;
  return HX_SUCCESS;
}

/* Above the growth bound of 10 a threshold would leave the step to grow
 * only after the first step. */
bool hxIsThreshold(realtype x) { return x >= 1.0 && x <= 10.0; }

/* The range of the error biases. */
bool hxIsBias(realtype x) { return x >= 1.0 && x <= 100.0; }

}  // namespace

extern "C" {

int HalyxSetStepChangeThreshold(void *halyx_mem, realtype threshold) {
  return hxSetSelection(halyx_mem, "HalyxSetStepChangeThreshold", hxIsThreshold(threshold),
                        MSGHX_BAD_STEP_THRESHOLD, &HXStepSelect::step_threshold, threshold);
}

int HalyxSetOrderChangeThreshold(void *halyx_mem, realtype threshold) {
  return hxSetSelection(halyx_mem, "HalyxSetOrderChangeThreshold", hxIsThreshold(threshold),
                        MSGHX_BAD_ORDER_THRESHOLD, &HXStepSelect::order_threshold, threshold);
}

/* Below 1 a failed step could be retried with a larger step. */
int HalyxSetErrTestFailBias(void *halyx_mem, realtype bias) {
  return hxSetSelection(halyx_mem, "HalyxSetErrTestFailBias", hxIsBias(bias),
                        MSGHX_BAD_ETF_BIAS, &HXStepSelect::etf_bias, bias);
}

/* 1 or more would retry a failed step at the same or a larger size. */
int HalyxSetConvFailReduction(void *halyx_mem, realtype eta) {
  return hxSetSelection(halyx_mem, "HalyxSetConvFailReduction", eta > 0.0 && eta < 1.0,
                        MSGHX_BAD_CF_REDUCTION, &HXStepSelect::cf_reduction, eta);
}

/* Above 1 a successful step could shrink although its error allows it to
 * grow. */
int HalyxSetStepDecreaseThreshold(void *halyx_mem, realtype threshold) {
  return hxSetSelection(halyx_mem, "HalyxSetStepDecreaseThreshold",
                        threshold >= 0.0 && threshold <= 1.0, MSGHX_BAD_DECREASE_THRESHOLD,
                        &HXStepSelect::decrease_threshold, threshold);
}

/* Below 1 the order could drop for a ratio the error does not allow. */
int HalyxSetOrderDecreaseBias(void *halyx_mem, realtype bias) {
  return hxSetSelection(halyx_mem, "HalyxSetOrderDecreaseBias", hxIsBias(bias),
                        MSGHX_BAD_QM1_BIAS, &HXStepSelect::qm1_bias, bias);
}

}  // extern "C"
