/*
 * A distributed method-of-lines problem on the parallel vector: the 2-D
 * Brusselator reaction-diffusion system
 *   u_t = 1 - 4 u + u^2 v + d lap u,   v_t = 3 u - u^2 v + d lap v,
 * d = 0.02, zero-flux boundaries, on an mx-by-my grid of spacing dx, dy
 * (the unit square unless a spacing is given), from
 *   u = 1 + 0.5 sin(pi x) cos(pi y),   v = 3 + 0.3 x y.
 * The grid is cut into px-by-py blocks, one per process of a Cartesian
 * communicator; a process holds its lx-by-ly block in a parallel vector,
 * point (i, j) of the block at components 2 (j lx + i) + s (s = 0 for u,
 * 1 for v), so that one process holds exactly the serial ordering. The
 * five-point Laplacian needs one ghost column or row from each neighbour,
 * exchanged with non-blocking messages.
 *
 * The integration is BDF with Newton iteration, GMRES and the
 * band-block-diagonal preconditioner: its local function is the
 * right-hand side of the block with the ghosts of the last exchange held
 * fixed, its communication function that exchange.
 */
#ifndef MPI_BRUSS_H
#define MPI_BRUSS_H

#include <mpi.h>

#include <vector>

#include "halyxs/halyxs.h"
#include "halyxs/halyxs_bbdpre.h"
#include "nvector/nvector_parallel.h"

/* Sides of a block, in the order of the ghost arrays. */
enum BrussSide { BRUSS_WEST = 0, BRUSS_EAST = 1, BRUSS_SOUTH = 2, BRUSS_NORTH = 3 };
const int BRUSS_SIDES = 4;

/* Results of the set-up and of the solve; every process gets the same. */
enum BrussCode {
  BRUSS_OK = 0,
  BRUSS_BAD_GRID = -1,      /* fewer than 2 points in x or y, or a spacing <= 0 */
  BRUSS_BAD_PROCESSES = -2, /* px py is not the number of processes, or a block has no point */
  BRUSS_SOLVER_FAILED = -3  /* a set-up call or the integration failed */
};

/* The global problem and the process grid it is cut into. */
struct BrussGrid {
  long mx = 0, my = 0;  /* grid points in x and y */
  int px = 0, py = 0;   /* processes in x and y; 0: chosen by MPI_Dims_create */
  double spacing = 0.0; /* dx = dy; 0: the unit square, dx = 1/(mx-1), dy = 1/(my-1) */
};

/* This process's block and its neighbours. */
struct BrussLayout {
  MPI_Comm comm = MPI_COMM_NULL; /* the Cartesian communicator; owned */
  int rank = 0, size = 1;        /* place in comm */
  int px = 1, py = 1;            /* the process grid */
  long mx = 0, my = 0;           /* the global grid */
  long x0 = 0, y0 = 0;           /* global indices of the block's first point */
  long lx = 0, ly = 0;           /* points of the block in x and y */
  int neighbour[BRUSS_SIDES];    /* ranks beside the block, MPI_PROC_NULL at the edge */
};

/* Ghost values and the bookkeeping of the exchange. */
struct BrussHalo {
  std::vector<realtype>
      ghost[BRUSS_SIDES];          /* received: 2 ly values west and east, 2 lx south and north */
  std::vector<realtype> column[2]; /* the block's own west and east columns, packed */
  MPI_Request requests[2 * BRUSS_SIDES]; /* receives, then sends, of the pending exchange */
  double seconds = 0.0;                  /* wall time spent starting and finishing exchanges */
  long count = 0;                        /* exchanges made */
};

struct BrussProblem {
  BrussLayout layout;
  BrussHalo halo;
  realtype dx = 0, dy = 0;       /* grid spacing */
  realtype coefx = 0, coefy = 0; /* d / dx^2, d / dy^2 */
};

/* Cuts grid over the processes of comm (collective) and fills problem;
 * on an error every process returns the same code and problem holds no
 * communicator. msg (at least 160 characters) gets the reason. */
