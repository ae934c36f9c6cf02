/*
 * The linear-solver table (see hxg_linsol.h).
 */
#include <vector>

#include "hxg_linsol.h"

namespace {

/* keyword, LS code, option reading, attach, "LSInfo", backward attach */
const hxgLinearSolver LINEAR_SOLVERS[] = {
    {"Dense", HXG_LS_DENSE, hxgReadDirectOptions, hxgAttachDense, hxgDenseInfo, hxgAttachDenseB},
    {"Diag", HXG_LS_DIAG, nullptr, hxgAttachDiag, hxgDiagInfo, hxgAttachDiagB},
    {"Band", HXG_LS_BAND, hxgReadBandOptions, hxgAttachBand, hxgBandInfo, hxgAttachBandB},
    {"GMRES", HXG_LS_SPGMR, hxgReadSpgmrOptions, hxgAttachSpgmr, hxgKrylovInfo,
     hxgAttachSpgmrB},
    {"BiCGStab", HXG_LS_SPBCG, hxgReadKrylovOptions, hxgAttachSpbcg, hxgKrylovInfo,
     hxgAttachSpbcgB},
    {"TFQMR", HXG_LS_SPTFQMR, hxgReadKrylovOptions, hxgAttachSptfqmr, hxgKrylovInfo,
     hxgAttachSptfqmrB},
};

/* The solver's attach function of the wanted direction, or a report. */
int attachWith(int (*attach)(void *, hxgPbData, const hxgLinSolvOptions &),
               const hxgLinearSolver *s, void *mem, hxgPbData pb, const hxgLinSolvOptions &o,
               const char *function) {
  // Two cases end here: a code without a row in the table, where no keyword exists and "?" is
  // printed, and a row whose function for this direction is null. The row is tested again for the
  // message because the first case has none.
  if (s == nullptr || attach == nullptr) {
    hxgReport(HXG_ERROR, function, "The linear solver %s is not available in this build.",
              s != nullptr ? s->keyword : "?");
    return -1;
  }
  return attach(mem, pb, o);
}

}  // namespace

// The result points into the constant table, so it stays valid and the caller must not free it.
const hxgLinearSolver *hxgFindLinearSolver(int code) {
  for (const hxgLinearSolver &s : LINEAR_SOLVERS)
    if (s.code == code) return &s;
  return nullptr;
}

const hxgKeyword *hxgLinearSolverKeywords(void) {
  // Built once, on the first call, from the solver table itself, so a new row there is accepted as
  // a keyword without a second list to maintain. The vector is static because callers keep a bare
  // pointer to its data. The null name pushed last is what stops the keyword loops.
  static const std::vector<hxgKeyword> keywords = [] {
    std::vector<hxgKeyword> k;
    for (const hxgLinearSolver &s : LINEAR_SOLVERS) k.push_back({s.keyword, s.code});
    k.push_back({nullptr, 0});
    return k;
  }();
  return keywords.data();
}

int hxgAttachLinearSolver(void *mem, hxgPbData pb, const hxgLinSolvOptions &o,
                          const char *function) {
  const hxgLinearSolver *s = hxgFindLinearSolver(pb->LS);
  // A missing row is passed on as a null function, so attachWith makes the report for both
  // directions.
  return attachWith(s != nullptr ? s->attach : nullptr, s, mem, pb, o, function);
}

int hxgAttachLinearSolverB(void *mem, hxgPbData pb, const hxgLinSolvOptions &o,
                           const char *function) {
  const hxgLinearSolver *s = hxgFindLinearSolver(pb->LS);
  return attachWith(s != nullptr ? s->attachB : nullptr, s, mem, pb, o, function);
}

int hxgLinearSolverInfo(void *mem, hxgPbData pb, mxArray **info) {
  const hxgLinearSolver *s = hxgFindLinearSolver(pb->LS);
  // No statistics is not an error: 0 is returned and *info is untouched.
  if (s == nullptr || s->info == nullptr) return 0;
  // The keyword is handed over because several rows share one function: hxgKrylovInfo serves three
  // solvers and could not name them otherwise.
  return s->info(mem, s->keyword, info);
}
