/*
 * The diagonal solver attached to a backward problem. It keeps no
 * backward record: its estimate calls the backward integrator's own
 * right-hand side, which already hands fB the interpolated forward
 * solution.
 */
#include "halyxa_linsol.h"
#include "halyxs/halyxs_diag.h"

extern "C" int HXDiagB(void *halyx_mem, int which) {
  const HXaLinSolChecks checks = {"HXSDIAG", MSGAM_NO_ADJ, MSGAM_BAD_WHICH};
  int flag;
  HalyxBMemRec *b = hxaLinSolBackward(halyx_mem, which, checks, "HXDiagB", &flag);
  if (b == nullptr) return flag;
  flag = HXDiag(b->hx_mem);
  /* The records of the solver attached before go with it. */
  if (flag == HXDIAG_SUCCESS) hxaReplaceLinSolB(b, nullptr, nullptr);
  return flag;
}
