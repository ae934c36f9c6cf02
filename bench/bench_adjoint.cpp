// The gradient of a scalar output with respect to many parameters by three
// methods: the adjoint method (checkpointed forward pass, one backward
// problem with a backward quadrature), forward sensitivities (staggered
// corrector, one sensitivity per parameter) and central finite
// differences (two forward solves per parameter).
//
// Problems:
//  - Robertson kinetics, G = y1(4), parameters the three rate constants
//    (Ns = 3, dense solvers);
//  - a reaction-diffusion line by the method of lines,
//      u_t = d u_xx - k(x) u,  u = 0 at x = 0 and 1,  u(0, x) = sin(pi x),
//    on m interior points with a coefficient k_i per point (Ns = m),
//    G = h sum_i u_i(1) (band solvers, half-bandwidth 1).
// The adjoint method keeps a checkpoint every 20 forward steps.
// For each tolerance it prints the wall time, the peak resident size of a
// process that computes only that gradient, the error of the gradient
// against a reference (the adjoint gradient at rtol 1e-11) and, for the
// adjoint method, the number of checkpoints. Every measurement runs in a
// child process of its own, so that the peak resident sizes do not mix.
//
// Usage: bench_adjoint [m]   (default 200)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_handles.h"
#include "halyxs/halyxa.h"
#include "halyxs/halyxs_band.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_sens.h"

