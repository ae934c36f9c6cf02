// Timed integrations of the 2-D Brusselator reaction-diffusion system by
// the method of lines with the Krylov solvers:
//   u_t = 1 - 4 u + u^2 v + d lap u,   v_t = 3 u - u^2 v + d lap v
// on the unit square, zero-flux boundaries, an mx by mx grid with the two
// species of a point interleaved (N = 2 mx^2, half-bandwidth 2 mx),
// d = 0.02, from smooth initial data to t = 1 under BDF, rtol 1e-6,
// atol 1e-8. Each size runs GMRES with a compiled block-diagonal
// preconditioner (the 2-by-2 reaction Jacobian of each point plus the
// diagonal of the diffusion), and, while it fits, the band direct solver
// and GMRES with the band preconditioner (both O(N mx^2) per
// factorization). It prints the steps, Newton and linear iterations,
// linear iterations per Newton iteration (should stay bounded as the grid
// is refined), the wall time, the time per step and the exponent of its
// growth between successive sizes of the same solver (1 is linear), and
// the largest difference from the first solver of that size.
//
// Usage: bench_krylov_mol [largest N]   (default 1000000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_handles.h"
#include "halyxs/halyxs.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_bandpre.h"
#include "halyxs/halyxs_spgmr.h"
#include "nvector/nvector_serial.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Grid {
  long mx;
  double coef;              /* d / dx^2 */
  std::vector<double> P;    /* 4 entries of each point's block of P */
};

double diffusion(const double *c, const Grid &g, long i, long j, long s) {
  const long k = 2 * (j * g.mx + i) + s;
  double sum = 0.0;
  if (i > 0) sum += c[k - 2] - c[k];
  if (i < g.mx - 1) sum += c[k + 2] - c[k];
  if (j > 0) sum += c[k - 2 * g.mx] - c[k];
  if (j < g.mx - 1) sum += c[k + 2 * g.mx] - c[k];
  return g.coef * sum;
}

int rhs(realtype, N_Vector y, N_Vector ydot, void *data) {
  const Grid &g = *static_cast<Grid *>(data);
  const double *c = NV_DATA_S(y);
  double *dc = NV_DATA_S(ydot);
  for (long j = 0; j < g.mx; j++)
    for (long i = 0; i < g.mx; i++) {
      const long k = 2 * (j * g.mx + i);
      const double u = c[k], v = c[k + 1];
      dc[k] = 1.0 - 4.0 * u + u * u * v + diffusion(c, g, i, j, 0);
      dc[k + 1] = 3.0 * u - u * u * v + diffusion(c, g, i, j, 1);
    }
  return 0;
}

int blockPset(realtype, N_Vector y, N_Vector, booleantype, booleantype *jcurPtr, realtype gamma,
              void *data, N_Vector, N_Vector, N_Vector) {
  Grid &g = *static_cast<Grid *>(data);
  const double *c = NV_DATA_S(y);
  for (long j = 0; j < g.mx; j++)
    for (long i = 0; i < g.mx; i++) {
      const long p = j * g.mx + i;
      const double u = c[2 * p], v = c[2 * p + 1];
      const double diag =
          -g.coef * ((i > 0) + (i < g.mx - 1) + (j > 0) + (j < g.mx - 1));
      double *P = &g.P[4 * p];
      P[0] = 1.0 - gamma * (-4.0 + 2.0 * u * v + diag);
      P[1] = -gamma * u * u;
      P[2] = -gamma * (3.0 - 2.0 * u * v);
      P[3] = 1.0 - gamma * (-u * u + diag);
    }
  *jcurPtr = 1;
  return 0;
}

int blockPsolve(realtype, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype, realtype, int,
                void *data, N_Vector) {
  const Grid &g = *static_cast<Grid *>(data);
  const double *rr = NV_DATA_S(r);
  double *zz = NV_DATA_S(z);
  for (long p = 0; p < g.mx * g.mx; p++) {
    const double *P = &g.P[4 * p];
    const double det = P[0] * P[3] - P[1] * P[2];
    zz[2 * p] = (P[3] * rr[2 * p] - P[1] * rr[2 * p + 1]) / det;
    zz[2 * p + 1] = (P[0] * rr[2 * p + 1] - P[2] * rr[2 * p]) / det;
  }
  return 0;
}