int BrussSetup(MPI_Comm comm, const BrussGrid &grid, BrussProblem *problem, char *msg);
void BrussRelease(BrussProblem *problem);

/* The process grid for size processes: px by py where given (0: chosen
 * by MPI_Dims_create); false, with the reason in msg, when it cannot be
 * made of size processes. */
bool BrussProcessGrid(int px, int py, int size, int dims[2], char *msg);

/* First global index and length of part `part` of n points cut into
 * `parts` nearly equal blocks (the first n % parts one point longer). */
void BrussSplit(long n, int parts, int part, long *first, long *length);

/* Starts the exchange of the block's edge rows and columns of c (the
 * local array of a state vector, which must stay unchanged until it is
 * finished) and finishes it: the ghosts then hold the neighbours' edges. */
void BrussExchangeStart(BrussProblem *problem, const realtype *c);
void BrussExchangeFinish(BrussProblem *problem);

/* The model: right-hand side (exchanges, computes the interior while the
 * messages travel, then the edge), the local function of the
 * preconditioner (the block with the current ghosts) and its
 * communication function (one exchange). user_data is a BrussProblem. */
int BrussRhs(realtype t, N_Vector y, N_Vector ydot, void *user_data);
int BrussLocal(long int Nlocal, realtype t, N_Vector y, N_Vector g, void *user_data);
int BrussComm(long int Nlocal, realtype t, N_Vector y, void *user_data);

/* The initial values of the block into its local array. */
void BrussInitialValues(const BrussProblem &problem, realtype *c);

/* Options of a solve. */
struct BrussSettings {
  realtype tout = 1.0; /* integrate from 0 to tout */
  realtype rtol = 1e-6, atol = 1e-8;
  int maxl = 5;                /* GMRES dimension */
  long mudq = -1, mldq = -1;   /* difference-quotient half-bandwidths; < 0: 2 lx, the block's */
  long mukeep = 2, mlkeep = 2; /* kept half-bandwidths of the preconditioner */
  long maxSteps = 100000;
};

/* Counters of the integrator, the linear solver and the preconditioner. */
struct BrussCounters {
  long nst = 0, nfe = 0, netf = 0, nni = 0, ncfn = 0; /* steps, f evals, error test fails, Newton */
  long nli = 0, npe = 0, nps = 0, ncfl = 0,
       nfeLS = 0; /* linear iterations, prec evals and solves, */
                  /* linear conv. fails, f evals of J v */
  long nge = 0;   /* local function calls */
};

/* What one solve gives on this process. */
struct BrussResult {
  int flag = BRUSS_OK; /* BrussCode */
  int halyxFlag = 0;   /* the last result of the integrator or its modules */
  realtype t = 0;      /* time reached */
  BrussCounters counters;
  realtype norm2 = 0, normMax = 0; /* Euclidean and max norm of the global solution */
  double seconds = 0;              /* wall time of the integration on this process */
  double exchangeSeconds = 0;      /* of which starting and finishing exchanges */
  double reductionSeconds = 0;     /* of which in the vector's reductions (and waiting in them) */
  long exchanges = 0;
  std::vector<realtype> y; /* this process's block of the solution */
};

/* Attaches f, GMRES and the band-block-diagonal preconditioner on a block
 * of nlocal components (difference-quotient band `band` unless settings
 * name one) to a new BDF/Newton memory; the first failing result, or 0.
 * Serves any vector, so that a serial run can be set up the same way. */
int BrussIntegratorSetUp(void *halyx_mem, HXRhsFn f, HXLocalFn gloc, HXCommFn cfn, void *user_data,
                         N_Vector y, long nlocal, long band, const BrussSettings &settings);

/* The counters of a memory set up by BrussIntegratorSetUp. */
BrussCounters BrussCountersOf(void *halyx_mem);

/* Integrates the problem on its communicator (collective). */
BrussResult BrussSolve(BrussProblem *problem, const BrussSettings &settings);

/* Wall time spent so far in MPI_Allreduce and MPI_Exscan by this process:
 * the reductions of the parallel vector, measured through the MPI
 * profiling interface. */
double BrussReductionSeconds();

#endif
