/*
 * Attaching and detaching a linear solver: the only place that writes the
 * four linear-solver slots, the solver memory and its kind tag, so that a
 * record never holds the slots of one solver with the memory of another.
 */
#include "halyxs_impl.h"

namespace {

constexpr HXLinSolSlots HX_NO_SOLVER = {HX_LS_NONE, nullptr, nullptr, nullptr, nullptr};

void hxInstallSlots(HalyxMem mem, const HXLinSolSlots *slots, void *lmem) {
  mem->hx_lskind = slots->kind;
  mem->hx_linit = slots->linit;
  mem->hx_lsetup = slots->lsetup;
  mem->hx_lsolve = slots->lsolve;
  mem->hx_lfree = slots->lfree;
  mem->hx_lmem = lmem;
  mem->hx_setupNonNull = (slots->lsetup != nullptr) ? 1 : 0;
}

}  // namespace

extern "C" {

int hxAttachLinearSolver(HalyxMem mem, const HXLinSolSlots *slots, void *lmem) {
  if (mem == nullptr) return HX_MEM_NULL;
  if (slots == nullptr) return HX_ILL_INPUT;
  hxDetachLinearSolver(mem);
  hxInstallSlots(mem, slots, lmem);
  return HX_SUCCESS;
}

void hxDetachLinearSolver(HalyxMem mem) {
  if (mem->hx_lfree != nullptr) mem->hx_lfree(mem);
  hxInstallSlots(mem, &HX_NO_SOLVER, nullptr);
}

}  // extern "C"
