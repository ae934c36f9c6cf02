// Timed runs of the diagonal approximate-Jacobian solver against the dense
// and band direct solvers (both with difference-quotient Jacobians) on a
// large weakly coupled stiff system,
//     y_i' = -k_i y_i + c (y_{i-1} - 2 y_i + y_{i+1}),  y_i(0) = 1,
// k_i = 10^(4 i / (N - 1)) (rates 1 to 1e4), zero beyond the chain, BDF
// with Newton iteration on t in [0, 10]. The Jacobian is tridiagonal; for
// a small coupling c it is dominated by its diagonal. For each N, c and
// tolerance it prints the steps, the integrator's rhs calls, the solver's
// own rhs calls (diagonal estimate or difference-quotient Jacobian),
// corrector failures, the largest deviation from a band solution at a
// tolerance 1e-12 in units of the tolerance (|y_i - ref_i| divided by
// rtol |ref_i| + atol, atol = 1e-4 rtol) and the mean wall time of one
// run. The dense solver is left out above N = 800, where its LU
// factorizations dominate everything else.
//
// Usage: bench_diag [N ...]   (default: N = 100, 400, 1600)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_diag.h"
#include "nvector/nvector_serial.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double T_END = 10.0;
constexpr long DENSE_MAX_N = 800;
constexpr double ATOL_PER_RTOL = 1e-4;

struct Chain {
  std::vector<double> k;  // decay rates
  double c;               // coupling
};

int chainRhs(realtype, N_Vector y, N_Vector ydot, void *data) {
  const Chain *p = static_cast<const Chain *>(data);
  const long n = NV_LENGTH_S(y);
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  for (long i = 0; i < n; i++) {
    const double left = (i > 0) ? u[i - 1] : 0.0;
    const double right = (i + 1 < n) ? u[i + 1] : 0.0;
    du[i] = -p->k[i] * u[i] + p->c * (left - 2.0 * u[i] + right);
  }
  return 0;
}

enum class Solver { Diag, Dense, Band };

const char *solverName(Solver s) {
  switch (s) {
    case Solver::Diag: return "Diag";
    case Solver::Dense: return "Dense";
    case Solver::Band: return "Band";
  }
  return "?";
}

// The solver's own rhs calls, read through its module's getter.
long solverRhsEvals(void *mem, Solver s) {
  long n = 0;
  if (s == Solver::Diag)
    HXDiagGetNumRhsEvals(mem, &n);
  else
    HXDlsGetNumRhsEvals(mem, &n);
  return n;
}

void attach(void *mem, Solver s, long n) {
  if (s == Solver::Diag) HXDiag(mem);
  if (s == Solver::Dense) HXDense(mem, n);
  if (s == Solver::Band) HXBand(mem, n, 1, 1);
}

struct RunStats {
  int flag = 0;
  long nst = 0, nfe = 0, nfeLS = 0, ncfn = 0;
  double seconds = 0.0;
  std::vector<double> y;
};

RunStats runChain(Chain &p, Solver solver, double tol) {
  const long n = static_cast<long>(p.k.size());
  std::unique_ptr<_generic_N_Vector, void (*)(N_Vector)> y(N_VNew_Serial(n), N_VDestroy);
  N_VConst(1.0, y.get());

  RunStats s;
  const Clock::time_point start = Clock::now();
  auto release = [](void *m) { HalyxFree(&m); };
  std::unique_ptr<void, decltype(release)> mem(HalyxCreate(HX_BDF, HX_NEWTON), release);
  HalyxInit(mem.get(), chainRhs, 0.0, y.get());
  HalyxSetUserData(mem.get(), &p);
  HalyxSStolerances(mem.get(), tol, ATOL_PER_RTOL * tol);
  HalyxSetMaxNumSteps(mem.get(), 1000000);
  attach(mem.get(), solver, n);
  double tret = 0.0;
  s.flag = Halyx(mem.get(), T_END, y.get(), &tret, HX_NORMAL);
  s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  HalyxGetNumSteps(mem.get(), &s.nst);
  HalyxGetNumRhsEvals(mem.get(), &s.nfe);
  HalyxGetNumNonlinSolvConvFails(mem.get(), &s.ncfn);
  s.nfeLS = solverRhsEvals(mem.get(), solver);
  s.y.assign(NV_DATA_S(y.get()), NV_DATA_S(y.get()) + n);
  return s;
}

double deviation(const std::vector<double> &y, const std::vector<double> &ref, double rtol) {
  double d = 0.0;
  for (size_t i = 0; i < y.size(); i++)
    d = std::fmax(d, std::fabs(y[i] - ref[i]) / (rtol * (std::fabs(ref[i]) + ATOL_PER_RTOL)));
  return d;
}

void benchChain(long n, double c) {
  Chain p;
  p.c = c;
  for (long i = 0; i < n; i++) p.k.push_back(std::pow(10.0, 4.0 * i / (n - 1.0)));
  const std::vector<double> ref = runChain(p, Solver::Band, 1e-12).y;

  std::printf("coupled decays, N = %ld, c = %g, t in [0, %g]\n", n, c, T_END);
  std::printf("%6s %8s %5s %8s %8s %8s %8s %6s %10s %10s\n", "solver", "rtol", "flag", "steps",
              "rhs", "rhs LS", "total", "ncfn", "err/tol", "time [s]");
  const int repeats = (n <= 400) ? 5 : 2;
  for (double tol : {1e-4, 1e-6, 1e-8})
    for (Solver solver : {Solver::Diag, Solver::Band, Solver::Dense}) {
      if (solver == Solver::Dense && n > DENSE_MAX_N) continue;
      RunStats s;
      double total = 0.0;
      for (int r = 0; r < repeats; r++) {
        s = runChain(p, solver, tol);
        total += s.seconds;
      }
      std::printf("%6s %8.0e %5d %8ld %8ld %8ld %8ld %6ld %10.2e %10.4f\n", solverName(solver),
                  tol, s.flag, s.nst, s.nfe, s.nfeLS, s.nfe + s.nfeLS, s.ncfn,
                  deviation(s.y, ref, tol), total / repeats);
    }
  std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<long> sizes;
  for (int a = 1; a < argc; a++) sizes.push_back(std::atol(argv[a]));
  if (sizes.empty()) sizes = {100, 400, 1600};
  for (long n : sizes)
    for (double c : {0.01, 1.0}) benchChain(n, c);
  return 0;
}
