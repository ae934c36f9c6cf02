// Timed integrations of the 2-D Brusselator reaction-diffusion system by
// the method of lines with the Krylov solvers (the problem of
// examples/hx_brusselator2d.h): an mx by mx grid with the two species of a
// point interleaved (N = 2 mx^2, half-bandwidth 2 mx), from smooth initial
// data to t = 1 under BDF, rtol 1e-6, atol 1e-8. Each size runs GMRES with
// a compiled block-diagonal preconditioner (the 2-by-2 reaction Jacobian
// of each point plus the diagonal of the diffusion) and with the
// band-block-diagonal preconditioner of the local part of the right-hand
// side (one block, bands 2), and, while they fit, the band direct solver
// and GMRES with the band preconditioner (both O(N mx^2) per
// factorization). It prints the steps, Newton and linear iterations,
// linear iterations per Newton iteration (should stay bounded as the grid
// is refined), the wall time, the time per step, the peak resident memory
// of the run and the workspace the solver reports, and the largest
// difference from the first solver of that size; then, per solver, the
// exponents of least-squares fits of time per step and of memory against
// N (1 is linear).
//
// Usage: bench_krylov_mol [largest N]   (default 1000000)
#include <malloc.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_handles.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_bandpre.h"
#include "halyxs/halyxs_bbdpre.h"
#include "halyxs/halyxs_spgmr.h"
#include "hx_brusselator2d.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Solver { BLOCK, BBD, BANDPRE, BAND, NUM_SOLVERS };
const char *const NAMES[] = {"GMRES + block diag.", "GMRES + BBDPre", "GMRES + BandPre",
                             "Band (direct)"};

struct Result {
  bool ok = false;
  long nst = 0, nni = 0, nli = 0;
  double seconds = 0.0;
  double peakMB = 0.0;      /* resident memory the run added at its peak */
  double workspaceMB = 0.0; /* what the integrator and its solvers report */
  std::vector<double> y;
};

/* A line "key: value kB" of /proc/self/status, in MB; 0 when unknown. */
double statusMB(const char *key) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0.0;
  char line[256];
  double kb = 0.0;
  const size_t len = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, key, len) == 0) kb = std::atof(line + len + 1);
  std::fclose(f);
  return kb / 1024.0;
}

/* Starts a new peak of the resident memory (Linux clear_refs). */
void resetPeak() {
  FILE *f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return;
  std::fputs("5", f);
  std::fclose(f);
}

/* The workspace in MB: the integrator's, the linear solver's and the
 * preconditioner's real and integer words. */
double workspaceMB(void *m, Solver solver) {
  long rw = 0, iw = 0, lrw = 0, liw = 0, prw = 0, piw = 0;
  HalyxGetWorkSpace(m, &rw, &iw);
  if (solver == BAND) {
    HXDlsGetWorkSpace(m, &lrw, &liw);
  } else {
    HXSpilsGetWorkSpace(m, &lrw, &liw);
    if (solver == BBD) HXBBDPrecGetWorkSpace(m, &prw, &piw);
    if (solver == BANDPRE) HXBandPrecGetWorkSpace(m, &prw, &piw);
  }
  return 8.0 * (rw + iw + lrw + liw + prw + piw) / (1024.0 * 1024.0);
}

int attach(void *m, Solver solver, long N, long mx) {
  if (solver == BAND) return HXBand(m, N, 2 * mx, 2 * mx) == HXDLS_SUCCESS ? 0 : -1;
  if (HXSpgmr(m, PREC_LEFT, 0) != HXSPILS_SUCCESS) return -1;
  const long band = hxmol::LOCAL_BAND;
  int flag = HXSPILS_SUCCESS;
  if (solver == BLOCK) flag = HXSpilsSetPreconditioner(m, hxmol::BlockPset, hxmol::BlockPsolve);
  if (solver == BBD)
    flag = HXBBDPrecInit(m, N, band, band, band, band, 0.0, hxmol::LocalRhs, nullptr);
  if (solver == BANDPRE) flag = HXBandPrecInit(m, N, 2 * mx, 2 * mx);
  return flag == HXSPILS_SUCCESS ? 0 : -1;
}

