/*
 * Interpolation of the forward solution between the data points of one
 * checkpoint interval: the search for the interval holding t, cubic
 * Hermite interpolation on stored values and derivatives, and Newton's
 * divided-difference form of the polynomial through the order + 1 stored
 * values nearest the interval, the order being the one the forward method
 * used on that step (E. Hairer, S. P. Norsett, G. Wanner, "Solving
 * Ordinary Differential Equations I", 2nd ed., Springer 1993, II.6).
 */
#include <cstdlib>

#include "halyxa_impl.h"

namespace {

/* Times within this much of a stored end point count as that point. */
constexpr realtype HXA_FUZZ_FACTOR = 1.0e6;

/* The content of a data point: the Hermite kind keeps y and y', the
 * polynomial kind y and the order of the step that ended there. */
struct HXaPointData {
  N_Vector y;   /* forward state */
  N_Vector yd;  /* its time derivative (Hermite); null otherwise */
  int order;    /* order of the step that ended here (polynomial); 0 at the first point */
};

/* Per-kind parts of the storage: whether a point keeps y', and the number
 * of work vectors the interpolation needs. */
struct HXaContentOps {
  bool derivative;
  int (*nwork)(HalyxMem m);
};

void hxaPointRelease(void *content) {
  HXaPointData *c = static_cast<HXaPointData *>(content);
  if (c == nullptr) return;
  N_VDestroy(c->y);
  N_VDestroy(c->yd);
  std::free(c);
}

/* A point with its vectors cloned from tmpl, or null with nothing kept. */
void *hxaPointMake(N_Vector tmpl, bool derivative) {
  HXaPointData *c = static_cast<HXaPointData *>(std::calloc(1, sizeof *c));
  if (c == nullptr) return nullptr;
  c->y = N_VClone(tmpl);
  if (derivative) c->yd = N_VClone(tmpl);
  if (c->y == nullptr || (derivative && c->yd == nullptr)) {
    hxaPointRelease(c);
    return nullptr;
  }
  return c;
}

int hxaHermiteWork(HalyxMem) { return 2; }

/* One difference column per order the forward method can reach. */
int hxaPolynomialWork(HalyxMem m) { return m->hx_qmax_alloc + 1; }

const HXaContentOps HERMITE_CONTENT = {true, hxaHermiteWork};
const HXaContentOps POLYNOMIAL_CONTENT = {false, hxaPolynomialWork};

const HXaPointData *hxaPoint(HXadjMem ca, long int i) {
  return static_cast<const HXaPointData *>(ca->dt_mem[i].content);
}

void hxaStorageFree(HalyxMem m) {
  HXadjMem ca = m->hx_adj_mem;
  N_VDestroy(ca->ca_ytmp);
  ca->ca_ytmp = nullptr;
  for (N_Vector &v : ca->ca_Y) {
    N_VDestroy(v);
    v = nullptr;
  }
  ca->ca_nwork = 0;
  for (long int j = 0; j <= ca->ca_nsteps; j++) {
    hxaPointRelease(ca->dt_mem[j].content);
    ca->dt_mem[j].content = nullptr;
  }
}

/* The state handed to backward functions, the work vectors and one
 * content record per data point; all or nothing. The work vectors are
 * the module's own, so that interpolating never touches the forward
 * integrator's history. */
int hxaStorageMalloc(HalyxMem m, const HXaContentOps &ops) {
  HXadjMem ca = m->hx_adj_mem;
  bool ok = (ca->ca_ytmp = N_VClone(m->hx_tempv)) != nullptr;
  const int nwork = ops.nwork(m);
  for (int i = 0; ok && i < nwork; i++) ok = (ca->ca_Y[i] = N_VClone(m->hx_tempv)) != nullptr;
  ca->ca_nwork = nwork;
  for (long int j = 0; ok && j <= ca->ca_nsteps; j++)
    ok = (ca->dt_mem[j].content = hxaPointMake(m->hx_tempv, ops.derivative)) != nullptr;
  if (!ok) hxaStorageFree(m);
  return ok ? 1 : 0;
}

/* ---- Hermite ---- */

int hxaHermiteMalloc(HalyxMem m) { return hxaStorageMalloc(m, HERMITE_CONTENT); }
void hxaHermiteFree(HalyxMem m) { hxaStorageFree(m); }

/* y and y' at the integrator's time. Before the first step zn[1] is not
 * yet scaled by a step size, so y' comes from the right-hand side. */
int hxaHermiteStorePnt(HalyxMem m, DtpntMemRec *d) {
  HXaPointData *c = static_cast<HXaPointData *>(d->content);
  N_VScale(1.0, m->hx_zn[0], c->y);
  if (m->hx_nst == 0)
    m->hx_f(m->hx_tn, c->y, c->yd, m->hx_user_data);
  else
    N_VScale(1.0 / m->hx_h, m->hx_zn[1], c->yd);
  return 0;
}

/* The search shared by both kinds: true when it answers the call itself
 * (no data at t, or t at the first point, whose value goes to y). */
bool hxaAnsweredBySearch(HalyxMem m, realtype t, N_Vector y, long int *indx, int *newpoint,
                         int *flag) {
  *flag = hxaFindIndex(m, t, indx, newpoint);
  if (*flag != 0) return true;
  if (*indx != 0) return false;
  N_VScale(1.0, hxaPoint(m->hx_adj_mem, 0)->y, y);
  return true;
}

/* With s = (t - t0) / delta, the cubic
 *   p(t) = y0 + (t - t0) y0' + s^2 A + s^2 (s - 1) B,
 *   A = y1 - y0 - delta y0',  B = delta (y1' + y0') - 2 (y1 - y0),
 * matches values and derivatives at both ends of [t0, t1]. */
int hxaHermiteGetY(HalyxMem m, realtype t, N_Vector y) {
  HXadjMem ca = m->hx_adj_mem;
  long int indx;
  int newpoint, flag;
  if (hxaAnsweredBySearch(m, t, y, &indx, &newpoint, &flag)) return flag;
  const HXaPointData *p0 = hxaPoint(ca, indx - 1);
  const HXaPointData *p1 = hxaPoint(ca, indx);
  const realtype t0 = ca->dt_mem[indx - 1].t;
  const realtype t1 = ca->dt_mem[indx].t;
  const realtype delta = t1 - t0;
  N_Vector A = ca->ca_Y[0];
  N_Vector B = ca->ca_Y[1];

  /* 1. The coefficients, once per interval. */
  if (newpoint) {
    N_VLinearSum(1.0, p1->y, -1.0, p0->y, A);
    N_VLinearSum(1.0, p1->yd, 1.0, p0->yd, B);
    N_VLinearSum(delta, B, -2.0, A, B);
    N_VLinearSum(1.0, A, -delta, p0->yd, A);
    ca->ca_coefIndx = indx;
  }

  /* 2. The cubic at t. */
  const realtype factor1 = t - t0;
  const realtype factor2 = (factor1 / delta) * (factor1 / delta);
  const realtype factor3 = factor2 * (t - t1) / delta;
  N_VLinearSum(1.0, p0->y, factor1, p0->yd, y);
  N_VLinearSum(1.0, y, factor2, A, y);
  N_VLinearSum(1.0, y, factor3, B, y);
  return 0;
}

/* ---- polynomial ---- */

int hxaPolynomialMalloc(HalyxMem m) { return hxaStorageMalloc(m, POLYNOMIAL_CONTENT); }
void hxaPolynomialFree(HalyxMem m) { hxaStorageFree(m); }

int hxaPolynomialStorePnt(HalyxMem m, DtpntMemRec *d) {
  HXaPointData *c = static_cast<HXaPointData *>(d->content);
  N_VScale(1.0, m->hx_zn[0], c->y);
  c->order = m->hx_qu;
  return 0;
}

/* The order used on the interval ending at point indx, limited to what
 * the stored points and the work vectors can carry. */
int hxaPolynomialOrder(HXadjMem ca, long int indx) {
  long int order = hxaPoint(ca, indx)->order;
  order = MAX(order, 1);
  order = MIN(order, ca->ca_np - 1);
  order = MIN(order, static_cast<long int>(ca->ca_nwork) - 1);
  return static_cast<int>(order);
}

/* Newton's form through the points base - j, j = 0..order, base =
 * max(indx, order): the newest points of the interval's neighbourhood in
 * step order, whichever the direction of time. With dt the interval's
 * length, Y[j] holds dt^j times the j-th divided difference, and
 *   p(t) = Y[0] + (t - T0)/dt (Y[1] + (t - T1)/dt (Y[2] + ...)). */
int hxaPolynomialGetY(HalyxMem m, realtype t, N_Vector y) {
  HXadjMem ca = m->hx_adj_mem;
  long int indx;
  int newpoint, flag;
  if (hxaAnsweredBySearch(m, t, y, &indx, &newpoint, &flag)) return flag;
  const int order = hxaPolynomialOrder(ca, indx);
  const realtype dt = RAbs(ca->dt_mem[indx].t - ca->dt_mem[indx - 1].t);
  N_Vector *Y = ca->ca_Y;
  realtype *T = ca->ca_T;

  /* 1. The scaled divided differences, once per interval. */
  if (newpoint) {
    const long int base = MAX(indx, static_cast<long int>(order));
    for (int j = 0; j <= order; j++) {
      T[j] = ca->dt_mem[base - j].t;
      N_VScale(1.0, hxaPoint(ca, base - j)->y, Y[j]);
    }
    for (int k = 1; k <= order; k++) {
      for (int j = order; j >= k; j--) {
        const realtype factor = dt / (T[j] - T[j - k]);
        N_VLinearSum(factor, Y[j], -factor, Y[j - 1], Y[j]);
      }
    }
    ca->ca_coefIndx = indx;
  }

  /* 2. Horner's scheme in Newton's form. */
  N_VScale(1.0, Y[order], y);
  for (int j = order - 1; j >= 0; j--) N_VLinearSum(1.0, Y[j], (t - T[j]) / dt, y, y);
  return 0;
}

/* Whether t is farther from the stored point tp than the fuzz. */
bool hxaOutside(HalyxMem m, realtype t, realtype tp) {
  return RAbs(t - tp) > HXA_FUZZ_FACTOR * m->hx_uround;
}

}  // namespace