enum Solver { BLOCK, BANDPRE, BAND, NUM_SOLVERS };
const char *const NAMES[] = {"GMRES + block diag.", "GMRES + BandPre", "Band (direct)"};

struct Result {
  bool ok = false;
  long nst = 0, nni = 0, nli = 0;
  double seconds = 0.0;
  std::vector<double> y;
};

Result run(Solver solver, long mx) {
  Result res;
  const long N = 2 * mx * mx;
  Grid g{mx, 0.02 * (mx - 1) * (mx - 1), std::vector<double>(4 * mx * mx)};
  VecPtr y(N_VNew_Serial(N));
  double *c = NV_DATA_S(y.get());
  for (long j = 0; j < mx; j++)
    for (long i = 0; i < mx; i++) {
      const double x = double(i) / (mx - 1), yy = double(j) / (mx - 1);
      c[2 * (j * mx + i)] = 1.0 + 0.5 * std::sin(M_PI * x) * std::cos(M_PI * yy);
      c[2 * (j * mx + i) + 1] = 3.0 + 0.3 * x * yy;
    }
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  void *m = mem.get();
  if (HalyxInit(m, rhs, 0.0, y.get()) != HX_SUCCESS) return res;
  HalyxSStolerances(m, 1e-6, 1e-8);
  HalyxSetUserData(m, &g);
  HalyxSetMaxNumSteps(m, 100000);
  if (solver == BAND) {
    if (HXBand(m, N, 2 * mx, 2 * mx) != HXDLS_SUCCESS) return res;
  } else {
    if (HXSpgmr(m, PREC_LEFT, 0) != HXSPILS_SUCCESS) return res;
    const int flag = (solver == BLOCK)
                         ? HXSpilsSetPreconditioner(m, blockPset, blockPsolve)
                         : HXBandPrecInit(m, N, 2 * mx, 2 * mx);
    if (flag != HXSPILS_SUCCESS) return res;
  }
  const auto start = Clock::now();
  double t = 0.0;
  res.ok = Halyx(m, 1.0, y.get(), &t, HX_NORMAL) == HX_SUCCESS;
  res.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  HalyxGetNumSteps(m, &res.nst);
  HalyxGetNumNonlinSolvIters(m, &res.nni);
  if (solver != BAND) HXSpilsGetNumLinIters(m, &res.nli);
  res.y.assign(c, c + N);
  return res;
}

}  // namespace

int main(int argc, char **argv) {
  const long largest = (argc > 1) ? std::atol(argv[1]) : 1000000;
  /* The band factorizations cost N (2 mx)^2: up to this N only. */
  const long bandLimit = 100000;
  std::printf("2-D Brusselator, GMRES (maxl 5, left preconditioning) and the band solver\n\n");
  std::printf("%-20s %9s %6s %6s %7s %8s %9s %12s %6s %10s\n", "solver", "N", "steps", "nni",
              "nli", "nli/nni", "seconds", "s per step", "exp", "max diff");
  double lastPerStep[NUM_SOLVERS] = {0.0, 0.0, 0.0};
  long lastN[NUM_SOLVERS] = {0, 0, 0};
  for (long mx : {71L, 224L, 316L, 707L, 1000L, 2236L}) {
    const long N = 2 * mx * mx;
    if (N > largest) break;
    std::vector<double> first;
    for (int s = 0; s < NUM_SOLVERS; s++) {
      if (s != BLOCK && N > bandLimit) continue;
      const Result r = run(static_cast<Solver>(s), mx);
      if (!r.ok) {
        std::printf("%-20s %9ld  failed\n", NAMES[s], N);
        continue;
      }
      if (first.empty()) first = r.y;
      double diff = 0.0;
      for (long i = 0; i < N; i++) diff = std::fmax(diff, std::fabs(r.y[i] - first[i]));
      const double perStep = r.seconds / r.nst;
      double expo = NAN;
      if (lastN[s] > 0) expo = std::log(perStep / lastPerStep[s]) / std::log(double(N) / lastN[s]);
      lastN[s] = N;
      lastPerStep[s] = perStep;
      std::printf("%-20s %9ld %6ld %6ld %7ld %8.2f %9.3f %12.3e %6.2f %10.2e\n", NAMES[s], N,
                  r.nst, r.nni, r.nli, double(r.nli) / r.nni, r.seconds, perStep, expo, diff);
    }
  }
  return 0;
}
