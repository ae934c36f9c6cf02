/*
 * The Krylov solvers of the gateway's linear-solver table (GMRES,
 * BiCGStab, TFQMR): their options and those of their preconditioners,
 * their attachment with the user's Jacobian-vector product and
 * preconditioner functions, the band or the band-block-diagonal
 * preconditioner, and their "LSInfo"
 * counters; forward and backward problems alike.
 */
#include "hxgWrap.h"
#include "hxg_backward.h"
#include "hxg_linsol.h"
#include "hxg_option_table.h"

#include "halyxs/halyxs_bandpre.h"
#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_spbcgs.h"
#include "halyxs/halyxs_spgmr.h"
#include "halyxs/halyxs_sptfqmr.h"

namespace {

/* What the set-up of a Krylov solver does with the record's functions and
 * preconditioner module, for the forward problem or a backward one (the
 * record's index names it in the forward memory). Each returns 0, or -1
 * after the integrator's report. */
struct KrylovSide {
  int (*jtv)(void *mem, hxgPbData pb);
  int (*bandPre)(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
  int (*bbdPre)(void *mem, hxgPbData pb, const hxgLinSolvOptions &o);
  int (*userPrec)(void *mem, hxgPbData pb, bool withSetup);
};

int ok(int flag) { return flag == HXSPILS_SUCCESS ? 0 : -1; }

/* The whole problem is one block, with g the user's local function. */
const KrylovSide FORWARD = {
    [](void *mem, hxgPbData) { return ok(HXSpilsSetJacTimesVecFn(mem, mxW_HalyxSpilsJac)); },
    [](void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
      return ok(HXBandPrecInit(mem, pb->n, o.mupper, o.mlower));
    },
    [](void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
      HXCommFn gcom = mxIsEmpty(pb->GCOMfct) ? nullptr : mxW_HalyxBBDgcom;
      return ok(HXBBDPrecInit(mem, pb->n, o.mudq, o.mldq, o.mupper, o.mlower, o.dqrely,
                              mxW_HalyxBBDgloc, gcom));
    },
    [](void *mem, hxgPbData, bool withSetup) {
      return ok(HXSpilsSetPreconditioner(mem, withSetup ? mxW_HalyxSpilsPset : nullptr,
                                         mxW_HalyxSpilsPsol));
    }};

const KrylovSide BACKWARD = {
    [](void *mem, hxgPbData pb) {
      return ok(HXSpilsSetJacTimesVecFnB(mem, pb->index, mxW_HalyxSpilsJacB));
    },
    [](void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
      return ok(HXBandPrecInitB(mem, pb->index, pb->n, o.mupper, o.mlower));
    },
    [](void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
      HXCommFnB gcom = mxIsEmpty(pb->GCOMfct) ? nullptr : mxW_HalyxBBDgcomB;
      return ok(HXBBDPrecInitB(mem, pb->index, pb->n, o.mudq, o.mldq, o.mupper, o.mlower, o.dqrely,
                               mxW_HalyxBBDglocB, gcom));
    },
    [](void *mem, hxgPbData pb, bool withSetup) {
      return ok(HXSpilsSetPreconditionerB(mem, pb->index, withSetup ? mxW_HalyxSpilsPsetB : nullptr,
                                          mxW_HalyxSpilsPsolB));
    }};

/* What all three solvers do after their attach call: the user's product,
 * then the band or band-block-diagonal preconditioner, or the user's
 * preconditioner functions when a solve function is given. */
int attachUserFunctions(void *mem, hxgPbData pb, const hxgLinSolvOptions &o,
                        const KrylovSide &side) {
  if (!mxIsEmpty(pb->JACfct) && side.jtv(mem, pb) != 0) return -1;
  if (pb->PM == HXG_PM_BANDPRE) return side.bandPre(mem, pb, o);
  if (pb->PM == HXG_PM_BBDPRE) return side.bbdPre(mem, pb, o);
  if (pb->PM != HXG_PM_NONE || mxIsEmpty(pb->PSOLfct)) return 0;
  return side.userPrec(mem, pb, !mxIsEmpty(pb->PSETfct));
}

/* The user's preconditioner functions, or a band or band-block-diagonal
 * preconditioner with its bands and functions. */
int readPreconditioner(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o) {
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

int hxgReadKrylovOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o) {
  if (hxgReadIntegerAtLeast(f, HXG_OPT_KRYLOV_MAX_DIM, 0, "is negative.", &o->maxl) ==
      HXG_FIELD_BAD)
    return -1;
  if (hxgReadKeyword(f, HXG_OPT_PREC_TYPE, &o->ptype) == HXG_FIELD_BAD) return -1;
  if (readPreconditioner(f, pb, o) != 0) return -1;
  return 0;
}

/* GMRES reads its Gram-Schmidt variant first. */
int hxgReadSpgmrOptions(const hxgOptionFields &f, hxgPbData pb, hxgLinSolvOptions *o) {
  if (hxgReadKeyword(f, HXG_OPT_GRAM_SCHMIDT_TYPE, &o->gstype) == HXG_FIELD_BAD) return -1;
  return hxgReadKrylovOptions(f, pb, o);
}

int hxgAttachSpgmr(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXSpgmr(mem, o.ptype, o.maxl) != HXSPILS_SUCCESS) return -1;
  if (HXSpilsSetGSType(mem, o.gstype) != HXSPILS_SUCCESS) return -1;
  return attachUserFunctions(mem, pb, o, FORWARD);
}

int hxgAttachSpbcg(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXSpbcg(mem, o.ptype, o.maxl) != HXSPILS_SUCCESS) return -1;
  return attachUserFunctions(mem, pb, o, FORWARD);
}

