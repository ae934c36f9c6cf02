/*
 * The distributed 2-D Brusselator from the command line: sets up the
 * process grid, integrates, and prints (process 0) the solution norms,
 * the counters and the time per step with the share of the exchanges and
 * of the reductions. Every process parses the same arguments and so takes
 * the same path; a bad argument ends every process with status 2.
 *
 * Usage: mpirun -np P mpi_bruss [option value]... (--help lists them)
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mpi_bruss.h"

namespace {

struct Options {
  BrussGrid grid;
  // Both stay 0 unless --local is given, which accepts only values from 1 up; lx > 0 therefore
  // marks its use.
  long lx = 0, ly = 0; /* --local */
  BrussSettings settings;
};

/* "AxB" with two integers of at least `least`. */
bool parsePair(const char *text, long least, long *a, long *b) {
  char *end = nullptr;
  *a = std::strtol(text, &end, 10);
  // Base 10 makes the first number stop at the x, so "0x4" reads as the pair 0 and 4 and not as a
  // hexadecimal number. The test end == text refuses a missing first number.
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char *second = end + 1;
  *b = std::strtol(second, &end, 10);
  // Refuses "64x" (no second number) and "64x32k" (trailing text). Both outputs have been written
  // by now even when the result is false, so a caller must not use them then.
  return end != second && *end == '\0' && *a >= least && *b >= least;
}

bool parseInteger(const char *text, long least, long *value) {
  char *end = nullptr;
  *value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && *value >= least;
}

// The comparison also refuses NaN. The option table passes addresses of realtype settings here,
// which compiles only where realtype is double.
bool parsePositive(const char *text, double *value) {
  char *end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && *value > 0.0;
}

/* The options: name, value, help, and how the value is read into Options. */
struct OptionRow {
  const char *name;
  const char *value;
  const char *help;
  // A plain function pointer, so the lambdas in the table cannot capture anything and reach their
  // target only through o.
  bool (*read)(const char *text, Options *o);
};

// Both the parser and the help text walk this table, so a new option needs one row and no other
// change.
const OptionRow kOptions[] = {
    {"--grid", "MXxMY", "global grid points (default 64x64)",
     [](const char *v, Options *o) { return parsePair(v, 0, &o->grid.mx, &o->grid.my); }},
    {"--local", "LXxLY", "points per process instead: the grid grows with the processes",
     [](const char *v, Options *o) { return parsePair(v, 1, &o->lx, &o->ly); }},
    {"--procs", "PXxPY", "process grid (default: chosen by MPI_Dims_create)",
     [](const char *v, Options *o) {
       // Read into long first because the grid's fields are int. A side given as 0 is left for
       // MPI_Dims_create to choose.
       long px = 0, py = 0;
       const bool ok = parsePair(v, 0, &px, &py);
       o->grid.px = static_cast<int>(px), o->grid.py = static_cast<int>(py);
       return ok;
     }},
    {"--tout", "T", "final time (default 1)",
     [](const char *v, Options *o) { return parsePositive(v, &o->settings.tout); }},
    {"--spacing", "H", "grid spacing (default: the unit square)",
     [](const char *v, Options *o) { return parsePositive(v, &o->grid.spacing); }},
    {"--dq", "D", "difference-quotient half-bandwidth of the preconditioner (default 2 lx)",
     [](const char *v, Options *o) {
       // One number sets both the upper and the lower half-bandwidth. Negative input is refused,
       // so the default that follows the block's size is reached only by omitting the option.
       return parseInteger(v, 0, &o->settings.mudq) && parseInteger(v, 0, &o->settings.mldq);
     }},
    {"--keep", "K", "kept half-bandwidth of the preconditioner (default 2)",
     [](const char *v, Options *o) {
       return parseInteger(v, 0, &o->settings.mukeep) && parseInteger(v, 0, &o->settings.mlkeep);
     }},
    {"--maxl", "M", "GMRES dimension (default 5)",
     [](const char *v, Options *o) {
       long maxl = 0;
       const bool ok = parseInteger(v, 1, &maxl);
       o->settings.maxl = static_cast<int>(maxl);
       return ok;
     }},
};

void printUsage(FILE *out) {
  std::fprintf(out, "usage: mpirun -np P mpi_bruss [option value]...\n");
  for (const OptionRow &row : kOptions)
    std::fprintf(out, "  %-9s %-6s %s\n", row.name, row.value, row.help);
}

/* One option and its value into o. */
bool parseOption(const char *name, const char *value, Options *o) {
  // An unknown name and a value that its reader refuses both give false, and the caller reports
  // them alike.
  for (const OptionRow &row : kOptions)
    if (std::strcmp(name, row.name) == 0) return row.read(value, o);
  return false;
}

/* The options, or false with the offending argument named. */
bool parseArguments(int argc, char **argv, int size, Options *o, char *msg) {
  // Set before the loop so that --grid can replace it; BrussGrid itself starts at 0 x 0, which the
  // set-up would refuse.
  o->grid.mx = o->grid.my = 64;
  for (int k = 1; k < argc; k += 2) {
    // Arguments are taken in pairs. The first test catches a last option without a value before
    // argv[k + 1] is used as text.
    if (k + 1 >= argc || !parseOption(argv[k], argv[k + 1], o)) {
      std::snprintf(msg, 160, "bad argument %s%s%s", argv[k], k + 1 < argc ? " " : "",
                    k + 1 < argc ? argv[k + 1] : "");
      return false;
    }
  }
  // Done after the loop because it needs the final --procs value; --local thus overrides --grid in
  // whichever order they were given.
  if (o->lx > 0) {
    /* Per-process points: the global grid follows the process grid. */
    int dims[2];
    if (!BrussProcessGrid(o->grid.px, o->grid.py, size, dims, msg)) return false;
    // The resolved process grid is stored so that BrussSetup keeps these sides and does not choose
    // again. With 3 x 2 processes and --local 100x50 the grid becomes 300 x 100, which splits into
    // blocks of exactly 100 x 50.
    o->grid.px = dims[0], o->grid.py = dims[1];
    o->grid.mx = dims[0] * o->lx, o->grid.my = dims[1] * o->ly;
  }
  return true;
}

