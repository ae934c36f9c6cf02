// Cost of forward sensitivities: Robertson kinetics (3 species, rate
// constants p = (0.04, 1e4, 3e7)) from t = 0 to 40 under BDF with the
// dense solver, with the Ns = 3 sensitivities to the rate constants
// (scaled by p, estimated tolerances, under error control), for each
// corrector with a user sensitivity function and with difference
// quotients, against (a) the same solve without sensitivities and (b) the
// finite-difference alternative a user would otherwise write: 1 + 2 Ns
// solves with one rate perturbed up or down (relative step 1e-4).
// Accuracy is the largest error of p_k dy/dp_k at t = 40 against central
// differences of solutions at rtol = 1e-12, relative to the largest
// scaled sensitivity; time is per solve, the best of several repetitions.
//
// Usage: bench_sens [repetitions]   (default 50)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_handles.h"
#include "halyxs/halyxs.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_sens.h"
#include "nvector/nvector_serial.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int NS = 3;
constexpr double T_END = 40.0;
constexpr double FD_STEP = 1e-4;

struct Params {
  double p[NS];
};

int robertson(realtype, N_Vector y, N_Vector ydot, void *data) {
  const double *p = static_cast<Params *>(data)->p;
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  du[0] = -p[0] * u[0] + p[1] * u[1] * u[2];
  du[2] = p[2] * u[1] * u[1];
  du[1] = -du[0] - du[2];
  return 0;
}

/* J s + df/dp_k. */
void sens1(const double *p, int k, const double *u, const double *s, double *out) {
  const double r1 = -p[0] * s[0] + p[1] * (u[2] * s[1] + u[1] * s[2]);
  const double r3 = 2.0 * p[2] * u[1] * s[1];
  const double dp[3][3] = {{-u[0], u[0], 0.0},
                           {u[1] * u[2], -u[1] * u[2], 0.0},
                           {0.0, -u[1] * u[1], u[1] * u[1]}};
  out[0] = r1 + dp[k][0];
  out[1] = -r1 - r3 + dp[k][1];
  out[2] = r3 + dp[k][2];
}

int sensAll(int ns, realtype, N_Vector y, N_Vector, N_Vector *yS, N_Vector *ySdot, void *data,
            N_Vector, N_Vector) {
  for (int k = 0; k < ns; k++)
    sens1(static_cast<Params *>(data)->p, k, NV_DATA_S(y), NV_DATA_S(yS[k]), NV_DATA_S(ySdot[k]));
  return 0;
}

int sensOne(int, realtype, N_Vector y, N_Vector, int is, N_Vector yS, N_Vector ySdot, void *data,
            N_Vector, N_Vector) {
  sens1(static_cast<Params *>(data)->p, is, NV_DATA_S(y), NV_DATA_S(yS), NV_DATA_S(ySdot));
  return 0;
}

struct Result {
  double y[3];
  double s[NS][3];  /* p_k dy/dp_k */
  long nst = 0, nfe = 0, nfSe = 0, nfeS = 0;
};

/* One solve; ism 0 means no sensitivities. */
Result solve(Params prm, double rtol, int ism, bool user) {
  const double atol[3] = {1e-8 * rtol / 1e-6, 1e-14 * rtol / 1e-6, 1e-6 * rtol / 1e-6};
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  VecPtr y(N_VNew_Serial(3)), av(N_VNew_Serial(3));
  NV_Ith_S(y.get(), 0) = 1.0;
  NV_Ith_S(y.get(), 1) = NV_Ith_S(y.get(), 2) = 0.0;
  for (int i = 0; i < 3; i++) NV_Ith_S(av.get(), i) = atol[i];
  HalyxInit(mem.get(), robertson, 0.0, y.get());
  HalyxSVtolerances(mem.get(), rtol, av.get());
  HalyxSetUserData(mem.get(), &prm);
  HalyxSetMaxNumSteps(mem.get(), 100000);
  HXDense(mem.get(), 3);
  std::vector<VecPtr> s;
  N_Vector raw[NS];
  for (int k = 0; k < NS; k++) {
    s.emplace_back(N_VNew_Serial(3));
    N_VConst(0.0, s.back().get());
    raw[k] = s.back().get();
  }
  if (ism != 0) {
    if (ism == HX_STAGGERED1)
      HalyxSensInit1(mem.get(), NS, ism, user ? sensOne : nullptr, raw);
    else
      HalyxSensInit(mem.get(), NS, ism, user ? sensAll : nullptr, raw);
    HalyxSensEEtolerances(mem.get());
    HalyxSetSensErrCon(mem.get(), 1);
    double pbar[NS] = {prm.p[0], prm.p[1], prm.p[2]};
    HalyxSetSensParams(mem.get(), prm.p, pbar, nullptr);
  }
  realtype t;
  Result r;
  if (Halyx(mem.get(), T_END, y.get(), &t, HX_NORMAL) != HX_SUCCESS) std::exit(1);
  for (int i = 0; i < 3; i++) r.y[i] = NV_Ith_S(y.get(), i);
  HalyxGetNumSteps(mem.get(), &r.nst);
  HalyxGetNumRhsEvals(mem.get(), &r.nfe);
  if (ism != 0) {
    HalyxGetSens(mem.get(), &t, raw);
    for (int k = 0; k < NS; k++)
      for (int i = 0; i < 3; i++) r.s[k][i] = prm.p[k] * NV_Ith_S(raw[k], i);
    HalyxGetSensNumRhsEvals(mem.get(), &r.nfSe);
    HalyxGetNumRhsEvalsSens(mem.get(), &r.nfeS);
  }
  return r;
}

