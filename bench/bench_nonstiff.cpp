/*
 * Timing of the integrator core on non-stiff problems with compiled
 * right-hand sides: the Arenstorf orbit, a harmonic oscillator, the
 * Lotka-Volterra system and a chain of coupled oscillators, each with
 * Adams and functional iteration at several tolerances. Prints the steps,
 * the right-hand side calls, and the time per step and per call.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "halyxs/halyxs.h"
#include "nvector/nvector_serial.h"

namespace {

// The state is position (y[0], y[1]) followed by velocity (y[2], y[3]), in a frame rotating with
// the two bodies. They sit at (-mu, 0) and (mup, 0). The power 1.5 acts on a squared distance, so
// r1 and r2 are cubed distances and the divisions below give inverse-square attraction.
int Arenstorf(realtype, N_Vector yv, N_Vector ydot, void *) {
  const realtype mu = 0.012277471, mup = 1.0 - mu;
  const realtype *y = NV_DATA_S(yv);
  realtype *d = NV_DATA_S(ydot);
  const realtype r1 = std::pow((y[0] + mu) * (y[0] + mu) + y[1] * y[1], 1.5);
  const realtype r2 = std::pow((y[0] - mup) * (y[0] - mup) + y[1] * y[1], 1.5);
  d[0] = y[2];
  d[1] = y[3];
  d[2] = y[0] + 2.0 * y[3] - mup * (y[0] + mu) / r1 - mu * (y[0] - mup) / r2;
  d[3] = y[1] - 2.0 * y[2] - mup * y[1] / r1 - mu * y[1] / r2;
  return 0;
}

int Oscillator(realtype, N_Vector y, N_Vector ydot, void *) {
  NV_Ith_S(ydot, 0) = NV_Ith_S(y, 1);
  NV_Ith_S(ydot, 1) = -NV_Ith_S(y, 0);
  return 0;
}

// With these coefficients both derivatives vanish at u = 3, v = 1.5; other positive starts circle
// that point.
int LotkaVolterra(realtype, N_Vector y, N_Vector ydot, void *) {
  const realtype u = NV_Ith_S(y, 0), v = NV_Ith_S(y, 1);
  NV_Ith_S(ydot, 0) = 1.5 * u - u * v;
  NV_Ith_S(ydot, 1) = -3.0 * v + u * v;
  return 0;
}

/* n masses on springs with fixed ends: positions then velocities. */
int Chain(realtype, N_Vector yv, N_Vector ydot, void *data) {
  // yv must hold 2n values, because the velocities are reached by offsetting the position pointer
  // by n.
  const long n = *static_cast<long *>(data);
  const realtype *x = NV_DATA_S(yv), *v = x + n;
  realtype *dx = NV_DATA_S(ydot), *dv = dx + n;
  for (long i = 0; i < n; i++) {
    const realtype left = i > 0 ? x[i - 1] : 0.0, right = i < n - 1 ? x[i + 1] : 0.0;
    dx[i] = v[i];
    // With only x[50] = 1, dv[50] is -2 and dv[49] and dv[51] are 1.
    dv[i] = left - 2.0 * x[i] + right;
  }
  return 0;
}

// The length of y0 sets the system size. data is handed to f as its last argument and is not owned
// here.
struct Problem {
  const char *name;
  HXRhsFn f;
  std::vector<realtype> y0;
  realtype tend;
  void *data;
};

// flag, nst and nfe come from the last repeat, while seconds is the mean over all repeats.
struct Result {
  int flag;
  long nst, nfe;
  double seconds;
};

Result Integrate(const Problem &p, realtype tol, int repeats) {
  Result r{HX_SUCCESS, 0, 0, 0.0};
  N_Vector y = N_VNew_Serial(static_cast<long>(p.y0.size()));
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < repeats; k++) {
    // The solver writes the solution at tend into y, so each repeat has to restore the initial
    // values first.
    for (size_t i = 0; i < p.y0.size(); i++) NV_Ith_S(y, i) = p.y0[i];
    void *mem = HalyxCreate(HX_ADAMS, HX_FUNCTIONAL);
    HalyxInit(mem, p.f, 0.0, y);
    HalyxSStolerances(mem, tol, tol);
    HalyxSetUserData(mem, p.data);
    HalyxSetMaxNumSteps(mem, -1);
    realtype t;
    r.flag = Halyx(mem, p.tend, y, &t, HX_NORMAL);
    HalyxGetNumSteps(mem, &r.nst);
    HalyxGetNumRhsEvals(mem, &r.nfe);
    HalyxFree(&mem);
  }
  const auto stop = std::chrono::steady_clock::now();
  // The mean includes creating, setting up and freeing the integrator, not just the stepping.
  r.seconds = std::chrono::duration<double>(stop - start).count() / repeats;
  N_VDestroy(y);
  return r;
}

}  // namespace

int main() {
  long chain_n = 100;
  // Entries 0 to 99 are positions and 100 to 199 velocities, so index 50 displaces a middle mass
  // at rest.
  std::vector<realtype> chain0(2 * chain_n, 0.0);
  chain0[chain_n / 2] = 1.0;
  const Problem problems[] = {
      {"arenstorf", Arenstorf, {0.994, 0.0, 0.0, -2.00158510637908252240537862224},
       17.0652165601579625588917206249, nullptr},
      {"oscillator", Oscillator, {1.0, 0.0}, 100.0, nullptr},
      {"lotka-volterra", LotkaVolterra, {10.0, 5.0}, 20.0, nullptr},
      {"chain-100", Chain, chain0, 50.0, &chain_n},
  };
  std::printf("%-15s %8s %5s %8s %8s %12s %12s\n", "problem", "tol", "flag", "steps", "rhs",
              "us/step", "us/rhs");
  for (const Problem &p : problems) {
    for (realtype tol : {1e-4, 1e-7, 1e-10}) {
      const Result r = Integrate(p, tol, 20);
      // Mean seconds are divided by one run's counts: 0.002 s over 500 steps prints 4 us/step.
      std::printf("%-15s %8.0e %5d %8ld %8ld %12.3f %12.3f\n", p.name, tol, r.flag, r.nst, r.nfe,
                  1e6 * r.seconds / r.nst, 1e6 * r.seconds / r.nfe);
    }
  }
  return 0;
}
