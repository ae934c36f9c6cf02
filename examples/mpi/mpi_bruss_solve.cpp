/*
 * One integration of the distributed Brusselator: BDF with Newton
 * iteration, GMRES with left preconditioning by the band-block-diagonal
 * preconditioner of the block, to tout in one call. The integration alone
 * is timed, after a barrier so that all processes start together, with
 * the time spent in the exchanges and in the vector's reductions.
 */
#include <cmath>
#include <memory>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_spgmr.h"
#include "mpi_bruss.h"

namespace {

// VecPtr and MemPtr release the vector and the integrator memory on each way out of BrussSolve,
// early returns included. BrussSolve fills y with the initial values, hands it to
// BrussIntegratorSetUp as the state at t = 0, and lets Halyx overwrite it with the solution.
// Counters, norms and a copy of the local values are then taken while both objects still exist.
struct VecDeleter {
  void operator()(N_Vector v) const { N_VDestroy(v); }
};
using VecPtr = std::unique_ptr<_generic_N_Vector, VecDeleter>;

// HalyxFree wants the address of the pointer, which the by-value parameter supplies.
struct MemDeleter {
  void operator()(void *mem) const { HalyxFree(&mem); }
};
using MemPtr = std::unique_ptr<void, MemDeleter>;

}  // namespace

// Each call runs only while the flag still reports success, so the first failure is what the
// caller gets.
int BrussIntegratorSetUp(void *m, HXRhsFn f, HXLocalFn gloc, HXCommFn cfn, void *user_data,
                         N_Vector y, long nlocal, long band, const BrussSettings &s) {
  int flag = HalyxInit(m, f, 0.0, y);
  if (flag == HX_SUCCESS) flag = HalyxSStolerances(m, s.rtol, s.atol);
  if (flag == HX_SUCCESS) flag = HalyxSetUserData(m, user_data);
  if (flag == HX_SUCCESS) flag = HalyxSetMaxNumSteps(m, s.maxSteps);
  if (flag == HX_SUCCESS) flag = HXSpgmr(m, PREC_LEFT, s.maxl);
  // A negative width selects band, while 0 is kept as a real width. BrussSolve passes 2 * lx, the
  // distance to the same species one row away: 100 for lx = 50.
  if (flag == HXSPILS_SUCCESS)
    flag = HXBBDPrecInit(m, nlocal, s.mudq < 0 ? band : s.mudq, s.mldq < 0 ? band : s.mldq,
                         s.mukeep, s.mlkeep, 0.0, gloc, cfn);
  return flag;
}

BrussCounters BrussCountersOf(void *m) {
  BrussCounters c;
  HalyxGetNumSteps(m, &c.nst);
  HalyxGetNumRhsEvals(m, &c.nfe);
  HalyxGetNumErrTestFails(m, &c.netf);
  HalyxGetNonlinSolvStats(m, &c.nni, &c.ncfn);
  HXSpilsGetNumLinIters(m, &c.nli);
  HXSpilsGetNumPrecEvals(m, &c.npe);
  HXSpilsGetNumPrecSolves(m, &c.nps);
  HXSpilsGetNumConvFails(m, &c.ncfl);
  HXSpilsGetNumRhsEvals(m, &c.nfeLS);
  HXBBDPrecGetNumGfnEvals(m, &c.nge);
  return c;
}

BrussResult BrussSolve(BrussProblem *p, const BrussSettings &s) {
  BrussResult res;
  const BrussLayout &l = p->layout;
  VecPtr y(N_VNew_Parallel(l.comm, 2 * l.lx * l.ly, 2 * l.mx * l.my));
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  if (y == nullptr || mem == nullptr) {
    res.flag = BRUSS_SOLVER_FAILED;
    return res;
  }
  BrussInitialValues(*p, NV_DATA_P(y.get()));
  res.halyxFlag = BrussIntegratorSetUp(mem.get(), BrussRhs, BrussLocal, BrussComm, p, y.get(),
                                       2 * l.lx * l.ly, 2 * l.lx, s);
  if (res.halyxFlag != 0) {
    res.flag = BRUSS_SOLVER_FAILED;
    return res;
  }

  MPI_Barrier(l.comm);
  // Both timers and the exchange count run on from earlier work, so only differences belong to
  // this integration.
  const double reductions = BrussReductionSeconds();
  const double exchanges = p->halo.seconds;
  const long exchangeCount = p->halo.count;
  const double start = MPI_Wtime();
  res.halyxFlag = Halyx(mem.get(), s.tout, y.get(), &res.t, HX_NORMAL);
  res.seconds = MPI_Wtime() - start;
  res.reductionSeconds = BrussReductionSeconds() - reductions;
  res.exchangeSeconds = p->halo.seconds - exchanges;
  res.exchanges = p->halo.count - exchangeCount;
  // Positive flags are not treated as failures.
  if (res.halyxFlag < 0) res.flag = BRUSS_SOLVER_FAILED;

  res.counters = BrussCountersOf(mem.get());
  // The dot product is a collective reduction, so every process must get here; its time falls
  // outside the figures above.
  res.norm2 = std::sqrt(N_VDotProd(y.get(), y.get()));
  res.normMax = N_VMaxNorm(y.get());
  const realtype *d = NV_DATA_P(y.get());
  res.y.assign(d, d + NV_LOCLENGTH_P(y.get()));
  return res;
}
