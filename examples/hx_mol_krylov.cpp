/*
 * Example: the 2-D Brusselator of hx_brusselator2d.h (the system of
 * octave/examples/hxg_mol_krylov.m) on a large grid, integrated by BDF
 * with Newton iteration, GMRES and the band-block-diagonal preconditioner
 * built from the local part of the right-hand side. Prints the solution
 * at a few times and the integrator's and the Krylov solver's statistics.
 *
 * Usage: hx_mol_krylov [mx [tout]]   (default mx = 500: N = 500,000 unknowns,
 *                                     tout = 1)
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_spgmr.h"
#include "hx_brusselator2d.h"
#include "nvector/nvector_serial.h"

namespace {

/* Releases the vector and the integrator memory on every path. */
struct Run {
  N_Vector y = nullptr;
  void *mem = nullptr;
  ~Run() {
    HalyxFree(&mem);
    N_VDestroy(y);
  }
};

// Only negative flags count as failures; zero and positive results pass, so an informative
// positive return does not end the run. The bool result lets calls be chained with ||, where the
// first failure stops the ones after it.
bool Check(int flag, const char *call) {
  if (flag >= 0) return true;
  std::fprintf(stderr, "hx_mol_krylov: %s failed with %d\n", call, flag);
  return false;
}

/* The mean of u and of v over the grid. */
void PrintMeans(realtype t, N_Vector y, long points) {
  // The species alternate, so point p has u at 2p and v at 2p + 1: point 3 reads c[6] and c[7].
  // The caller therefore passes mx * mx, half the vector's length.
  const double *c = NV_DATA_S(y);
  double u = 0.0, v = 0.0;
  for (long p = 0; p < points; p++) {
    u += c[2 * p];
    v += c[2 * p + 1];
  }
  std::printf("t = %6.3f   mean u = %.8f   mean v = %.8f\n", t, u / points, v / points);
}

// Queries the integrator, the Krylov solver and the preconditioner module through the same memory,
// so all three must have been attached to mem first. The return flags are not looked at.
void PrintStatistics(void *mem, double seconds) {
  long nst, nfe, nsetups, netf, nni, ncfn, nli, npe, nps, ncfl, njv, nfeSG, nge;
  long lenrw, leniw, lenrwLS, leniwLS, lenrwBBD, leniwBBD;
  HalyxGetNumSteps(mem, &nst);
  HalyxGetNumRhsEvals(mem, &nfe);
  HalyxGetNumLinSolvSetups(mem, &nsetups);
  HalyxGetNumErrTestFails(mem, &netf);
  HalyxGetNonlinSolvStats(mem, &nni, &ncfn);
  HXSpilsGetNumLinIters(mem, &nli);
  HXSpilsGetNumPrecEvals(mem, &npe);
  HXSpilsGetNumPrecSolves(mem, &nps);
  HXSpilsGetNumConvFails(mem, &ncfl);
  HXSpilsGetNumJtimesEvals(mem, &njv);
  HXSpilsGetNumRhsEvals(mem, &nfeSG);
  HXBBDPrecGetNumGfnEvals(mem, &nge);
  HalyxGetWorkSpace(mem, &lenrw, &leniw);
  HXSpilsGetWorkSpace(mem, &lenrwLS, &leniwLS);
  HXBBDPrecGetWorkSpace(mem, &lenrwBBD, &leniwBBD);
  std::printf("\nIntegrator: steps %ld, rhs calls %ld, setups %ld, error test failures %ld\n", nst,
              nfe, nsetups, netf);
  std::printf("Newton:     iterations %ld, convergence failures %ld\n", nni, ncfn);
  std::printf(
      "GMRES:      nli %ld, npe %ld, nps %ld, ncfl %ld, products %ld, "
      "their rhs calls %ld\n",
      nli, npe, nps, ncfl, njv, nfeSG);
  // The cast keeps the ratio from being cut to an integer, and the test avoids a division by zero
  // when no Newton iteration was made.
  std::printf("            linear iterations per Newton iteration %.2f\n",
              nni > 0 ? double(nli) / nni : 0.0);
  std::printf("BBDPre:     local function calls %ld\n", nge);
  std::printf(
      "Workspace:  integrator %ld + %ld, GMRES %ld + %ld, BBDPre %ld + %ld "
      "(real + integer words)\n",
      lenrw, leniw, lenrwLS, leniwLS, lenrwBBD, leniwBBD);
  std::printf("Time:       %.3f s, %.3e s per step\n", seconds, nst > 0 ? seconds / nst : 0.0);
}

}  // namespace

