// Timed runs of a problem whose Jacobian has eigenvalues close to the
// imaginary axis, under BDF with and without stability limit detection:
// M lightly damped oscillators driven by a slow force,
//     x_i'' + 2 zeta w_i x_i' + w_i^2 x_i = w_i^2 sin t,
// w_i = W (1 + i / M), i = 0 .. M-1, zeta = 0.05, started on the forced
// solution so that the exact solution is that solution alone. The
// eigenvalues -zeta w_i +- i w_i sqrt(1 - zeta^2) lie about 87 degrees
// from the negative real axis, inside the instability regions of BDF of
// orders 3 to 5 for moderate h w. Newton iteration
// with the dense solver and its difference-quotient Jacobian, output at
// t = 1, 2, ..., 100. For each W and tolerance it prints the steps, rhs
// calls, error-test and corrector failures, order reductions by the
// detection, the largest error at the output times against the exact
// solution and the mean wall time of one run.
//
// Usage: bench_sldet [M]   (default: M = 1, then M = 4)
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_dense.h"
#include "nvector/nvector_serial.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double ZETA = 0.05;
constexpr double T_END = 100.0;
constexpr int OUTPUTS = 100;

struct Oscillators {
  std::vector<double> w;  // natural frequencies
};

// State (x_0, v_0, x_1, v_1, ...).
int oscillatorRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const Oscillators *p = static_cast<const Oscillators *>(data);
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  const double force = std::sin(t);
  for (size_t i = 0; i < p->w.size(); i++) {
    const double w = p->w[i];
    du[2 * i] = u[2 * i + 1];
    du[2 * i + 1] = w * w * (force - u[2 * i]) - 2.0 * ZETA * w * u[2 * i + 1];
  }
  return 0;
}

// The forced solution: x = Im(H e^(it)) with H = w^2 / (w^2 - 1 + 2 i zeta w).
void forcedSolution(const Oscillators &p, double t, double *u) {
  for (size_t i = 0; i < p.w.size(); i++) {
    const double w = p.w[i];
    const std::complex<double> H = w * w / std::complex<double>(w * w - 1.0, 2.0 * ZETA * w);
    u[2 * i] = H.real() * std::sin(t) + H.imag() * std::cos(t);
    u[2 * i + 1] = H.real() * std::cos(t) - H.imag() * std::sin(t);
  }
}

struct RunStats {
  int flag = 0;
  long nst = 0, nfe = 0, netf = 0, ncfn = 0, nor = 0;
  double error = 0.0, seconds = 0.0;
};

RunStats runOscillators(Oscillators &p, double tol, int sldet) {
  const long N = 2 * static_cast<long>(p.w.size());
  std::unique_ptr<_generic_N_Vector, void (*)(N_Vector)> y(N_VNew_Serial(N), N_VDestroy);
  std::vector<double> exact(N);
  forcedSolution(p, 0.0, NV_DATA_S(y.get()));

  RunStats s;
  const Clock::time_point start = Clock::now();
  auto release = [](void *m) { HalyxFree(&m); };
  std::unique_ptr<void, decltype(release)> mem(HalyxCreate(HX_BDF, HX_NEWTON), release);
  HalyxInit(mem.get(), oscillatorRhs, 0.0, y.get());
  HalyxSetUserData(mem.get(), &p);
  HalyxSStolerances(mem.get(), tol, tol);
  HalyxSetMaxNumSteps(mem.get(), 1000000);
  HalyxSetStabLimDet(mem.get(), sldet);
  HXDense(mem.get(), N);
  double tret = 0.0;
  for (int k = 1; k <= OUTPUTS && s.flag >= 0; k++) {
    const double tout = T_END * k / OUTPUTS;
    s.flag = Halyx(mem.get(), tout, y.get(), &tret, HX_NORMAL);
    forcedSolution(p, tout, exact.data());
    for (long i = 0; i < N; i++)
      s.error = std::fmax(s.error, std::fabs(NV_Ith_S(y.get(), i) - exact[i]));
  }
  s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  HalyxGetNumSteps(mem.get(), &s.nst);
  HalyxGetNumRhsEvals(mem.get(), &s.nfe);
  HalyxGetNumErrTestFails(mem.get(), &s.netf);
  HalyxGetNumNonlinSolvConvFails(mem.get(), &s.ncfn);
  HalyxGetNumStabLimOrderReds(mem.get(), &s.nor);
  return s;
}

void printRow(double W, double tol, int sldet, const RunStats &s) {
  std::printf("%6g %8.0e %5s %5d %8ld %8ld %6ld %6ld %6ld %10.2e %10.4f\n", W, tol, sldet ? "on" : "off",
              s.flag, s.nst, s.nfe, s.netf, s.ncfn, s.nor, s.error, s.seconds);
}

void benchOscillators(int M) {
  constexpr int repeats = 5;
  std::printf("damped oscillators, M = %d, zeta = %g, t in [0, %g]\n", M, ZETA, T_END);
  std::printf("%6s %8s %5s %5s %8s %8s %6s %6s %6s %10s %10s\n", "W", "tol", "sldet", "flag",
              "steps", "rhs", "netf", "ncfn", "nor", "max error", "time [s]");
  for (double W : {50.0, 100.0, 200.0, 300.0, 400.0}) {
    Oscillators p;
    for (int i = 0; i < M; i++) p.w.push_back(W * (1.0 + static_cast<double>(i) / M));
    for (double tol : {1e-4, 1e-5, 1e-6})
      for (int sldet : {0, 1}) {
        RunStats s;
        double total = 0.0;
        for (int r = 0; r < repeats; r++) {
          s = runOscillators(p, tol, sldet);
          total += s.seconds;
        }
        s.seconds = total / repeats;
        printRow(W, tol, sldet, s);
      }
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) {
    benchOscillators(std::atoi(argv[1]));
    return 0;
  }
  benchOscillators(1);
  std::printf("\n");
  benchOscillators(4);
  return 0;
}
