/*
 * The ghost exchange of the Brusselator blocks: one non-blocking receive
 * and one send per side (MPI_PROC_NULL at the domain's edge makes them
 * no-ops, so every process posts the same eight requests). Rows go
 * straight from the state's array; columns are packed first. A message
 * carries the side it is sent towards as its tag, so that the receive
 * from the west expects the tag "east".
 */
#include "mpi_bruss.h"

namespace {

int opposite(int side) { return side ^ 1; }

int sideLength(const BrussLayout &l, int side) {
  return static_cast<int>(2 * ((side == BRUSS_WEST || side == BRUSS_EAST) ? l.ly : l.lx));
}

void packColumns(BrussProblem *p, const realtype *c) {
  const long lx = p->layout.lx;
  realtype *west = p->halo.column[0].data();
  realtype *east = p->halo.column[1].data();
  for (long j = 0; j < p->layout.ly; j++) {
    const realtype *row = c + 2 * j * lx;
    west[2 * j] = row[0];
    west[2 * j + 1] = row[1];
    east[2 * j] = row[2 * (lx - 1)];
    east[2 * j + 1] = row[2 * (lx - 1) + 1];
  }
}

/* What the block sends towards a side: a packed column or an edge row. */
const realtype *edgeOf(const BrussProblem &p, const realtype *c, int side) {
  switch (side) {
    case BRUSS_WEST:
      return p.halo.column[0].data();
    case BRUSS_EAST:
      return p.halo.column[1].data();
    case BRUSS_SOUTH:
      return c;
    default:
      return c + 2 * p.layout.lx * (p.layout.ly - 1);
  }
}

}  // namespace

void BrussExchangeStart(BrussProblem *p, const realtype *c) {
  const double start = MPI_Wtime();
  const BrussLayout &l = p->layout;
  BrussHalo &h = p->halo;
  for (int side = 0; side < BRUSS_SIDES; side++)
    MPI_Irecv(h.ghost[side].data(), sideLength(l, side), MPI_DOUBLE, l.neighbour[side],
              opposite(side), l.comm, &h.requests[side]);
  packColumns(p, c);
  for (int side = 0; side < BRUSS_SIDES; side++)
    MPI_Isend(edgeOf(*p, c, side), sideLength(l, side), MPI_DOUBLE, l.neighbour[side], side, l.comm,
              &h.requests[BRUSS_SIDES + side]);
  h.seconds += MPI_Wtime() - start;
}

void BrussExchangeFinish(BrussProblem *p) {
  const double start = MPI_Wtime();
  MPI_Waitall(2 * BRUSS_SIDES, p->halo.requests, MPI_STATUSES_IGNORE);
  p->halo.seconds += MPI_Wtime() - start;
  p->halo.count++;
}
