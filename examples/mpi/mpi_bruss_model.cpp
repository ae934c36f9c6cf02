/*
 * The Brusselator on one block: reaction terms and the five-point
 * Laplacian, whose neighbours come from the block itself, from the ghost
 * rows and columns, or are missing at the domain's edge, where the term
 * is left out (zero flux). The terms are added in the same order as on a
 * whole grid, so one process computes exactly what a serial code does.
 */
#include <cmath>

#include "mpi_bruss.h"

namespace {

/* Row j of a block and what surrounds it; a missing neighbour is NULL. */
struct BrussRows {
  const realtype *row;   /* the row itself */
  const realtype *below; /* row j - 1, or the south ghosts for j = 0 */
  const realtype *above; /* row j + 1, or the north ghosts for the last row */
  const realtype *west;  /* the west ghost pair of row j */
  const realtype *east;  /* the east ghost pair of row j */
};

const realtype *ghostOrNull(const BrussProblem &p, int side, long offset) {
  if (p.layout.neighbour[side] == MPI_PROC_NULL) return nullptr;
  return p.halo.ghost[side].data() + offset;
}

BrussRows rowsAt(const BrussProblem &p, const realtype *c, long j) {
  const long lx = p.layout.lx;
  BrussRows r;
  r.row = c + 2 * j * lx;
  r.below = (j > 0) ? r.row - 2 * lx : ghostOrNull(p, BRUSS_SOUTH, 0);
  r.above = (j < p.layout.ly - 1) ? r.row + 2 * lx : ghostOrNull(p, BRUSS_NORTH, 0);
  r.west = ghostOrNull(p, BRUSS_WEST, 2 * j);
  r.east = ghostOrNull(p, BRUSS_EAST, 2 * j);
  return r;
}

/* d lap of species s at point i of the row. */
realtype diffusion(const BrussProblem &p, const BrussRows &r, long i, int s) {
  const long k = 2 * i + s;
  const realtype c = r.row[k];
  const realtype *left = (i > 0) ? r.row + k - 2 : (r.west ? r.west + s : nullptr);
  const realtype *right = (i < p.layout.lx - 1) ? r.row + k + 2 : (r.east ? r.east + s : nullptr);
  realtype sx = 0.0, sy = 0.0;
  if (left) sx += *left - c;
  if (right) sx += *right - c;
  if (r.below) sy += r.below[k] - c;
  if (r.above) sy += r.above[k] - c;
  return p.coefx * sx + p.coefy * sy;
}

/* f at points i0 to i1 - 1 of row j. */
void rowRhs(const BrussProblem &p, const realtype *c, realtype *dc, long j, long i0, long i1) {
  const BrussRows r = rowsAt(p, c, j);
  realtype *drow = dc + 2 * j * p.layout.lx;
  for (long i = i0; i < i1; i++) {
    const realtype u = r.row[2 * i], v = r.row[2 * i + 1];
    drow[2 * i] = 1.0 - 4.0 * u + u * u * v + diffusion(p, r, i, 0);
    drow[2 * i + 1] = 3.0 * u - u * u * v + diffusion(p, r, i, 1);
  }
}

/* The points that read ghosts: first and last row, first and last column. */
void edgeRhs(const BrussProblem &p, const realtype *c, realtype *dc) {
  const long lx = p.layout.lx, ly = p.layout.ly;
  rowRhs(p, c, dc, 0, 0, lx);
  if (ly > 1) rowRhs(p, c, dc, ly - 1, 0, lx);
  for (long j = 1; j < ly - 1; j++) {
    rowRhs(p, c, dc, j, 0, 1);
    if (lx > 1) rowRhs(p, c, dc, j, lx - 1, lx);
  }
}

}  // namespace

int BrussRhs(realtype, N_Vector y, N_Vector ydot, void *user_data) {
  BrussProblem *p = static_cast<BrussProblem *>(user_data);
  const realtype *c = N_VGetArrayPointer(y);
  realtype *dc = N_VGetArrayPointer(ydot);
  BrussExchangeStart(p, c);
  /* The interior needs no ghost: computed while the messages travel. */
  for (long j = 1; j < p->layout.ly - 1; j++) rowRhs(*p, c, dc, j, 1, p->layout.lx - 1);
  BrussExchangeFinish(p);
  edgeRhs(*p, c, dc);
  return 0;
}

int BrussLocal(long int, realtype, N_Vector y, N_Vector g, void *user_data) {
  const BrussProblem &p = *static_cast<const BrussProblem *>(user_data);
  const realtype *c = N_VGetArrayPointer(y);
  realtype *dc = N_VGetArrayPointer(g);
  for (long j = 0; j < p.layout.ly; j++) rowRhs(p, c, dc, j, 0, p.layout.lx);
  return 0;
}

int BrussComm(long int, realtype, N_Vector y, void *user_data) {
  BrussProblem *p = static_cast<BrussProblem *>(user_data);
  BrussExchangeStart(p, N_VGetArrayPointer(y));
  BrussExchangeFinish(p);
  return 0;
}

void BrussInitialValues(const BrussProblem &p, realtype *c) {
  const BrussLayout &l = p.layout;
  for (long j = 0; j < l.ly; j++)
    for (long i = 0; i < l.lx; i++) {
      const realtype x = static_cast<realtype>(l.x0 + i) * p.dx;
      const realtype y = static_cast<realtype>(l.y0 + j) * p.dy;
      realtype *point = c + 2 * (j * l.lx + i);
      point[0] = 1.0 + 0.5 * std::sin(M_PI * x) * std::cos(M_PI * y);
      point[1] = 3.0 + 0.3 * x * y;
    }
}
