/*
 * The band direct solver of the gateway's linear-solver table: its
 * half-bandwidths are options of its own, beside those of both direct
 * solvers.
 */
#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_linsol.h"
#include "hxg_option_table.h"

#include "halyxs/halyxs_band.h"

int hxgReadBandOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o) {
  // The options common to both direct solvers come first; if they fail, the bandwidths are not
  // read.
  if (hxgReadDirectOptions(f, pb, o) != 0) return -1;
  return hxgReadBandwidths(f, HXG_OPT_UPPER_BWIDTH, HXG_OPT_LOWER_BWIDTH, &o->mupper,
                           &o->mlower);
}

int hxgAttachBand(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  // The solver must be attached before the next two steps, which set values on an attached solver.
  // The Jacobian wrapper is installed only when the record holds a user function for it to call.
  if (HXBand(mem, pb->n, o.mupper, o.mlower) != HXDLS_SUCCESS) return -1;
  if (hxgSetDirectOptions(mem, o) != 0) return -1;
  if (!mxIsEmpty(pb->JACfct) && HXDlsSetBandJacFn(mem, mxW_HalyxBandJac) != HXDLS_SUCCESS)
    return -1;
  return 0;
}

int hxgBandInfo(void *mem, const char *name, mxArray **info) {
  return hxgDirectInfo(mem, name, "njeB", "nfeB", info);
}

int hxgAttachBandB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXBandB(mem, pb->index, pb->n, o.mupper, o.mlower) != HXDLS_SUCCESS) return -1;
  // The shared setter takes no index, so it needs the backward problem's own integrator memory,
  // looked up here. The other two calls take the forward memory and the index instead.
  if (hxgSetDirectOptions(HalyxGetAdjHalyxBmem(mem, pb->index), o) != 0) return -1;
  if (!mxIsEmpty(pb->JACfct) &&
      HXDlsSetBandJacFnB(mem, pb->index, mxW_HalyxBandJacB) != HXDLS_SUCCESS)
    return -1;
  return 0;
}
