/*
 * The decomposition of the Brusselator grid: the process grid (chosen by
 * MPI_Dims_create unless given), the Cartesian communicator, this
 * process's block and its neighbours, and the ghost buffers sized for it.
 * Every check depends only on arguments all processes share, so a bad
 * layout is refused by every process alike, without a collective that
 * some of them might skip.
 */
#include <cstdio>

#include "mpi_bruss.h"

namespace {

// The size every msg buffer must have; snprintf cuts longer texts to it.
const int kMsgLength = 160;

// Two points are the least for which the default spacings 1 / (mx - 1) and 1 / (my - 1) are
// finite. A spacing of exactly 0 passes, since it selects the unit square.
bool gridValid(const BrussGrid &grid, char *msg) {
  if (grid.mx < 2 || grid.my < 2) {
    std::snprintf(msg, kMsgLength, "the grid needs at least 2 points in x and in y, not %ld x %ld",
                  grid.mx, grid.my);
    return false;
  }
  if (grid.spacing < 0.0) {
    std::snprintf(msg, kMsgLength, "the grid spacing must be positive, not %g", grid.spacing);
    return false;
  }
  return true;
}

/* The process grid, with blocks of at least one point. */
bool processGridValid(const BrussGrid &grid, int size, int dims[2], char *msg) {
  if (!BrussProcessGrid(grid.px, grid.py, size, dims, msg)) return false;
  // Without this test BrussSplit could hand out empty blocks: 3 points over 4 parts leave the last
  // part with length 0.
  if (dims[0] > grid.mx || dims[1] > grid.my) {
    std::snprintf(msg, kMsgLength,
                  "%d x %d processes for a %ld x %ld grid: every block needs a point", dims[0],
                  dims[1], grid.mx, grid.my);
    return false;
  }
  return true;
}

// Needs l->comm to be the Cartesian communicator already, as rank, coordinates and neighbours are
// all read from it. Dimension 0 is x and dimension 1 is y.
void placeBlock(const BrussGrid &grid, const int dims[2], BrussLayout *l) {
  int coords[2] = {0, 0};
  MPI_Comm_rank(l->comm, &l->rank);
  MPI_Comm_size(l->comm, &l->size);
  MPI_Cart_coords(l->comm, l->rank, 2, coords);
  l->px = dims[0];
  l->py = dims[1];
  l->mx = grid.mx;
  l->my = grid.my;
  BrussSplit(grid.mx, dims[0], coords[0], &l->x0, &l->lx);
  BrussSplit(grid.my, dims[1], coords[1], &l->y0, &l->ly);
  // A shift by +1 returns the source, at the lower coordinate, and then the destination, at the
  // higher one; hence west before east and south before north.
  MPI_Cart_shift(l->comm, 0, 1, &l->neighbour[BRUSS_WEST], &l->neighbour[BRUSS_EAST]);
  MPI_Cart_shift(l->comm, 1, 1, &l->neighbour[BRUSS_SOUTH], &l->neighbour[BRUSS_NORTH]);
}

void sizeHalo(const BrussLayout &l, BrussHalo *h) {
  h->ghost[BRUSS_WEST].assign(2 * l.ly, 0.0);
  h->ghost[BRUSS_EAST].assign(2 * l.ly, 0.0);
  h->ghost[BRUSS_SOUTH].assign(2 * l.lx, 0.0);
  h->ghost[BRUSS_NORTH].assign(2 * l.lx, 0.0);
  h->column[0].assign(2 * l.ly, 0.0);
  h->column[1].assign(2 * l.ly, 0.0);
  // Null requests make a wait return at once if no exchange has been started.
  for (MPI_Request &r : h->requests) r = MPI_REQUEST_NULL;
}

}  // namespace

bool BrussProcessGrid(int px, int py, int size, int dims[2], char *msg) {
  // The tests for 0 come first so that no remainder by zero is taken. The last clause catches
  // sides that each divide size but do not multiply to it: 2 x 2 for 12 processes.
  const bool fits = px >= 0 && py >= 0 && (px == 0 || size % px == 0) &&
                    (py == 0 || size % py == 0) && (px == 0 || py == 0 || px * py == size);
  if (!fits) {
    std::snprintf(msg, kMsgLength, "a %d x %d process grid does not fit %d processes", px, py,
                  size);
    return false;
  }
  dims[0] = px;
  dims[1] = py;
  // Only entries that are 0 get filled in: 2 x 0 for 6 processes becomes 2 x 3.
  MPI_Dims_create(size, 2, dims);
  return true;
}

void BrussSplit(long n, int parts, int part, long *first, long *length) {
  // For 10 points in 4 parts, base and extra are both 2: the lengths are 3, 3, 2, 2 and the first
  // indices 0, 3, 6, 8.
  const long base = n / parts, extra = n % parts;
  *length = base + (part < extra ? 1 : 0);
  *first = part * base + (part < extra ? part : extra);
}

int BrussSetup(MPI_Comm comm, const BrussGrid &grid, BrussProblem *problem, char *msg) {
  *problem = BrussProblem{};
  msg[0] = '\0';
  if (!gridValid(grid, msg)) return BRUSS_BAD_GRID;
  int size = 1;
  MPI_Comm_size(comm, &size);
  int dims[2];
  if (!processGridValid(grid, size, dims, msg)) return BRUSS_BAD_PROCESSES;

  const int periods[2] = {0, 0};
  BrussLayout &l = problem->layout;
  // With reordering off, ranks stay those of comm, so a caller may go on using its rank there to
  // pick out process 0.
  MPI_Cart_create(comm, 2, dims, periods, 0, &l.comm);
  placeBlock(grid, dims, &l);
  sizeHalo(l, &problem->halo);

  problem->dx = (grid.spacing > 0.0) ? grid.spacing : 1.0 / static_cast<realtype>(grid.mx - 1);
  problem->dy = (grid.spacing > 0.0) ? grid.spacing : 1.0 / static_cast<realtype>(grid.my - 1);
  problem->coefx = 0.02 / (problem->dx * problem->dx);
  problem->coefy = 0.02 / (problem->dy * problem->dy);
  return BRUSS_OK;
}

// MPI_Comm_free resets the handle to MPI_COMM_NULL, so a second call does nothing. Freeing is
// collective and must come before MPI_Finalize.
void BrussRelease(BrussProblem *problem) {
  if (problem->layout.comm != MPI_COMM_NULL) MPI_Comm_free(&problem->layout.comm);
}
