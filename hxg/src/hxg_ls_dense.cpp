/*
 * The dense direct solver of the gateway's linear-solver table: its
 * options are those of both direct solvers.
 */
#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_linsol.h"

#include "halyxs/halyxs_dense.h"

// Attaches the dense solver to a forward or backward problem, then sets its Jacobian age and any
// user Jacobian, stopping with -1 at the first failure.
int hxgAttachDense(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXDense(mem, pb->n) != HXDLS_SUCCESS) return -1;
  if (hxgSetDirectOptions(mem, o) != 0) return -1;
  if (!mxIsEmpty(pb->JACfct) && HXDlsSetDenseJacFn(mem, mxW_HalyxDenseJac) != HXDLS_SUCCESS)
    return -1;
  return 0;
}

int hxgDenseInfo(void *mem, const char *name, mxArray **info) {
  return hxgDirectInfo(mem, name, "njeD", "nfeD", info);
}

int hxgAttachDenseB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXDenseB(mem, pb->index, pb->n) != HXDLS_SUCCESS) return -1;
  // The shared setter takes no problem index, so it is given the backward problem's own memory;
  // mem would address the forward problem instead.
  if (hxgSetDirectOptions(HalyxGetAdjHalyxBmem(mem, pb->index), o) != 0) return -1;
  if (!mxIsEmpty(pb->JACfct) &&
      HXDlsSetDenseJacFnB(mem, pb->index, mxW_HalyxDenseJacB) != HXDLS_SUCCESS)
    return -1;
  return 0;
}