/* The finite-difference alternative: p_k dy/dp_k from solves with p_k
 * scaled by 1 +- FD_STEP; the evaluations of all solves in r.nfe. */
Result finiteDifferences(double rtol) {
  Result r = solve(Params{{0.04, 1.0e4, 3.0e7}}, rtol, 0, false);
  for (int k = 0; k < NS; k++) {
    Params up{{0.04, 1.0e4, 3.0e7}}, down = up;
    up.p[k] *= 1.0 + FD_STEP;
    down.p[k] *= 1.0 - FD_STEP;
    const Result a = solve(up, rtol, 0, false), b = solve(down, rtol, 0, false);
    for (int i = 0; i < 3; i++) r.s[k][i] = (a.y[i] - b.y[i]) / (2.0 * FD_STEP);
    r.nst += a.nst + b.nst;
    r.nfe += a.nfe + b.nfe;
  }
  return r;
}

double sensError(const Result &r, const Result &ref) {
  double err = 0.0, size = 0.0;
  for (int k = 0; k < NS; k++)
    for (int i = 0; i < 3; i++) {
      err = std::max(err, std::fabs(r.s[k][i] - ref.s[k][i]));
      size = std::max(size, std::fabs(ref.s[k][i]));
    }
  return err / size;
}

template <typename F>
double bestTime(int reps, F f) {
  double best = 1e300;
  for (int i = 0; i < reps; i++) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  const int reps = (argc > 1) ? std::atoi(argv[1]) : 50;
  const Result ref = finiteDifferences(1e-12);
  const double rtol = 1e-6;
  const Params p0{{0.04, 1.0e4, 3.0e7}};
  const double tplain = bestTime(reps, [&] { solve(p0, rtol, 0, false); });
  const Result plain = solve(p0, rtol, 0, false);
  std::printf("%-28s %7s %7s %7s %7s %10s %10s %9s\n", "run (rtol 1e-6, Ns = 3)", "steps", "rhs",
              "rhsS", "rhsDQ", "err dy/dp", "time [us]", "vs plain");
  std::printf("%-28s %7ld %7ld %7s %7s %10s %10.1f %9.2f\n", "plain, no sensitivities",
              plain.nst, plain.nfe, "-", "-", "-", 1e6 * tplain, 1.0);
  struct Row {
    const char *name;
    int ism;
    bool user;
  };
  const Row rows[] = {{"simultaneous, user fS", HX_SIMULTANEOUS, true},
                      {"staggered, user fS", HX_STAGGERED, true},
                      {"staggered1, user fS", HX_STAGGERED1, true},
                      {"simultaneous, DQ", HX_SIMULTANEOUS, false},
                      {"staggered, DQ", HX_STAGGERED, false},
                      {"staggered1, DQ", HX_STAGGERED1, false}};
  for (const Row &row : rows) {
    const double t = bestTime(reps, [&] { solve(p0, rtol, row.ism, row.user); });
    const Result r = solve(p0, rtol, row.ism, row.user);
    std::printf("%-28s %7ld %7ld %7ld %7ld %10.2e %10.1f %9.2f\n", row.name, r.nst, r.nfe, r.nfSe,
                r.nfeS, sensError(r, ref), 1e6 * t, t / tplain);
  }
  /* The finite-difference alternative at the same tolerance and at the
   * tolerance where its error matches the sensitivity solve's. */
  for (double fd_rtol : {1e-6, 1e-8, 1e-10}) {
    const double t = bestTime(reps, [&] { finiteDifferences(fd_rtol); });
    const Result r = finiteDifferences(fd_rtol);
    char name[40];
    std::snprintf(name, sizeof name, "7 solves, FD, rtol %.0e", fd_rtol);
    std::printf("%-28s %7ld %7ld %7s %7s %10.2e %10.1f %9.2f\n", name, r.nst, r.nfe, "-", "-",
                sensError(r, ref), 1e6 * t, t / tplain);
  }
  return 0;
}
