/*
 * Interpolation of the forward solution, and of its sensitivities when
 * they are stored, between the data points of one checkpoint interval: the search for the interval holding t, cubic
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

/* The content of a data point. Its members are the forward state and,
 * when the storage keeps them, the Ns sensitivities: member 0 is y,
 * member 1 + i is s_i. The Hermite kind keeps values and derivatives,
 * the polynomial kind values and the order of the step that ended there. */
struct HXaPointData {
  int nmem;     /* 1 + sensitivities kept */
  N_Vector *y;  /* the members' values */
  N_Vector *yd; /* their time derivatives (Hermite); null otherwise */
  int order;    /* order of the step that ended here (polynomial); 0 at the first point */
};

/* Per-kind parts of the storage: whether a point keeps y', and the number
 * of work vectors the interpolation needs per member. */
struct HXaContentOps {
  bool derivative;
  int (*nwork)(HalyxMem m);
};

void hxaPointRelease(void *content) {
  HXaPointData *c = static_cast<HXaPointData *>(content);
  if (c == nullptr) return;
  for (int k = 0; k < c->nmem; k++) {
    if (c->y != nullptr) N_VDestroy(c->y[k]);
    if (c->yd != nullptr) N_VDestroy(c->yd[k]);
  }
  std::free(c->y);
  std::free(c->yd);
  std::free(c);
}