int hxgAttachSptfqmr(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXSptfqmr(mem, o.ptype, o.maxl) != HXSPILS_SUCCESS) return -1;
  return attachUserFunctions(mem, pb, o, FORWARD);
}

int hxgAttachSpgmrB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXSpgmrB(mem, pb->index, o.ptype, o.maxl) != HXSPILS_SUCCESS) return -1;
  if (HXSpilsSetGSTypeB(mem, pb->index, o.gstype) != HXSPILS_SUCCESS) return -1;
  return attachUserFunctions(mem, pb, o, BACKWARD);
}

int hxgAttachSpbcgB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXSpbcgB(mem, pb->index, o.ptype, o.maxl) != HXSPILS_SUCCESS) return -1;
  return attachUserFunctions(mem, pb, o, BACKWARD);
}

int hxgAttachSptfqmrB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o) {
  if (HXSptfqmrB(mem, pb->index, o.ptype, o.maxl) != HXSPILS_SUCCESS) return -1;
  return attachUserFunctions(mem, pb, o, BACKWARD);
}

int hxgKrylovInfo(void *mem, const char *name, mxArray **info) {
  struct Counter {
    const char *field;
    int (*get)(void *mem, long int *value);
  };
  static const Counter counters[] = {
      {"nli", HXSpilsGetNumLinIters},      {"npe", HXSpilsGetNumPrecEvals},
      {"nps", HXSpilsGetNumPrecSolves},    {"ncfl", HXSpilsGetNumConvFails},
      {"njeSG", HXSpilsGetNumJtimesEvals}, {"nfeSG", HXSpilsGetNumRhsEvals},
  };
  constexpr int count = sizeof counters / sizeof *counters;
  long int values[count];
  for (int k = 0; k < count; k++)
    if (counters[k].get(mem, &values[k]) != HXSPILS_SUCCESS) return -1;

  const char *names[count + 1] = {"name"};
  for (int k = 0; k < count; k++) names[k + 1] = counters[k].field;
  mxArray *ls = mxCreateStructMatrix(1, 1, count + 1, names);
  mxSetField(ls, 0, "name", mxCreateString(name));
  for (int k = 0; k < count; k++)
    mxSetField(ls, 0, counters[k].field, mxCreateDoubleScalar(static_cast<double>(values[k])));
  *info = ls;
  return 0;
}