/* The timings over the processes: the slowest integration and the mean
 * shares of the exchanges and the reductions. */
struct Timing {
  double seconds = 0, exchangeShare = 0, reductionShare = 0;
};

// Collective over comm, so every process has to call it; only process 0 gets meaningful values
// back.
Timing timingOf(const BrussResult &r, MPI_Comm comm, int size) {
  Timing t;
  const double shares[2] = {r.exchangeSeconds / r.seconds, r.reductionSeconds / r.seconds};
  double sums[2] = {0, 0};
  MPI_Reduce(&r.seconds, &t.seconds, 1, MPI_DOUBLE, MPI_MAX, 0, comm);
  MPI_Reduce(shares, sums, 2, MPI_DOUBLE, MPI_SUM, 0, comm);
  // Each process's share is relative to its own time, and the shares are then averaged: 0.10 and
  // 0.20 on two processes give 15 percent.
  t.exchangeShare = 100.0 * sums[0] / size;
  t.reductionShare = 100.0 * sums[1] / size;
  return t;
}

// Called on process 0 only. The counters and the number of exchanges are that process's own, while
// the times in t come from all processes.
void printReport(const BrussProblem &p, const BrussSettings &s, const BrussResult &r,
                 const Timing &t) {
  const BrussLayout &l = p.layout;
  const BrussCounters &c = r.counters;
  // Rounds the block width up to that of the widest block: 64 points over 3 processes give (64 +
  // 2) / 3 = 22, so a band of 44. Other blocks may be one point narrower.
  const long band = s.mudq < 0 ? 2 * ((l.mx + l.px - 1) / l.px) : s.mudq;
  std::printf(
      "2-D Brusselator on a %ld x %ld grid (N = %ld), %d processes as %d x %d, blocks "
      "of up to %ld x %ld points\n",
      l.mx, l.my, 2 * l.mx * l.my, l.size, l.px, l.py, (l.mx + l.px - 1) / l.px,
      (l.my + l.py - 1) / l.py);
  std::printf(
      "BDF, Newton, GMRES (maxl %d), band-block-diagonal preconditioner (difference "
      "quotients in half-bandwidth %ld, kept %ld), rtol %g, atol %g\n\n",
      s.maxl, band, s.mukeep, s.rtol, s.atol);
  std::printf("t: %g\n", r.t);
  std::printf("solution norm: %.12e (max %.12e)\n", r.norm2, r.normMax);
  std::printf("steps: %ld\n", c.nst);
  std::printf("f evals: %ld (and %ld in Jacobian-vector products)\n", c.nfe, c.nfeLS);
  std::printf("error test failures: %ld\n", c.netf);
  std::printf("Newton iterations: %ld (convergence failures %ld)\n", c.nni, c.ncfn);
  std::printf("linear iterations: %ld (convergence failures %ld)\n", c.nli, c.ncfl);
  std::printf("preconditioner evals: %ld (solves %ld, local function calls %ld)\n", c.npe, c.nps,
              c.nge);
  std::printf("time: %.4f s\n", t.seconds);
  std::printf("time per step: %.4e s\n", t.seconds / static_cast<double>(c.nst));
  std::printf("exchange: %.2f %% (%ld exchanges)\n", t.exchangeShare, r.exchanges);
  std::printf("reductions: %.2f %%\n", t.reductionShare);
}

int run(int argc, char **argv) {
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  char msg[160] = "";
  Options o;
  // Handled before the pairwise parsing, which would refuse a lone --help for lacking a value.
  if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    if (rank == 0) printUsage(stdout);
    return 0;
  }
  if (!parseArguments(argc, argv, size, &o, msg)) {
    if (rank == 0) {
      std::fprintf(stderr, "mpi_bruss: %s\n", msg);
      printUsage(stderr);
    }
    return 2;
  }
  BrussProblem problem;
  // No release is needed on this path, because a failed set-up leaves no communicator in problem.
  if (BrussSetup(MPI_COMM_WORLD, o.grid, &problem, msg) != BRUSS_OK) {
    if (rank == 0) std::fprintf(stderr, "mpi_bruss: %s\n", msg);
    return 2;
  }
  const BrussResult r = BrussSolve(&problem, o.settings);
  // Must stay outside the rank tests below: if process 0 alone entered the reductions, it would
  // wait for the others forever.
  const Timing t = timingOf(r, problem.layout.comm, size);
  if (rank == 0 && r.flag == BRUSS_OK) printReport(problem, o.settings, r, t);
  if (rank == 0 && r.flag != BRUSS_OK)
    std::fprintf(stderr, "mpi_bruss: the integration failed (flag %d)\n", r.halyxFlag);
  // Comes after timingOf, which still reduces over this communicator.
  BrussRelease(&problem);
  return r.flag == BRUSS_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  MPI_Init(&argc, &argv);
  // All the work sits in run so that each of its early returns still reaches MPI_Finalize.
  const int status = run(argc, argv);
  MPI_Finalize();
  return status;
}