int main(int argc, char **argv) {
  // Text that is not a number becomes 0 in atol and atof, which the range test below then refuses.
  const long mx = (argc > 1) ? std::atol(argv[1]) : 500;
  const double tout = (argc > 2) ? std::atof(argv[2]) : 1.0;
  // Written as !(tout > 0.0) so that a NaN is refused too; tout <= 0.0 would let it through.
  if (mx < 3 || !(tout > 0.0)) {
    std::fprintf(stderr, "usage: hx_mol_krylov [mx >= 3 [tout > 0]]\n");
    return 2;
  }
  hxmol::Brusselator2D problem(mx);
  const long N = problem.size();
  std::printf("2-D Brusselator, %ld-by-%ld grid, N = %ld unknowns\n", mx, mx, N);
  std::printf(
      "BDF, Newton, GMRES (left), band-block-diagonal preconditioner "
      "(one block, bands %ld)\n\n",
      hxmol::LOCAL_BAND);

  // Declared after problem, so it is destroyed first: the integrator holds a pointer to problem as
  // user data and must not outlive it.
  Run run;
  run.y = N_VNew_Serial(N);
  run.mem = HalyxCreate(HX_BDF, HX_NEWTON);
  if (run.y == nullptr || run.mem == nullptr) {
    std::fprintf(stderr, "hx_mol_krylov: out of memory\n");
    return 1;
  }
  // The vector has to hold the initial values before HalyxInit receives it as the state at t = 0.
  hxmol::InitialValue(problem, run.y);
  void *mem = run.mem;
  // Neighbours along x are 2 components apart and the local function drops those along y, so a
  // half-bandwidth of 2 covers its whole Jacobian. The full right-hand side would need 2 mx, which
  // is 1000 for the default grid.
  const long band = hxmol::LOCAL_BAND;
  // The || chain runs left to right and stops at the first failure, so the order matters: the
  // memory is initialised first, and GMRES is attached before its preconditioner. The block length
  // is all of N and the communication function is null, because a single process holds the whole
  // grid.
  if (!Check(HalyxInit(mem, hxmol::Rhs, 0.0, run.y), "HalyxInit") ||
      !Check(HalyxSStolerances(mem, 1e-6, 1e-8), "HalyxSStolerances") ||
      !Check(HalyxSetUserData(mem, &problem), "HalyxSetUserData") ||
      !Check(HalyxSetMaxNumSteps(mem, 100000), "HalyxSetMaxNumSteps") ||
      !Check(HXSpgmr(mem, PREC_LEFT, 0), "HXSpgmr") ||
      !Check(HXBBDPrecInit(mem, N, band, band, band, band, 0.0, hxmol::LocalRhs, nullptr),
             "HXBBDPrecInit"))
    return 1;

  PrintMeans(0.0, run.y, mx * mx);
  const auto start = std::chrono::steady_clock::now();
  for (int k = 1; k <= 4; k++) {
    realtype t = 0.0;
    // The multiplication comes first and is in floating point, so tout = 1 gives the times 0.25,
    // 0.5, 0.75 and 1. The state is overwritten in run.y, and the time reached comes back in t,
    // which is what gets printed.
    if (!Check(Halyx(mem, tout * k / 4, run.y, &t, HX_NORMAL), "Halyx")) return 1;
    PrintMeans(t, run.y, mx * mx);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintStatistics(mem, seconds);
  return 0;
}
