/*
 * The 2-D Brusselator reaction-diffusion system by the method of lines,
 * for the C++ example and benchmark of the Krylov solvers:
 *   u_t = a - (b + 1) u + u^2 v + d lap u,   v_t = b u - u^2 v + d lap v
 * on the unit square with zero-flux boundaries, a = 1, b = 3, d = 0.02,
 * from smooth initial data; an mx by mx grid with the two species of a
 * point next to each other (N = 2 mx^2, half-bandwidth 2 mx). With the
 * right-hand side come a local approximation for the band-block-diagonal
 * preconditioner (the reactions and the diffusion along x, whose Jacobian
 * has half-bandwidth 2: the coupling along y keeps only its diagonal) and
 * a block-diagonal preconditioner (the 2-by-2 reaction Jacobian of each
 * point plus the diagonal of the diffusion).
 */
#ifndef HX_BRUSSELATOR2D_H
#define HX_BRUSSELATOR2D_H

#include <cmath>
#include <vector>

#include "halyxs/halyxs_bbdpre.h"
#include "nvector/nvector_serial.h"

namespace hxmol {

constexpr double A = 1.0, B = 3.0, D = 0.02;

/* The half-bandwidths of the local function's Jacobian. */
constexpr long LOCAL_BAND = 2;

struct Brusselator2D {
  long mx;               /* grid points per side */
  double coef;           /* d / dx^2 */
  std::vector<double> P; /* the block preconditioner: 4 entries per point */
  explicit Brusselator2D(long m) : mx(m), coef(D * (m - 1) * (m - 1)), P(4 * m * m) {}
  long size() const { return 2 * mx * mx; }
};

inline void InitialValue(const Brusselator2D &g, N_Vector y) {
  double *c = NV_DATA_S(y);
  for (long j = 0; j < g.mx; j++)
    for (long i = 0; i < g.mx; i++) {
      const double x = double(i) / (g.mx - 1), yy = double(j) / (g.mx - 1);
      c[2 * (j * g.mx + i)] = A + 0.5 * std::sin(M_PI * x) * std::cos(M_PI * yy);
      c[2 * (j * g.mx + i) + 1] = B / A + 0.3 * x * yy;
    }
}

/* d lap c at component k of point (i, j), along x and along y; with
 * withY false the y part keeps only its diagonal term. */
inline double Diffusion(const double *c, const Brusselator2D &g, long i, long j, long k,
                        bool withY) {
  double sum = 0.0;
  if (i > 0) sum += c[k - 2] - c[k];
  if (i < g.mx - 1) sum += c[k + 2] - c[k];
  const long down = 2 * g.mx;
  if (j > 0) sum += (withY ? c[k - down] : 0.0) - c[k];
  if (j < g.mx - 1) sum += (withY ? c[k + down] : 0.0) - c[k];
  return g.coef * sum;
}

/* The reactions plus the diffusion, the whole of it or the local part. */
inline void Evaluate(const Brusselator2D &g, const double *c, double *dc, bool withY) {
  for (long j = 0; j < g.mx; j++)
    for (long i = 0; i < g.mx; i++) {
      const long k = 2 * (j * g.mx + i);
      const double u = c[k], v = c[k + 1];
      dc[k] = A - (B + 1.0) * u + u * u * v + Diffusion(c, g, i, j, k, withY);
      dc[k + 1] = B * u - u * u * v + Diffusion(c, g, i, j, k + 1, withY);
    }
}

inline int Rhs(realtype, N_Vector y, N_Vector ydot, void *data) {
  Evaluate(*static_cast<Brusselator2D *>(data), NV_DATA_S(y), NV_DATA_S(ydot), true);
  return 0;
}

inline int LocalRhs(long int, realtype, N_Vector y, N_Vector g, void *data) {
  Evaluate(*static_cast<Brusselator2D *>(data), NV_DATA_S(y), NV_DATA_S(g), false);
  return 0;
}

inline int BlockPset(realtype, N_Vector y, N_Vector, booleantype, booleantype *jcurPtr,
                     realtype gamma, void *data, N_Vector, N_Vector, N_Vector) {
  Brusselator2D &g = *static_cast<Brusselator2D *>(data);
  const double *c = NV_DATA_S(y);
  for (long j = 0; j < g.mx; j++)
    for (long i = 0; i < g.mx; i++) {
      const long p = j * g.mx + i;
      const double u = c[2 * p], v = c[2 * p + 1];
      const double diag = -g.coef * ((i > 0) + (i < g.mx - 1) + (j > 0) + (j < g.mx - 1));
      double *P = &g.P[4 * p];
      P[0] = 1.0 - gamma * (-(B + 1.0) + 2.0 * u * v + diag);
      P[1] = -gamma * u * u;
      P[2] = -gamma * (B - 2.0 * u * v);
      P[3] = 1.0 - gamma * (-u * u + diag);
    }
  *jcurPtr = 1;
  return 0;
}

inline int BlockPsolve(realtype, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype, realtype,
                       int, void *data, N_Vector) {
  const Brusselator2D &g = *static_cast<Brusselator2D *>(data);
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

}  // namespace hxmol

#endif