/* A point of nmem members cloned from tmpl, or null with nothing kept. */
void *hxaPointMake(N_Vector tmpl, int nmem, bool derivative) {
  HXaPointData *c = static_cast<HXaPointData *>(std::calloc(1, sizeof *c));
  if (c == nullptr) return nullptr;
  c->nmem = nmem;
  c->y = static_cast<N_Vector *>(std::calloc(nmem, sizeof(N_Vector)));
  if (derivative) c->yd = static_cast<N_Vector *>(std::calloc(nmem, sizeof(N_Vector)));
  bool ok = c->y != nullptr && (!derivative || c->yd != nullptr);
  for (int k = 0; ok && k < nmem; k++) {
    ok = (c->y[k] = N_VClone(tmpl)) != nullptr;
    if (ok && derivative) ok = (c->yd[k] = N_VClone(tmpl)) != nullptr;
  }
  if (!ok) {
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

/* Work vector j of member k. */
N_Vector &hxaWork(HXadjMem ca, int j, int k) { return k == 0 ? ca->ca_Y[j] : ca->ca_YS[j][k - 1]; }

/* Where the interpolated member k goes. */
N_Vector hxaOutput(N_Vector y, N_Vector *yS, int k) { return k == 0 ? y : yS[k - 1]; }

void hxaVectorsFree(N_Vector **v, int count) {
  if (*v == nullptr) return;
  for (int i = 0; i < count; i++) N_VDestroy((*v)[i]);
  std::free(*v);
  *v = nullptr;
}

/* count clones of tmpl into a new array; false with nothing kept. */
bool hxaVectorsMake(N_Vector **v, int count, N_Vector tmpl) {
  *v = static_cast<N_Vector *>(std::calloc(count > 0 ? count : 1, sizeof(N_Vector)));
  bool ok = *v != nullptr;
  for (int i = 0; ok && i < count; i++) ok = ((*v)[i] = N_VClone(tmpl)) != nullptr;
  if (!ok) hxaVectorsFree(v, count);
  return ok;
}

void hxaStorageFree(HalyxMem m) {
  HXadjMem ca = m->hx_adj_mem;
  N_VDestroy(ca->ca_ytmp);
  ca->ca_ytmp = nullptr;
  for (N_Vector &v : ca->ca_Y) {
    N_VDestroy(v);
    v = nullptr;
  }
  for (N_Vector *&w : ca->ca_YS) hxaVectorsFree(&w, ca->ca_nsS);
  hxaVectorsFree(&ca->ca_yStmp, ca->ca_nsS);
  ca->ca_nwork = 0;
  for (long int j = 0; j <= ca->ca_nsteps; j++) {
    hxaPointRelease(ca->dt_mem[j].content);
    ca->dt_mem[j].content = nullptr;
  }
  ca->ca_nsS = 0;
}

/* The state handed to backward functions, the work vectors and one
 * content record per data point, with the sensitivities when the storage
 * keeps them; all or nothing. The work vectors are the module's own, so
 * that interpolating never touches the forward integrator's history. */
int hxaStorageMalloc(HalyxMem m, const HXaContentOps &ops) {
  HXadjMem ca = m->hx_adj_mem;
  const int ns = ca->ca_IMstoreSensi ? m->hx_Ns : 0;
  ca->ca_nsS = ns;
  bool ok = (ca->ca_ytmp = N_VClone(m->hx_tempv)) != nullptr;
  const int nwork = ops.nwork(m);
  for (int i = 0; ok && i < nwork; i++) ok = (ca->ca_Y[i] = N_VClone(m->hx_tempv)) != nullptr;
  for (int i = 0; ok && ns > 0 && i < nwork; i++) ok = hxaVectorsMake(&ca->ca_YS[i], ns, m->hx_tempv);
  if (ok && ns > 0) ok = hxaVectorsMake(&ca->ca_yStmp, ns, m->hx_tempv);
  ca->ca_nwork = nwork;
  for (long int j = 0; ok && j <= ca->ca_nsteps; j++)
    ok = (ca->dt_mem[j].content = hxaPointMake(m->hx_tempv, 1 + ns, ops.derivative)) != nullptr;
  if (!ok) hxaStorageFree(m);
  return ok ? 1 : 0;
}

/* Member k of the integrator's history column j. */
N_Vector hxaHistoryColumn(HalyxMem m, int j, int k) {
  return k == 0 ? m->hx_zn[j] : m->hx_znS[j][k - 1];
}

/* The members a point takes from the integrator: the sensitivities only
 * while it still integrates them. */
int hxaStoredMembers(HalyxMem m, const HXaPointData *c) { return m->hx_sensi ? c->nmem : 1; }

/* ---- Hermite ---- */

int hxaHermiteMalloc(HalyxMem m) { return hxaStorageMalloc(m, HERMITE_CONTENT); }
void hxaHermiteFree(HalyxMem m) { hxaStorageFree(m); }

/* Values and derivatives at the integrator's time. Before the first step
 * zn[1] is not yet scaled by a step size, so the derivatives come from
 * the right-hand sides. */
int hxaHermiteStorePnt(HalyxMem m, DtpntMemRec *d) {
  HXaPointData *c = static_cast<HXaPointData *>(d->content);
  const int nmem = hxaStoredMembers(m, c);
  for (int k = 0; k < nmem; k++) N_VScale(1.0, hxaHistoryColumn(m, 0, k), c->y[k]);
  if (m->hx_nst > 0) {
    for (int k = 0; k < nmem; k++) N_VScale(1.0 / m->hx_h, hxaHistoryColumn(m, 1, k), c->yd[k]);
    return 0;
  }
  m->hx_f(m->hx_tn, c->y[0], c->yd[0], m->hx_user_data);
  if (nmem > 1)
    hxSensRhsWrapper(m, m->hx_tn, c->y[0], c->yd[0], c->y + 1, c->yd + 1, m->hx_tempv,
                     m->hx_ftemp);
  return 0;
}

/* Members interpolated: the state, and the sensitivities when a backward
 * problem reads them and the caller asked for them. */
int hxaMembers(HXadjMem ca, N_Vector *yS) {
  return 1 + ((ca->ca_IMinterpSensi && yS != nullptr) ? ca->ca_nsS : 0);
}

/* The search shared by both kinds: true when it answers the call itself
 * (no data at t, or t at the first point, whose values go out). Sets
 * *newpoint also when the coefficients lack members now asked for. */
bool hxaAnsweredBySearch(HalyxMem m, realtype t, N_Vector y, N_Vector *yS, int nmem,
                         long int *indx, int *newpoint, int *flag) {
  HXadjMem ca = m->hx_adj_mem;
  *flag = hxaFindIndex(m, t, indx, newpoint);
  if (*flag != 0) return true;
  if (nmem > ca->ca_coefNmem) *newpoint = 1;
  if (*indx != 0) return false;
  for (int k = 0; k < nmem; k++) N_VScale(1.0, hxaPoint(ca, 0)->y[k], hxaOutput(y, yS, k));
  return true;
}

/* With s = (t - t0) / delta, the cubic
 *   p(t) = y0 + (t - t0) y0' + s^2 A + s^2 (s - 1) B,
 *   A = y1 - y0 - delta y0',  B = delta (y1' + y0') - 2 (y1 - y0),
 * matches values and derivatives at both ends of [t0, t1]; the same for
 * every member. */
int hxaHermiteGetY(HalyxMem m, realtype t, N_Vector y, N_Vector *yS) {
  HXadjMem ca = m->hx_adj_mem;
  const int nmem = hxaMembers(ca, yS);
  long int indx;
  int newpoint, flag;
  if (hxaAnsweredBySearch(m, t, y, yS, nmem, &indx, &newpoint, &flag)) return flag;
  const HXaPointData *p0 = hxaPoint(ca, indx - 1);
  const HXaPointData *p1 = hxaPoint(ca, indx);
  const realtype t0 = ca->dt_mem[indx - 1].t;
  const realtype t1 = ca->dt_mem[indx].t;
  const realtype delta = t1 - t0;

  /* 1. The coefficients, once per interval. */
  if (newpoint) {
    for (int k = 0; k < nmem; k++) {
      N_Vector A = hxaWork(ca, 0, k), B = hxaWork(ca, 1, k);
      N_VLinearSum(1.0, p1->y[k], -1.0, p0->y[k], A);
      N_VLinearSum(1.0, p1->yd[k], 1.0, p0->yd[k], B);
      N_VLinearSum(delta, B, -2.0, A, B);
      N_VLinearSum(1.0, A, -delta, p0->yd[k], A);
    }
    ca->ca_coefIndx = indx;
    ca->ca_coefNmem = nmem;
  }

  /* 2. The cubic at t. */
  const realtype factor1 = t - t0;
  const realtype factor2 = (factor1 / delta) * (factor1 / delta);
  const realtype factor3 = factor2 * (t - t1) / delta;
  for (int k = 0; k < nmem; k++) {
    N_Vector out = hxaOutput(y, yS, k);
    N_VLinearSum(1.0, p0->y[k], factor1, p0->yd[k], out);
    N_VLinearSum(1.0, out, factor2, hxaWork(ca, 0, k), out);
    N_VLinearSum(1.0, out, factor3, hxaWork(ca, 1, k), out);
  }
  return 0;
}

/* ---- polynomial ---- */

int hxaPolynomialMalloc(HalyxMem m) { return hxaStorageMalloc(m, POLYNOMIAL_CONTENT); }
void hxaPolynomialFree(HalyxMem m) { hxaStorageFree(m); }

int hxaPolynomialStorePnt(HalyxMem m, DtpntMemRec *d) {
  HXaPointData *c = static_cast<HXaPointData *>(d->content);
  const int nmem = hxaStoredMembers(m, c);
  for (int k = 0; k < nmem; k++) N_VScale(1.0, hxaHistoryColumn(m, 0, k), c->y[k]);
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
 *   p(t) = Y[0] + (t - T0)/dt (Y[1] + (t - T1)/dt (Y[2] + ...));
 * the same for every member. */
int hxaPolynomialGetY(HalyxMem m, realtype t, N_Vector y, N_Vector *yS) {
  HXadjMem ca = m->hx_adj_mem;
  const int nmem = hxaMembers(ca, yS);
  long int indx;
  int newpoint, flag;
  if (hxaAnsweredBySearch(m, t, y, yS, nmem, &indx, &newpoint, &flag)) return flag;
  const int order = hxaPolynomialOrder(ca, indx);
  const realtype dt = RAbs(ca->dt_mem[indx].t - ca->dt_mem[indx - 1].t);
  realtype *T = ca->ca_T;

  /* 1. The scaled divided differences, once per interval. */
  if (newpoint) {
    const long int base = MAX(indx, static_cast<long int>(order));
    for (int j = 0; j <= order; j++) T[j] = ca->dt_mem[base - j].t;
    for (int k = 0; k < nmem; k++) {
      for (int j = 0; j <= order; j++) N_VScale(1.0, hxaPoint(ca, base - j)->y[k], hxaWork(ca, j, k));
      for (int i = 1; i <= order; i++) {
        for (int j = order; j >= i; j--) {
          const realtype factor = dt / (T[j] - T[j - i]);
          N_VLinearSum(factor, hxaWork(ca, j, k), -factor, hxaWork(ca, j - 1, k),
                       hxaWork(ca, j, k));
        }
      }
    }
    ca->ca_coefIndx = indx;
    ca->ca_coefNmem = nmem;
  }

  /* 2. Horner's scheme in Newton's form. */
  for (int k = 0; k < nmem; k++) {
    N_Vector out = hxaOutput(y, yS, k);
    N_VScale(1.0, hxaWork(ca, order, k), out);
    for (int j = order - 1; j >= 0; j--)
      N_VLinearSum(1.0, hxaWork(ca, j, k), (t - T[j]) / dt, out, out);
  }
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
    ca->ca_coefNmem = 0;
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
  *y = c->y[0];
  *yd = c->yd[0];
}

void hxaPolynomialPointData(const DtpntMemRec *d, N_Vector *y, int *order) {
  const HXaPointData *c = static_cast<const HXaPointData *>(d->content);
  *y = c->y[0];
  *order = c->order;
}
