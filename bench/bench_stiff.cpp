// Timed runs of stiff problems under BDF with the Newton corrector and the
// direct solvers:
//   - Robertson kinetics (3 species, dense solver) from t = 0 to 4e10;
//   - the 1-D Brusselator reaction-diffusion system (Hairer and Wanner,
//     "Solving Ordinary Differential Equations II", sec. IV.10)
//       u_t = 1 + u^2 v - 4 u + alpha u_xx,   v_t = 3 u - u^2 v + alpha v_xx,
//     alpha = 1/50 on (0, 1), u = 1 and v = 3 at both ends,
//     u(x, 0) = 1 + sin(2 pi x), v(x, 0) = 3, integrated to t = 10, with the
//     unknowns interleaved (u_0, v_0, u_1, v_1, ...) so that the Jacobian is
//     a band with mu = ml = 2, solved by the band solver with its
//     difference-quotient Jacobian, for N = 1e4, 1e5 and 1e6 unknowns.
// For each run it prints the steps, the rhs calls of the integrator and of
// the difference-quotient Jacobian, the Jacobian evaluations and setups,
// the wall time and the time per step, and for the Brusselator how the
// time per step grows from one N to the next (a band solver should grow
// linearly), and a digest of the final solution's bits, which a change
// that must keep results bit for bit leaves as it was.
//
// Usage: bench_stiff [largest N]   (default 1000000)
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <memory>

#include "bench_handles.h"
#include "halyxs/halyxs.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "nvector/nvector_serial.h"

namespace {

using Clock = std::chrono::steady_clock;

int robertsonRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  du[0] = -0.04 * u[0] + 1.0e4 * u[1] * u[2];
  du[2] = 3.0e7 * u[1] * u[1];
  du[1] = -du[0] - du[2];
  return 0;
}

int robertsonJac(long int N, realtype t, N_Vector y, N_Vector fy, DlsMat J, void *data,
                 N_Vector, N_Vector, N_Vector) {
  const double *u = NV_DATA_S(y);
  DENSE_ELEM(J, 0, 0) = -0.04;
  DENSE_ELEM(J, 0, 1) = 1.0e4 * u[2];
  DENSE_ELEM(J, 0, 2) = 1.0e4 * u[1];
  DENSE_ELEM(J, 1, 0) = 0.04;
  DENSE_ELEM(J, 1, 1) = -1.0e4 * u[2] - 6.0e7 * u[1];
  DENSE_ELEM(J, 1, 2) = -1.0e4 * u[1];
  DENSE_ELEM(J, 2, 1) = 6.0e7 * u[1];
  return 0;
}

constexpr double BRUSS_ALPHA = 0.02;
constexpr double BRUSS_U_END = 1.0;
constexpr double BRUSS_V_END = 3.0;

int brusselatorRhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  const long points = NV_LENGTH_S(y) / 2;
  const double c = BRUSS_ALPHA * (points + 1.0) * (points + 1.0);
  const double *w = NV_DATA_S(y);
  double *dw = NV_DATA_S(ydot);
  for (long i = 0; i < points; i++) {
    const double u = w[2 * i], v = w[2 * i + 1];
    const double uLeft = (i > 0) ? w[2 * i - 2] : BRUSS_U_END;
    const double vLeft = (i > 0) ? w[2 * i - 1] : BRUSS_V_END;
    const double uRight = (i < points - 1) ? w[2 * i + 2] : BRUSS_U_END;
    const double vRight = (i < points - 1) ? w[2 * i + 3] : BRUSS_V_END;
    const double uuv = u * u * v;
    dw[2 * i] = 1.0 + uuv - 4.0 * u + c * (uLeft - 2.0 * u + uRight);
    dw[2 * i + 1] = 3.0 * u - uuv + c * (vLeft - 2.0 * v + vRight);
  }
  return 0;
}

struct RunStats {
  int flag = 0;
  long nst = 0, nfe = 0, nfeDQ = 0, nje = 0, nsetups = 0, netf = 0, ncfn = 0;
  double seconds = 0.0;
  double cpuSeconds = 0.0;   // processor time: on a shared machine it varies less
  std::uint64_t digest = 0;  // of the final solution, zero when not taken
};

// FNV-1a over the bytes of the components of y.
std::uint64_t digestOf(N_Vector y) {
  std::uint64_t h = 14695981039346656037ULL;
  const double *d = NV_DATA_S(y);
  for (long i = 0; i < NV_LENGTH_S(y); i++) {
    unsigned char bytes[sizeof(double)];
    std::memcpy(bytes, d + i, sizeof bytes);
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ULL;
  }
  return h;
}

