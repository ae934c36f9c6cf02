/*
 * The options of the Krylov solvers (GMRES, BiCGStab, TFQMR) and of their
 * preconditioners. The solvers themselves are not part of this build, but
 * their options are read and checked as for a solver that is.
 */
#include "hxg_linsol.h"
#include "hxg_option_table.h"

namespace {

/* The user's preconditioner functions, or a band or band-block-diagonal
 * preconditioner with its bands and functions. */
int readPreconditioner(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o)
{
  f.hostValue(hxgOptionName(HXG_OPT_PREC_SETUP_FN), &pb->PSETfct);
  f.hostValue(hxgOptionName(HXG_OPT_PREC_SOLVE_FN), &pb->PSOLfct);
  if (hxgReadKeyword(f, HXG_OPT_PREC_MODULE, &pb->PM) == HXG_FIELD_BAD) return -1;
  if (pb->PM == HXG_PM_NONE) return 0;

  if (hxgReadBandwidths(f, HXG_OPT_UPPER_BWIDTH, HXG_OPT_LOWER_BWIDTH, &o->mupper, &o->mlower) != 0)
    return -1;
  if (pb->PM != HXG_PM_BBDPRE) return 0;
  if (hxgReadBandwidths(f, HXG_OPT_UPPER_BWIDTH_DQ, HXG_OPT_LOWER_BWIDTH_DQ, &o->mudq,
                        &o->mldq) != 0)
    return -1;
  if (f.hostValue(hxgOptionName(HXG_OPT_GLOCAL_FN), &pb->GLOCfct) == HXG_FIELD_ABSENT)
    return f.fail("%s required for BBD preconditioner.", hxgOptionName(HXG_OPT_GLOCAL_FN));
  f.hostValue(hxgOptionName(HXG_OPT_GCOMM_FN), &pb->GCOMfct);
  return 0;
}

}  // namespace

int hxgReadKrylovOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o)
{
  if (hxgReadIntegerAtLeast(f, HXG_OPT_KRYLOV_MAX_DIM, 0, "is negative.", &o->maxl) ==
      HXG_FIELD_BAD)
    return -1;
  if (hxgReadKeyword(f, HXG_OPT_PREC_TYPE, &o->ptype) == HXG_FIELD_BAD) return -1;
  return readPreconditioner(f, pb, o);
}

/* GMRES reads its Gram-Schmidt variant first. */
int hxgReadSpgmrOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o)
{
  if (hxgReadKeyword(f, HXG_OPT_GRAM_SCHMIDT_TYPE, &o->gstype) == HXG_FIELD_BAD) return -1;
  return hxgReadKrylovOptions(f, pb, o);
}
