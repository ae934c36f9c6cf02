/*
 * The distributed Brusselator example: its blocks tile the grid and the
 * exchange fills every ghost with the neighbour's edge value; solved on
 * 1, 2 or 4 processes under several process grids (uneven blocks and
 * blocks one point thick included) it gives the solution of a serial whole-grid run with the
 * same preconditioner (one block: the whole grid) to within the
 * integration tolerance, and on one process the very same numbers and
 * counters. Bad grids and process grids are refused alike by every
 * process.
 */
#include "support/mpi_test_util.h"

#include "mpi_bruss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace mpitest;

namespace {

/* The grids: uneven blocks in both directions on 2 and 4 processes, and
 * blocks one point wide or high (4 x 1 and 1 x 4 processes on the second). */
const long kGrids[][2] = {{13, 11}, {4, 6}};

/* Whole-grid Brusselator on the serial vector: the reference. */
struct SerialBruss {
  long mx, my;
  realtype coefx, coefy;
};

int SerialRhs(realtype, N_Vector y, N_Vector ydot, void *user_data) {
  const SerialBruss &g = *static_cast<const SerialBruss *>(user_data);
  const realtype *c = NV_DATA_S(y);
  realtype *dc = NV_DATA_S(ydot);
  const long row = 2 * g.mx;
  for (long j = 0; j < g.my; j++)
    for (long i = 0; i < g.mx; i++) {
      const long k = 2 * (j * g.mx + i);
      realtype lap[2];
      for (int s = 0; s < 2; s++) {
        const realtype here = c[k + s];
        realtype sx = 0.0, sy = 0.0;
        if (i > 0) sx += c[k + s - 2] - here;
        if (i < g.mx - 1) sx += c[k + s + 2] - here;
        if (j > 0) sy += c[k + s - row] - here;
        if (j < g.my - 1) sy += c[k + s + row] - here;
        lap[s] = g.coefx * sx + g.coefy * sy;
      }
      const realtype u = c[k], v = c[k + 1];
      dc[k] = 1.0 - 4.0 * u + u * u * v + lap[0];
      dc[k + 1] = 3.0 * u - u * u * v + lap[1];
    }
  return 0;
}

int SerialLocal(long int, realtype t, N_Vector y, N_Vector g, void *user_data) {
  return SerialRhs(t, y, g, user_data);
}

struct SerialOutcome {
  int flag = -1;
  BrussCounters counters;
  std::vector<realtype> y; /* the whole grid */
};

SerialOutcome SolveSerial(long mx, long my, const BrussSettings &settings) {
  const realtype dx = 1.0 / static_cast<realtype>(mx - 1);
  const realtype dy = 1.0 / static_cast<realtype>(my - 1);
  SerialBruss g{mx, my, 0.02 / (dx * dx), 0.02 / (dy * dy)};
  const long n = 2 * mx * my;
  hxtest::Vec y = hxtest::NewVec(n);
  for (long j = 0; j < my; j++)
    for (long i = 0; i < mx; i++) {
      const realtype x = static_cast<realtype>(i) * dx, yy = static_cast<realtype>(j) * dy;
      NV_Ith_S(y.get(), 2 * (j * mx + i)) = 1.0 + 0.5 * std::sin(M_PI * x) * std::cos(M_PI * yy);
      NV_Ith_S(y.get(), 2 * (j * mx + i) + 1) = 3.0 + 0.3 * x * yy;
    }
  SerialOutcome out;
  hxtest::Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  out.flag = BrussIntegratorSetUp(mem.get(), SerialRhs, SerialLocal, nullptr, &g, y.get(), n,
                                  2 * mx, settings);
  realtype t = 0.0;
  if (out.flag == 0) out.flag = Halyx(mem.get(), settings.tout, y.get(), &t, HX_NORMAL);
  out.counters = BrussCountersOf(mem.get());
  out.y = hxtest::Values(y.get());
  return out;
}

bool operator==(const BrussCounters &a, const BrussCounters &b) {
  return a.nst == b.nst && a.nfe == b.nfe && a.netf == b.netf && a.nni == b.nni &&
         a.ncfn == b.ncfn && a.nli == b.nli && a.npe == b.npe && a.nps == b.nps &&
         a.ncfl == b.ncfl && a.nfeLS == b.nfeLS && a.nge == b.nge;
}

/* A grid and a process grid for it. */
struct Layout {
  long mx, my;
  int px, py;
};

/* Every grid under the process grids to try on this many processes:
 * chosen by MPI_Dims_create, all in x, all in y (one when they coincide). */
std::vector<Layout> Layouts() {
  const int size = WorldSize();
  std::vector<Layout> layouts;
  for (const auto &g : kGrids) {
    layouts.push_back({g[0], g[1], 0, 0});
    if (size > 1) layouts.insert(layouts.end(), {{g[0], g[1], size, 1}, {g[0], g[1], 1, size}});
  }
  return layouts;
}

std::string Name(const Layout &c) {
  return std::to_string(c.mx) + " x " + std::to_string(c.my) + " grid on " + std::to_string(c.px) +
         " x " + std::to_string(c.py) + " processes";
}

/* A grid cut by a process grid, released at the end of a case. */
struct ProblemHolder {
  BrussProblem problem;
  ~ProblemHolder() { BrussRelease(&problem); }
  ::testing::AssertionResult Setup(const Layout &c) {
    char msg[160];
    const BrussGrid grid{c.mx, c.my, c.px, c.py, 0.0};
    if (BrussSetup(MPI_COMM_WORLD, grid, &problem, msg) == BRUSS_OK)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << msg;
  }
};

/* A value naming global point (x, y) and species s. */
realtype Tag(long x, long y, int s) { return static_cast<realtype>(1000 * y + 10 * x + s); }

TEST(BrussExchange, GhostsHoldTheNeighboursEdgesAndBlocksTileTheGrid) {
  for (const Layout &c : Layouts()) {
    SCOPED_TRACE(Name(c));
    ProblemHolder h;
    ASSERT_TRUE(h.Setup(c));
    const BrussLayout &l = h.problem.layout;
    long points = l.lx * l.ly, total = 0;
    MPI_Allreduce(&points, &total, 1, MPI_LONG, MPI_SUM, MPI_COMM_WORLD);
    EXPECT_EQ(total, c.mx * c.my);
    /* A side has a neighbour exactly where the block is not at the domain's edge. */
    EXPECT_EQ(l.neighbour[BRUSS_WEST] == MPI_PROC_NULL, l.x0 == 0);
    EXPECT_EQ(l.neighbour[BRUSS_EAST] == MPI_PROC_NULL, l.x0 + l.lx == c.mx);
    EXPECT_EQ(l.neighbour[BRUSS_SOUTH] == MPI_PROC_NULL, l.y0 == 0);
    EXPECT_EQ(l.neighbour[BRUSS_NORTH] == MPI_PROC_NULL, l.y0 + l.ly == c.my);

    std::vector<realtype> block(2 * l.lx * l.ly);
    for (long j = 0; j < l.ly; j++)
      for (long i = 0; i < l.lx; i++)
        for (int s = 0; s < 2; s++) block[2 * (j * l.lx + i) + s] = Tag(l.x0 + i, l.y0 + j, s);
    BrussExchangeStart(&h.problem, block.data());
    BrussExchangeFinish(&h.problem);

    const std::vector<realtype> *ghost = h.problem.halo.ghost;
    for (int s = 0; s < 2; s++) {
      for (long j = 0; j < l.ly; j++) {
        if (l.neighbour[BRUSS_WEST] != MPI_PROC_NULL) {
          EXPECT_EQ(ghost[BRUSS_WEST][2 * j + s], Tag(l.x0 - 1, l.y0 + j, s));
        }
        if (l.neighbour[BRUSS_EAST] != MPI_PROC_NULL) {
          EXPECT_EQ(ghost[BRUSS_EAST][2 * j + s], Tag(l.x0 + l.lx, l.y0 + j, s));
        }
      }
      for (long i = 0; i < l.lx; i++) {
        if (l.neighbour[BRUSS_SOUTH] != MPI_PROC_NULL) {
          EXPECT_EQ(ghost[BRUSS_SOUTH][2 * i + s], Tag(l.x0 + i, l.y0 - 1, s));
        }
        if (l.neighbour[BRUSS_NORTH] != MPI_PROC_NULL) {
          EXPECT_EQ(ghost[BRUSS_NORTH][2 * i + s], Tag(l.x0 + i, l.y0 + l.ly, s));
        }
      }
    }
  }
}

TEST(BrussExample, GivesTheSerialSolution) {
  BrussSettings settings;
  for (const Layout &c : Layouts()) {
    SCOPED_TRACE(Name(c));
    const SerialOutcome serial = SolveSerial(c.mx, c.my, settings);
    ASSERT_EQ(serial.flag, HX_SUCCESS);
    EXPECT_GT(serial.counters.npe, 0); /* the preconditioner was used */
    ProblemHolder h;
    ASSERT_TRUE(h.Setup(c));
    const BrussResult r = BrussSolve(&h.problem, settings);
    ASSERT_EQ(r.flag, BRUSS_OK) << "integrator flag " << r.halyxFlag;
    EXPECT_EQ(r.t, settings.tout);

    const BrussLayout &l = h.problem.layout;
    ASSERT_EQ(r.y.size(), static_cast<size_t>(2 * l.lx * l.ly));
    realtype sumsq = 0.0;
    for (long j = 0; j < l.ly; j++)
      for (long i = 0; i < l.lx; i++)
        for (int s = 0; s < 2; s++) {
          const realtype got = r.y[2 * (j * l.lx + i) + s];
          const realtype want = serial.y[2 * ((l.y0 + j) * c.mx + l.x0 + i) + s];
          sumsq += got * got;
          if (WorldSize() == 1) {
            ASSERT_EQ(got, want) << "point " << i << ", " << j << " species " << s;
          } else {
            ASSERT_NEAR(got, want, 10 * (settings.rtol * std::fabs(want) + settings.atol))
                << "point " << l.x0 + i << ", " << l.y0 + j << " species " << s;
          }
        }
    realtype total = 0.0;
    MPI_Allreduce(&sumsq, &total, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    EXPECT_NEAR(r.norm2, std::sqrt(total), 1e-12 * std::sqrt(total));
    if (WorldSize() == 1) {
      EXPECT_TRUE(r.counters == serial.counters);
    }
  }
}

TEST(BrussSetup, RefusesWhatItCannotCutOnEveryProcess) {
  const int size = WorldSize();
  struct Case {
    BrussGrid grid;
    int code;
    std::string message;
  };
  std::vector<Case> cases = {
      {{1, 5, 0, 0, 0.0},
       BRUSS_BAD_GRID,
       "the grid needs at least 2 points in x and in y, not 1 x 5"},
      {{5, 5, 0, 0, -0.5}, BRUSS_BAD_GRID, "the grid spacing must be positive, not -0.5"},
      {{5, 5, size + 1, 0, 0.0},
       BRUSS_BAD_PROCESSES,
       "a " + std::to_string(size + 1) + " x 0 process grid does not fit " + std::to_string(size) +
           " processes"},
  };
  if (size > 2)
    cases.push_back({{size - 1, 8, size, 1, 0.0},
                     BRUSS_BAD_PROCESSES,
                     std::to_string(size) + " x 1 processes for a " + std::to_string(size - 1) +
                         " x 8 grid: every block needs a point"});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    BrussProblem problem;
    char msg[160];
    EXPECT_EQ(BrussSetup(MPI_COMM_WORLD, c.grid, &problem, msg), c.code);
    EXPECT_EQ(std::string(msg), c.message);
    EXPECT_EQ(problem.layout.comm, MPI_COMM_NULL);
  }
}

}  // namespace