Result run(Solver solver, long mx) {
  Result res;
  hxmol::Brusselator2D g(mx);
  const long N = g.size();
  const double before = statusMB("VmRSS:");
  resetPeak();
  VecPtr y(N_VNew_Serial(N));
  hxmol::InitialValue(g, y.get());
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  void *m = mem.get();
  if (HalyxInit(m, hxmol::Rhs, 0.0, y.get()) != HX_SUCCESS) return res;
  HalyxSStolerances(m, 1e-6, 1e-8);
  HalyxSetUserData(m, &g);
  HalyxSetMaxNumSteps(m, 100000);
  if (attach(m, solver, N, mx) != 0) return res;
  const auto start = Clock::now();
  double t = 0.0;
  res.ok = Halyx(m, 1.0, y.get(), &t, HX_NORMAL) == HX_SUCCESS;
  res.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  res.peakMB = statusMB("VmHWM:") - before;
  res.workspaceMB = workspaceMB(m, solver);
  HalyxGetNumSteps(m, &res.nst);
  HalyxGetNumNonlinSolvIters(m, &res.nni);
  if (solver != BAND) HXSpilsGetNumLinIters(m, &res.nli);
  const double *c = NV_DATA_S(y.get());
  res.y.assign(c, c + N);
  return res;
}

/* The slope of the least-squares line through (log x, log y). */
double fitExponent(const std::vector<double> &x, const std::vector<double> &y) {
  const size_t n = x.size();
  if (n < 2) return NAN;
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (size_t i = 0; i < n; i++) {
    const double lx = std::log(x[i]), ly = std::log(y[i]);
    sx += lx;
    sy += ly;
    sxx += lx * lx;
    sxy += lx * ly;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

int main(int argc, char **argv) {
  const long largest = (argc > 1) ? std::atol(argv[1]) : 1000000;
  /* Every large block straight from and back to the system, so that the
   * resident peak of a run is its own (a fixed threshold also stops the
   * allocator from raising it after each release). */
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  /* The band factorizations cost N (2 mx)^2: up to this N only. */
  const long bandLimit = 100000;
  std::printf("2-D Brusselator, GMRES (maxl 5, left preconditioning) and the band solver\n\n");
  std::printf("%-20s %9s %6s %6s %7s %8s %9s %11s %9s %9s %10s\n", "solver", "N", "steps", "nni",
              "nli", "nli/nni", "seconds", "s per step", "peak MB", "work MB", "max diff");
  std::vector<double> sizes[NUM_SOLVERS], perStep[NUM_SOLVERS], memory[NUM_SOLVERS];
  for (long mx : {71L, 100L, 224L, 316L, 500L, 707L, 1000L, 2236L}) {
    const long N = 2 * mx * mx;
    if (N > largest) break;
    std::vector<double> first;
    for (int s = 0; s < NUM_SOLVERS; s++) {
      if ((s == BAND || s == BANDPRE) && N > bandLimit) continue;
      const Result r = run(static_cast<Solver>(s), mx);
      if (!r.ok) {
        std::printf("%-20s %9ld  failed\n", NAMES[s], N);
        continue;
      }
      if (first.empty()) first = r.y;
      double diff = 0.0;
      for (long i = 0; i < N; i++) diff = std::fmax(diff, std::fabs(r.y[i] - first[i]));
      sizes[s].push_back(double(N));
      perStep[s].push_back(r.seconds / r.nst);
      memory[s].push_back(r.peakMB > 0.0 ? r.peakMB : r.workspaceMB);
      std::printf("%-20s %9ld %6ld %6ld %7ld %8.2f %9.3f %11.3e %9.1f %9.1f %10.2e\n", NAMES[s], N,
                  r.nst, r.nni, r.nli, r.nni > 0 ? double(r.nli) / r.nni : 0.0, r.seconds,
                  r.seconds / r.nst, r.peakMB, r.workspaceMB, diff);
      std::fflush(stdout);
    }
  }
  std::printf("\nExponents of least-squares fits against N (1 is linear):\n");
  for (int s = 0; s < NUM_SOLVERS; s++)
    if (sizes[s].size() >= 2)
      std::printf("%-20s time per step %5.2f   memory %5.2f   (%zu sizes)\n", NAMES[s],
                  fitExponent(sizes[s], perStep[s]), fitExponent(sizes[s], memory[s]),
                  sizes[s].size());
  return 0;
}
