/*
 * The problem registry and its records: creation, end-of-call persistence
 * and release.
 *
 * The host reclaims its allocations at the end of a call unless they are
 * persistent, also when an error report ends the call half-way. Records
 * and the host values they hold are therefore made persistent as soon as
 * they are created or stored, so that the registry never points to
 * reclaimed memory; the end-of-call step repeats this for everything the
 * registry holds.
 */
#include <array>

#include "hxg.h"
#include "hxgWrap.h"
#include "hxg_hostcall.h"
#include "hxg_option_table.h"
#include "hxg_sens.h"
#include "nvm.h"

#include "halyxs/halyxs.h"

hxgInterfaceData hxgData = nullptr;

namespace {

/* The twelve host values of a record, in the order in which they are made
 * persistent and destroyed. */
std::array<mxArray **, 12> hostValueFields(hxgPbData pb) {
  return {&pb->mtlb_data, &pb->RHSfct,  &pb->Gfct,    &pb->QUADfct,
          &pb->SRHSfct,   &pb->JACfct,  &pb->PSETfct, &pb->PSOLfct,
          &pb->GLOCfct,   &pb->GCOMfct, &pb->MONfct,  &pb->MONdata};
}

mxArray *persistentEmpty() {
  mxArray *a = mxCreateDoubleMatrix(0, 0, mxREAL);
  mexMakeArrayPersistent(a);
  return a;
}

void *persistentCalloc(size_t size) {
  void *p = mxCalloc(1, size);
  mexMakeMemoryPersistent(p);
  return p;
}

}  // namespace

void hxgInitHALYXSdata(void) {
  auto reg = static_cast<hxgInterfaceData>(persistentCalloc(sizeof(struct hxgInterfaceData_)));
  reg->halyx_mem = nullptr;
  reg->asa = 0;
  reg->Nd = 0;
  reg->Nc = 0;
  reg->fwdPb = nullptr;
  reg->bckPb = nullptr;
  reg->NbckPb = 0;
  reg->errMsg = 1;
  reg->lmm = 0;
  reg->iter = 0;
  reg->mxsteps = 0;
  reg->ready = 0;
  hxgData = reg;
}

void hxgInitPbData(hxgPbData pb) {
  pb->n = 0;
  pb->Y = nullptr;
  pb->Quadr = 0;
  pb->nq = 0;
  pb->YQ = nullptr;
  pb->Fsa = 0;
  pb->ns = 0;
  pb->YS = nullptr;
  pb->sensp = nullptr;
  pb->RootSet = 0;
  pb->ng = 0;
  pb->TstopSet = 0;
  /* The defaults of "LinearSolver" and "PrecModule". */
  pb->LS = hxgOptionKeywordDefault(HXG_OPT_LINEAR_SOLVER);
  pb->PM = hxgOptionKeywordDefault(HXG_OPT_PREC_MODULE);
  pb->Mon = 0;
  for (mxArray **f : hostValueFields(pb)) *f = persistentEmpty();
  pb->fwd = hxgData != nullptr ? hxgData->fwdPb : nullptr;
  pb->index = 0;
  pb->lmm = 0;
  pb->iter = 0;
  pb->readyB = 0;
  pb->next = nullptr;
}

hxgPbData hxgNewPbData(void) {
  auto pb = static_cast<hxgPbData>(persistentCalloc(sizeof(struct hxgPbData_)));
  hxgInitPbData(pb);
  return pb;
}

void hxgStoreHostValue(mxArray **field, const mxArray *value) {
  mxArray *copy = hxgShareHostValue(value);
  mexMakeArrayPersistent(copy);
  mxArray *old = *field;
  *field = copy;
  if (old != nullptr) mxDestroyArray(old);
}

void hxgPersistPbData(hxgPbData pb) {
  for (mxArray **f : hostValueFields(pb)) mexMakeArrayPersistent(*f);
}

void hxgPersistHALYXSdata(void) {
  if (hxgData == nullptr) return;
  if (hxgData->fwdPb != nullptr) {
    hxgPersistPbData(hxgData->fwdPb);
    mexMakeMemoryPersistent(hxgData->fwdPb);
  }
  for (hxgPbData pb = hxgData->bckPb; pb != nullptr; pb = pb->next) {
    hxgPersistPbData(pb);
    mexMakeMemoryPersistent(pb);
  }
  mexMakeMemoryPersistent(hxgData);
}

void hxgFinalPbData(hxgPbData pb) {
  if (pb->Y != nullptr) N_VDestroy(pb->Y);
  if (pb->YQ != nullptr) N_VDestroy(pb->YQ);
  if (pb->YS != nullptr) N_VDestroyVectorArray(pb->YS, pb->ns);
  pb->Y = pb->YQ = nullptr;
  pb->YS = nullptr;
  hxgFreeSensParams(pb);
  for (mxArray **f : hostValueFields(pb)) {
    mxDestroyArray(*f);
    *f = nullptr;
  }
}

void hxgFinalHALYXSdata(void) {
  if (hxgData == nullptr) return;
  if (hxgData->fwdPb != nullptr) {
    hxgFinalPbData(hxgData->fwdPb);
    mxFree(hxgData->fwdPb);
    hxgData->fwdPb = nullptr;
  }
  while (hxgData->bckPb != nullptr) {
    hxgPbData pb = hxgData->bckPb;
    hxgData->bckPb = pb->next;
    hxgFinalPbData(pb);
    mxFree(pb);
  }
  mxFree(hxgData);
  hxgData = nullptr;
}

/* Mon is cleared before the final monitor call: a monitor that fails must
 * not make every later release fail again. Its error stays pending until
 * the release is complete. */
void HXG_Free(void) {
  if (hxgData == nullptr) return;
  hxgPbData pb = hxgData->fwdPb;
  if (pb != nullptr && pb->Mon) {
    pb->Mon = 0;
    mxW_HalyxMonitor(HXG_MON_END, 0.0, nullptr, nullptr, nullptr, pb);
  }
  HalyxFree(&hxgData->halyx_mem);
}