const HXaIMKind hxaHermiteKind = {HX_HERMITE, hxaHermiteMalloc, hxaHermiteFree,
                                  hxaHermiteStorePnt, hxaHermiteGetY};
const HXaIMKind hxaPolynomialKind = {HX_POLYNOMIAL, hxaPolynomialMalloc, hxaPolynomialFree,
                                     hxaPolynomialStorePnt, hxaPolynomialGetY};

/* The interval (t_(i-1), t_i] holding t, starting from the one found last;
 * indx 0 when t is at the first point. Times beyond the first or the last
 * stored point by more than the fuzz have no data. The coefficients are
 * rebuilt whenever the interval differs from the one they were built for
 * or the data changed. */
int hxaFindIndex(HalyxMem m, realtype t, long int *indx, int *newpoint) {
  HXadjMem ca = m->hx_adj_mem;
  const DtpntMemRec *dt = ca->dt_mem;
  const realtype sign = (ca->ca_tfinal > ca->ca_tinitial) ? 1.0 : -1.0;
  const long int last = ca->ca_np - 1;

  if (ca->ca_IMnewData) {
    ca->ca_ilast = last;
    ca->ca_coefIndx = -1;
    ca->ca_IMnewData = 0;
  }
  if (last < 1 || ((t - dt[0].t) * sign <= 0.0)) {
    /* At the first point (the only one, possibly). */
    *indx = 0;
    *newpoint = 1;
    ca->ca_ilast = MAX(1, MIN(ca->ca_ilast, last));
    return hxaOutside(m, t, dt[0].t) ? HX_GETY_BADT : 0;
  }

  long int i = MAX(1, MIN(ca->ca_ilast, last));
  while (i < last && (t - dt[i].t) * sign > 0.0) i++;
  while (i > 1 && (t - dt[i - 1].t) * sign <= 0.0) i--;
  ca->ca_ilast = i;
  if ((t - dt[i].t) * sign > 0.0 && hxaOutside(m, t, dt[i].t)) return HX_GETY_BADT;
  *indx = i;
  *newpoint = (i != ca->ca_coefIndx);
  return 0;
}

void hxaHermitePointData(const DtpntMemRec *d, N_Vector *y, N_Vector *yd) {
  const HXaPointData *c = static_cast<const HXaPointData *>(d->content);
  *y = c->y;
  *yd = c->yd;
}

void hxaPolynomialPointData(const DtpntMemRec *d, N_Vector *y, int *order) {
  const HXaPointData *c = static_cast<const HXaPointData *>(d->content);
  *y = c->y;
  *order = c->order;
}