namespace {

using Clock = std::chrono::steady_clock;

/* One problem: f, df/dy applied to vectors, df/dp_i, and G = c^T y(T). */
struct Problem {
  const char *name;
  long n;
  std::vector<double> p;       /* parameters (the sensitivities' p) */
  std::vector<double> y0;
  double T;
  std::vector<double> c;
  long mu, ml;                 /* band of df/dy; n - 1 for a dense one */
  HXRhsFn f;
  /* out = J(y) v, or J(y)^T v when transposed. */
  void (*jv)(const Problem &pb, const double *y, const double *v, double *out, bool transposed);
  /* out = (df/dp_i)(y), i = 0..np-1, stored by parameter. */
  void (*fp)(const Problem &pb, const double *y, long i, double *out);
};

/* ---- Robertson ---- */

int roberRhs(realtype, N_Vector yv, N_Vector ydot, void *data) {
  const Problem &pb = *static_cast<const Problem *>(data);
  const double *y = NV_DATA_S(yv), *k = pb.p.data();
  double *d = NV_DATA_S(ydot);
  d[0] = -k[0] * y[0] + k[1] * y[1] * y[2];
  d[2] = k[2] * y[1] * y[1];
  d[1] = -d[0] - d[2];
  return 0;
}

void roberJv(const Problem &pb, const double *y, const double *v, double *out, bool tr) {
  const double *k = pb.p.data();
  const double J[3][3] = {{-k[0], k[1] * y[2], k[1] * y[1]},
                          {k[0], -k[1] * y[2] - 2 * k[2] * y[1], -k[1] * y[1]},
                          {0.0, 2 * k[2] * y[1], 0.0}};
  for (int i = 0; i < 3; i++) {
    out[i] = 0.0;
    for (int j = 0; j < 3; j++) out[i] += (tr ? J[j][i] : J[i][j]) * v[j];
  }
}

void roberFp(const Problem &, const double *y, long i, double *out) {
  const double col[3][3] = {{-y[0], y[0], 0.0},
                            {y[1] * y[2], -y[1] * y[2], 0.0},
                            {0.0, -y[1] * y[1], y[1] * y[1]}};
  for (int r = 0; r < 3; r++) out[r] = col[i][r];
}

/* ---- reaction-diffusion line ---- */

constexpr double DIFFUSION = 0.1;

double lineCoef(const Problem &pb) { return DIFFUSION * (pb.n + 1.0) * (pb.n + 1.0); }

/* d u_xx - k u with zero boundary values; symmetric in the diffusion. */
void lineApply(const Problem &pb, const double *u, double *out) {
  const long n = pb.n;
  const double a = lineCoef(pb);
  for (long i = 0; i < n; i++) {
    const double left = i > 0 ? u[i - 1] : 0.0, right = i < n - 1 ? u[i + 1] : 0.0;
    out[i] = a * (left - 2 * u[i] + right) - pb.p[i] * u[i];
  }
}

int lineRhs(realtype, N_Vector u, N_Vector udot, void *data) {
  lineApply(*static_cast<const Problem *>(data), NV_DATA_S(u), NV_DATA_S(udot));
  return 0;
}

/* The problem is linear in u with a symmetric J: J v = f(v). */
void lineJv(const Problem &pb, const double *, const double *v, double *out, bool) {
  lineApply(pb, v, out);
}

void lineFp(const Problem &pb, const double *u, long i, double *out) {
  for (long r = 0; r < pb.n; r++) out[r] = 0.0;
  out[i] = -u[i];
}

Problem robertson() {
  return {"Robertson", 3, {0.04, 1e4, 3e7}, {1.0, 0.0, 0.0}, 4.0, {1.0, 0.0, 0.0}, 2, 2,
          roberRhs, roberJv, roberFp};
}

Problem reactionDiffusion(long m) {
  Problem pb{"reaction-diffusion", m, {}, {}, 1.0, {}, 1, 1, lineRhs, lineJv, lineFp};
  const double h = 1.0 / (m + 1.0);
  for (long i = 0; i < m; i++) {
    const double x = (i + 1) * h;
    pb.p.push_back(1.0 + 0.5 * std::sin(2 * M_PI * x));
    pb.y0.push_back(std::sin(M_PI * x));
    pb.c.push_back(h);
  }
  return pb;
}

/* ---- the integrators ---- */

VecPtr vecOf(const std::vector<double> &v) {
  VecPtr x(N_VNew_Serial(static_cast<long>(v.size())));
  for (size_t i = 0; i < v.size(); i++) NV_Ith_S(x.get(), i) = v[i];
  return x;
}

/* A BDF/Newton memory for the problem with a direct solver of its band. */
MemPtr forwardMemory(const Problem &pb, double rtol, N_Vector y0) {
  MemPtr mem(HalyxCreate(HX_BDF, HX_NEWTON));
  HalyxInit(mem.get(), pb.f, 0.0, y0);
  HalyxSetUserData(mem.get(), const_cast<Problem *>(&pb));
  HalyxSStolerances(mem.get(), rtol, rtol * 1e-4);
  HalyxSetMaxNumSteps(mem.get(), 1000000);
  if (pb.mu == pb.n - 1)
    HXDense(mem.get(), pb.n);
  else
    HXBand(mem.get(), pb.n, pb.mu, pb.ml);
  return mem;
}

double outputOf(const Problem &pb, N_Vector y) {
  double g = 0.0;
  for (long i = 0; i < pb.n; i++) g += pb.c[i] * NV_Ith_S(y, i);
  return g;
}

double functional(const Problem &pb, double rtol) {
  VecPtr y = vecOf(pb.y0);
  MemPtr mem = forwardMemory(pb, rtol, y.get());
  realtype t;
  if (Halyx(mem.get(), pb.T, y.get(), &t, HX_NORMAL) < 0) return NAN;
  return outputOf(pb, y.get());
}

struct Result {
  std::vector<double> grad;
  int checkpoints = 0;
};

/* The backward problem lambda' = -J^T lambda, lambda(T) = c, and its
 * quadrature qB' = (df/dp)^T lambda, qB(T) = 0, which ends at
 * qB(0) = -int_0^T (df/dp)^T lambda dt = -dG/dp. col is work space. */
struct Backward {
  const Problem *pb;
  std::vector<double> col;
};

int adjointRhs(realtype, N_Vector y, N_Vector yB, N_Vector yBdot, void *data) {
  const Problem &pb = *static_cast<Backward *>(data)->pb;
  pb.jv(pb, NV_DATA_S(y), NV_DATA_S(yB), NV_DATA_S(yBdot), true);
  for (long i = 0; i < pb.n; i++) NV_Ith_S(yBdot, i) = -NV_Ith_S(yBdot, i);
  return 0;
}

int adjointQuad(realtype, N_Vector y, N_Vector yB, N_Vector qBdot, void *data) {
  Backward &b = *static_cast<Backward *>(data);
  const Problem &pb = *b.pb;
  for (size_t i = 0; i < pb.p.size(); i++) {
    pb.fp(pb, NV_DATA_S(y), static_cast<long>(i), b.col.data());
    double s = 0.0;
    for (long r = 0; r < pb.n; r++) s += b.col[r] * NV_Ith_S(yB, r);
    NV_Ith_S(qBdot, i) = s;
  }
  return 0;
}

Result adjointGradient(const Problem &pb, double rtol) {
  Result r;
  VecPtr y = vecOf(pb.y0);
  MemPtr mem = forwardMemory(pb, rtol, y.get());
  HalyxAdjInit(mem.get(), 20, HX_HERMITE);
  realtype t;
  if (HalyxF(mem.get(), pb.T, y.get(), &t, HX_NORMAL, &r.checkpoints) < 0) return r;
  Backward b{&pb, std::vector<double>(pb.n)};
  int which = -1;
  VecPtr yB = vecOf(pb.c);
  const long np = static_cast<long>(pb.p.size());
  VecPtr q = vecOf(std::vector<double>(np, 0.0));
  HalyxCreateB(mem.get(), HX_BDF, HX_NEWTON, &which);
  HalyxInitB(mem.get(), which, adjointRhs, pb.T, yB.get());
  HalyxSetUserDataB(mem.get(), which, &b);
  HalyxSStolerancesB(mem.get(), which, rtol, rtol * 1e-4);
  HalyxSetMaxNumStepsB(mem.get(), which, 1000000);
  /* J^T has the lower band of J above its diagonal. */
  if (pb.mu == pb.n - 1)
    HXDenseB(mem.get(), which, pb.n);
  else
    HXBandB(mem.get(), which, pb.n, pb.ml, pb.mu);
  HalyxQuadInitB(mem.get(), which, adjointQuad, q.get());
  if (HalyxB(mem.get(), 0.0, HX_NORMAL) < 0) return r;
  HalyxGetQuadB(mem.get(), which, &t, q.get());
  /* qB(0) = -int_0^T (df/dp)^T lambda dt. */
  for (long i = 0; i < np; i++) r.grad.push_back(-NV_Ith_S(q.get(), i));
  return r;
}

/* s_i' = J s_i + df/dp_i, all at once. */
int sensRhs(int ns, realtype, N_Vector y, N_Vector, N_Vector *yS, N_Vector *ySdot, void *data,
            N_Vector, N_Vector) {
  const Problem &pb = *static_cast<const Problem *>(data);
  std::vector<double> col(pb.n);
  for (int i = 0; i < ns; i++) {
    pb.jv(pb, NV_DATA_S(y), NV_DATA_S(yS[i]), NV_DATA_S(ySdot[i]), false);
    pb.fp(pb, NV_DATA_S(y), i, col.data());
    for (long r = 0; r < pb.n; r++) NV_Ith_S(ySdot[i], r) += col[r];
  }
  return 0;
}

Result sensitivityGradient(const Problem &pb, double rtol) {
  Result r;
  VecPtr y = vecOf(pb.y0);
  MemPtr mem = forwardMemory(pb, rtol, y.get());
  const int ns = static_cast<int>(pb.p.size());
  N_Vector *yS = N_VCloneVectorArray_Serial(ns, y.get());
  for (int i = 0; i < ns; i++) N_VConst(0.0, yS[i]);
  std::vector<double> p = pb.p;
  bool ok = HalyxSensInit(mem.get(), ns, HX_STAGGERED, sensRhs, yS) == HX_SUCCESS &&
            HalyxSetSensParams(mem.get(), p.data(), p.data(), nullptr) == HX_SUCCESS &&
            HalyxSensEEtolerances(mem.get()) == HX_SUCCESS &&
            HalyxSetSensErrCon(mem.get(), 1) == HX_SUCCESS;
  realtype t;
  if (ok && Halyx(mem.get(), pb.T, y.get(), &t, HX_NORMAL) >= 0 &&
      HalyxGetSens(mem.get(), &t, yS) == HX_SUCCESS)
    for (int i = 0; i < ns; i++) r.grad.push_back(outputOf(pb, yS[i]));
  N_VDestroyVectorArray_Serial(yS, ns);
  return r;
}

Result differenceGradient(const Problem &pb, double rtol) {
  Result r;
  for (size_t i = 0; i < pb.p.size(); i++) {
    Problem up = pb, down = pb;
    const double d = 1e-4 * pb.p[i];
    up.p[i] += d;
    down.p[i] -= d;
    r.grad.push_back((functional(up, rtol) - functional(down, rtol)) / (2 * d));
  }
  return r;
}

/* ---- measurement in a child process ---- */

struct Measured {
  double seconds;
  long peak_kb;
  double error;       /* largest error relative to the largest reference component */
  int checkpoints;
};

Measured measure(Result (*method)(const Problem &, double), const Problem &pb, double rtol,
                 const std::vector<double> &ref) {
  int fd[2];
  Measured m{NAN, -1, NAN, 0};
  if (pipe(fd) != 0) return m;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    const Clock::time_point t0 = Clock::now();
    const Result r = method(pb, rtol);
    Measured out{std::chrono::duration<double>(Clock::now() - t0).count(), 0, NAN,
                 r.checkpoints};
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    out.peak_kb = ru.ru_maxrss;
    if (r.grad.size() == ref.size()) {
      double scale = 0.0, err = 0.0;
      for (size_t i = 0; i < ref.size(); i++) {
        scale = std::fmax(scale, std::fabs(ref[i]));
        err = std::fmax(err, std::fabs(r.grad[i] - ref[i]));
      }
      out.error = err / scale;
    }
    if (write(fd[1], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  if (pid > 0 && read(fd[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m.seconds = NAN;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return m;
}

void run(const Problem &pb, const std::vector<double> &tols) {
  const std::vector<double> ref = adjointGradient(pb, 1e-11).grad;
  std::printf("\n%s: N = %ld, %zu parameters, G = %.10g\n", pb.name, pb.n, pb.p.size(),
              functional(pb, 1e-11));
  std::printf("%-22s %8s %10s %10s %10s %6s\n", "method", "rtol", "time [s]", "peak [MB]",
              "grad. err", "ckpts");
  struct {
    const char *name;
    Result (*fn)(const Problem &, double);
  } methods[] = {{"adjoint", adjointGradient},
                 {"forward sensitivities", sensitivityGradient},
                 {"finite differences", differenceGradient}};
  for (double rtol : tols) {
    for (const auto &meth : methods) {
      const Measured m = measure(meth.fn, pb, rtol, ref);
      std::printf("%-22s %8.0e %10.4f %10.1f %10.2e %6d\n", meth.name, rtol, m.seconds,
                  m.peak_kb / 1024.0, m.error, m.checkpoints);
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  const long m = argc > 1 ? std::atol(argv[1]) : 200;
  run(robertson(), {1e-6, 1e-8});
  run(reactionDiffusion(m), {1e-4, 1e-5, 1e-6, 1e-7});
  return 0;
}
