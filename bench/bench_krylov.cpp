// Timed Krylov kernels on a matrix-free 2-D convection-diffusion operator
// (5-point stencil on an m by m grid, Dirichlet boundaries,
//   A u = 4 u_ij - u_(i-1)j - u_(i+1)j - u_i(j-1) - u_i(j+1) + c (u_ij - u_(i-1)j)
// with c = 0.5), with its diagonal as left preconditioner and the unit
// weights as scalings. Each solver runs a fixed 20 iterations (the
// tolerance 0 is never met), so the time per iteration measures the
// kernels and the vector operations alone; it should grow linearly with
// N = m^2, and the fitted exponent between successive sizes is printed.
//
// Usage: bench_krylov [largest N]   (default 4000000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "nvector/nvector_serial.h"
#include "quandris/quandris_spbcgs.h"
#include "quandris/quandris_spgmr.h"
#include "quandris/quandris_sptfqmr.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ITERATIONS = 20;
constexpr double CONVECTION = 0.5;

int gridAtimes(void *A_data, N_Vector v, N_Vector z) {
  const long m = *static_cast<long *>(A_data);
  const double *u = NV_DATA_S(v);
  double *w = NV_DATA_S(z);
  for (long j = 0; j < m; j++)
    for (long i = 0; i < m; i++) {
      const long k = j * m + i;
      const double west = i > 0 ? u[k - 1] : 0.0;
      const double east = i + 1 < m ? u[k + 1] : 0.0;
      const double south = j > 0 ? u[k - m] : 0.0;
      const double north = j + 1 < m ? u[k + m] : 0.0;
      w[k] = (4.0 + CONVECTION) * u[k] - (1.0 + CONVECTION) * west - east - south - north;
    }
  return 0;
}

int diagonalPsolve(void *, N_Vector r, N_Vector z, int) {
  N_VScale(1.0 / (4.0 + CONVECTION), r, z);
  return 0;
}

struct Timing {
  double seconds;
  int nli;
};

Timing runOne(int solver, long m, N_Vector x, N_Vector b, N_Vector w) {
  double res = 0.0;
  int nli = 0, nps = 0;
  N_VConst(0.0, x);
  const Clock::time_point start = Clock::now();
  if (solver == 0) {
    SpgmrMem mem = SpgmrMalloc(ITERATIONS, b);
    SpgmrSolve(mem, &m, x, b, PREC_LEFT, MODIFIED_GS, 0.0, 0, nullptr, w, w, gridAtimes,
               diagonalPsolve, &res, &nli, &nps);
    SpgmrFree(mem);
  } else if (solver == 1) {
    SpbcgMem mem = SpbcgMalloc(ITERATIONS, b);
    SpbcgSolve(mem, &m, x, b, PREC_LEFT, 0.0, nullptr, w, w, gridAtimes, diagonalPsolve, &res,
               &nli, &nps);
    SpbcgFree(mem);
  } else {
    SptfqmrMem mem = SptfqmrMalloc(ITERATIONS, b);
    SptfqmrSolve(mem, &m, x, b, PREC_LEFT, 0.0, nullptr, w, w, gridAtimes, diagonalPsolve, &res,
                 &nli, &nps);
    SptfqmrFree(mem);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {seconds, nli};
}

}  // namespace

int main(int argc, char **argv) {
  const long largest = argc > 1 ? std::atol(argv[1]) : 4000000;
  const char *names[] = {"SPGMR", "SPBCG", "SPTFQMR"};
  std::printf("%-8s %10s %6s %12s %16s %9s\n", "solver", "N", "iters", "time [s]",
              "per iter [us]", "exponent");
  for (int solver = 0; solver < 3; solver++) {
    double previous = 0.0;
    long previousN = 0;
    for (long m = 100; m * m <= largest; m *= 2) {
      const long n = m * m;
      N_Vector x = N_VNew_Serial(n), b = N_VNew_Serial(n), w = N_VNew_Serial(n);
      N_VConst(1.0, b);
      N_VConst(1.0, w);
      const Timing t = runOne(solver, m, x, b, w);
      const double perIter = t.seconds / (t.nli > 0 ? t.nli : 1);
      std::printf("%-8s %10ld %6d %12.4f %16.2f", names[solver], n, t.nli, t.seconds, 1e6 * perIter);
      if (previousN > 0)
        std::printf(" %9.2f", std::log(perIter / previous) / std::log(double(n) / previousN));
      std::printf("\n");
      previous = perIter;
      previousN = n;
      N_VDestroy(x);
      N_VDestroy(b);
      N_VDestroy(w);
    }
  }
  return 0;
}