RunStats readStats(void *mem, int flag, double seconds) {
  RunStats s;
  s.flag = flag;
  s.seconds = seconds;
  int qlast, qcur;
  realtype h0, hlast, hcur, tcur;
  long nni;
  HalyxGetIntegratorStats(mem, &s.nst, &s.nfe, &s.nsetups, &s.netf, &qlast, &qcur, &h0, &hlast,
                          &hcur, &tcur);
  HalyxGetNonlinSolvStats(mem, &nni, &s.ncfn);
  HXDlsGetNumJacEvals(mem, &s.nje);
  HXDlsGetNumRhsEvals(mem, &s.nfeDQ);
  return s;
}

void printHeader() {
  std::printf("%-22s %9s %5s %8s %8s %6s %7s %5s %5s %10s %13s %13s %16s\n", "problem", "N",
              "flag", "steps", "rhs", "rhsDQ", "setups", "nje", "fails", "time [s]", "per step [us]",
              "cpu/step [us]", "digest");
}

void printRow(const char *name, long N, const RunStats &s) {
  const double perStep = (s.nst > 0) ? 1e6 * s.seconds / s.nst : 0.0;
  const double cpuPerStep = (s.nst > 0) ? 1e6 * s.cpuSeconds / s.nst : 0.0;
  std::printf("%-22s %9ld %5d %8ld %8ld %6ld %7ld %5ld %5ld %10.4f %13.2f %13.2f %016llx\n", name,
              N, s.flag, s.nst, s.nfe, s.nfeDQ, s.nsetups, s.nje, s.netf + s.ncfn, s.seconds,
              perStep, cpuPerStep, static_cast<unsigned long long>(s.digest));
}

// One Robertson integration with output every decade; user or DQ Jacobian.
RunStats runRobertson(bool userJac) {
  VecPtr y(N_VNew_Serial(3));
  NV_Ith_S(y.get(), 0) = 1.0;
  NV_Ith_S(y.get(), 1) = 0.0;
  NV_Ith_S(y.get(), 2) = 0.0;
  VecPtr atol(N_VNew_Serial(3));
  NV_Ith_S(atol.get(), 0) = 1.0e-8;
  NV_Ith_S(atol.get(), 1) = 1.0e-14;
  NV_Ith_S(atol.get(), 2) = 1.0e-6;

  const Clock::time_point start = Clock::now();
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  HalyxInit(mem.get(), robertsonRhs, 0.0, y.get());
  HalyxSVtolerances(mem.get(), 1.0e-4, atol.get());
  HalyxSetMaxNumSteps(mem.get(), 100000);
  HXDense(mem.get(), 3);
  if (userJac) HXDlsSetDenseJacFn(mem.get(), robertsonJac);
  int flag = HX_SUCCESS;
  double tret = 0.0;
  for (double tout = 0.4; tout < 5.0e10 && flag >= 0; tout *= 10.0)
    flag = Halyx(mem.get(), tout, y.get(), &tret, HX_NORMAL);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  RunStats s = readStats(mem.get(), flag, seconds);
  s.digest = digestOf(y.get());
  return s;
}

// Robertson is small: repeat it and report the mean time of one run.
void benchRobertson(bool userJac) {
  constexpr int repeats = 200;
  RunStats s;
  double total = 0.0;
  for (int r = 0; r < repeats; r++) {
    s = runRobertson(userJac);
    total += s.seconds;
  }
  s.seconds = total / repeats;
  printRow(userJac ? "Robertson dense user" : "Robertson dense DQ", 3, s);
}

RunStats runBrusselator(long N) {
  const long points = N / 2;
  VecPtr y(N_VNew_Serial(2 * points));
  for (long i = 0; i < points; i++) {
    const double x = (i + 1.0) / (points + 1.0);
    NV_Ith_S(y.get(), 2 * i) = 1.0 + std::sin(2.0 * M_PI * x);
    NV_Ith_S(y.get(), 2 * i + 1) = 3.0;
  }

  const Clock::time_point start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  HalyxInit(mem.get(), brusselatorRhs, 0.0, y.get());
  HalyxSStolerances(mem.get(), 1.0e-6, 1.0e-8);
  HalyxSetMaxNumSteps(mem.get(), 100000);
  HXBand(mem.get(), 2 * points, 2, 2);
  double tret = 0.0;
  const int flag = Halyx(mem.get(), 10.0, y.get(), &tret, HX_NORMAL);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  RunStats s = readStats(mem.get(), flag, seconds);
  s.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  s.digest = digestOf(y.get());
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  const long largest = (argc > 1) ? static_cast<long>(std::atof(argv[1])) : 1000000L;

  printHeader();
  benchRobertson(false);
  benchRobertson(true);

  double previousPerStep = 0.0;
  long previousN = 0;
  for (long N = 10000; N <= largest; N *= 10) {
    const RunStats s = runBrusselator(N);
    printRow("Brusselator band DQ", N, s);
    const double perStep = s.seconds / static_cast<double>(s.nst > 0 ? s.nst : 1);
    if (previousN > 0)
      std::printf("%-22s time per step grew %.2f times for %ld times the unknowns\n", "",
                  perStep / previousPerStep, N / previousN);
    previousPerStep = perStep;
    previousN = N;
  }
  return 0;
}
