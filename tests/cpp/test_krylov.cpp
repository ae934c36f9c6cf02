// Properties shared by the three Krylov solvers, each run through the same
// table: they reach their tolerance on a nonsymmetric system with every
// preconditioning side, with and without scaling, map the solution back
// to the original variables, report the true residual when they stop
// early, and pass callback failures on by their sign.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "quandris/quandris_spbcgs.h"
#include "quandris/quandris_spgmr.h"
#include "nvector/nvector_serial.h"
#include "quandris/quandris_sptfqmr.h"
#include "support/hx_krylov.h"
#include "support/hx_test_util.h"

namespace {

using hxtest::KrylovOutcome;
using hxtest::KrylovProblem;
using hxtest::MakeVec;
using Values = std::vector<double>;
using hxtest::Vec;

// The defaults suit the tests that change nothing: no preconditioning, and a limit of 40
// iterations, twice the 20 unknowns of the usual problem, so the limit is not what ends a
// converging run.
struct SolveSetup {
  int pretype = PREC_NONE;
  bool scaled = false;
  int l_max = 40;
  double delta = 1e-10;
};

// Residual-side and solution-side scalings, or none.
struct Scalings {
  explicit Scalings(long n, bool on)
  {
    // Without scaling both handles stay empty, so get() hands the solver a null pointer for each
    // side.
    if (!on) return;
    Values res(n), sol(n);
    for (long i = 0; i < n; i++) {
      // The weights repeat with periods 3 and 4, residual side 1, 2, 3 and solution side 2, 1.333,
      // 1, 0.8, so the two vectors differ and swapping them changes the scaled system.
      res[i] = 1.0 + (i % 3);
      sol[i] = 2.0 / (1.0 + 0.5 * (i % 4));
    }
    s_res = MakeVec(res);
    s_sol = MakeVec(sol);
  }
  Vec s_res, s_sol;
};

using SolveFn = KrylovOutcome (*)(KrylovProblem &, const SolveSetup &, N_Vector x, N_Vector b,
                            const Scalings &);

// Adapts SPGMR to the common SolveFn signature. The solver writes the norm and both counters
// through pointers into o, which starts zeroed; the record lasts for this one call, so no state
// passes between solves. The residual-side scaling comes before the solution-side one here, the
// reverse of the order in solveTransformed.
KrylovOutcome solveSpgmr(KrylovProblem &pb, const SolveSetup &s, N_Vector x, N_Vector b, const Scalings &sc) {
  KrylovOutcome o{};
  SpgmrMem mem = SpgmrMalloc(s.l_max, b);
  o.flag = SpgmrSolve(mem, &pb, x, b, s.pretype, MODIFIED_GS, s.delta, 0, &pb, sc.s_res.get(),
                      sc.s_sol.get(), hxtest::KrylovAtimes, hxtest::KrylovPsolve, &o.res_norm,
                      &o.nli, &o.nps);
  SpgmrFree(mem);
  return o;
}

// SPBCG and SPTFQMR share one calling convention.
template <typename Mem>
using TransformedSolveFn = int (*)(Mem, void *, N_Vector, N_Vector, int, realtype, void *,
                                   N_Vector, N_Vector, ATimesFn, PSolveFn, realtype *, int *,
                                   int *);

// The three library functions are template arguments, not run-time ones, so each instantiation is
// a plain function whose address fits SolveFn and can stand in the solver table.
template <typename Mem, Mem (*Malloc)(int, N_Vector), TransformedSolveFn<Mem> Solve,
          void (*Free)(Mem)>
KrylovOutcome solveTransformed(KrylovProblem &pb, const SolveSetup &s, N_Vector x, N_Vector b,
                         const Scalings &sc) {
  KrylovOutcome o{};
  Mem mem = Malloc(s.l_max, b);
  // The solution-side scaling is passed first here. Exchanging the two would still compile, since
  // both are N_Vector, but would scale the wrong side.
  o.flag = Solve(mem, &pb, x, b, s.pretype, s.delta, &pb, sc.s_sol.get(), sc.s_res.get(),
                 hxtest::KrylovAtimes, hxtest::KrylovPsolve, &o.res_norm, &o.nli, &o.nps);
  Free(mem);
  return o;
}

// These constants name the instantiations, so that the table and the comparison in nullSolve refer
// to the same address.
const SolveFn solveSpbcg = solveTransformed<SpbcgMem, SpbcgMalloc, SpbcgSolve, SpbcgFree>;
const SolveFn solveSptfqmr =
    solveTransformed<SptfqmrMem, SptfqmrMalloc, SptfqmrSolve, SptfqmrFree>;

// Whether Malloc gives a record for these arguments (freed again).
template <typename Mem, Mem (*Malloc)(int, N_Vector), void (*Free)(Mem)>
bool allocates(int l_max, N_Vector tmpl) {
  Mem mem = Malloc(l_max, tmpl);
  // Free also receives the null result of a refused allocation, so the refusal tests cover Free on
  // a null record too.
  Free(mem);
  return mem != nullptr;
}

// One row of the solver table. Rows are filled by position, so a member added or moved here must
// be added or moved in all three rows of kSolvers; the codes are plain ints and a swap would
// compile.
struct Solver {
  const char *name;
  SolveFn solve;
  bool (*allocates)(int l_max, N_Vector tmpl);
  // This count must be exact: FailedCloneLeavesNothingBehind expects failure with one clone fewer
  // and success with this many. For 6 it tries 0 to 5 clones, then 6.
  int vectors_for_3;  // vectors a record for l_max = 3 holds
  int no_memory;
  int converged, reduced, not_converged;
  int atimes_recoverable, atimes_unrecoverable, psolve_recoverable, psolve_unrecoverable;
};

const Solver kSolvers[] = {
    {"spgmr", solveSpgmr, allocates<SpgmrMem, SpgmrMalloc, SpgmrFree>, 6, SPGMR_NO_MEMORY, SPGMR_CONVERGED,
     SPGMR_RESIDUAL_REDUCED, SPGMR_NOT_CONVERGED, SPGMR_ATIMES_RECOVERABLE,
     SPGMR_ATIMES_UNRECOVERABLE, SPGMR_PSOLVE_RECOVERABLE, SPGMR_PSOLVE_UNRECOVERABLE},
    {"spbcg", solveSpbcg, allocates<SpbcgMem, SpbcgMalloc, SpbcgFree>, 7, SPBCG_NO_MEMORY, SPBCG_CONVERGED,
     SPBCG_RESIDUAL_REDUCED, SPBCG_NOT_CONVERGED, SPBCG_ATIMES_RECOVERABLE,
     SPBCG_ATIMES_UNRECOVERABLE, SPBCG_PSOLVE_RECOVERABLE, SPBCG_PSOLVE_UNRECOVERABLE},
    {"sptfqmr", solveSptfqmr, allocates<SptfqmrMem, SptfqmrMalloc, SptfqmrFree>, 11, SPTFQMR_NO_MEMORY, SPTFQMR_CONVERGED,
     SPTFQMR_RESIDUAL_REDUCED, SPTFQMR_NOT_CONVERGED, SPTFQMR_ATIMES_RECOVERABLE,
     SPTFQMR_ATIMES_UNRECOVERABLE, SPTFQMR_PSOLVE_RECOVERABLE, SPTFQMR_PSOLVE_UNRECOVERABLE},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Solver &solver, std::ostream *os) { *os << solver.name; }

std::string solverName(const ::testing::TestParamInfo<Solver> &info) { return info.param.name; }

const long kN = 20;

// The exact solution and its right-hand side.
Values exactSolution(long n) {
  Values x(n);
  for (long i = 0; i < n; i++) x[i] = std::cos(0.3 * i) + 0.1 * i;
  return x;
}

// Calls the solver's own Solve function with a null record, which the SolveFn wrappers can't do
// because they allocate one. The row is recognised by its function pointer, and the last return
// takes whatever did not match, so a further solver needs a branch of its own.
int nullSolve(const Solver &solver) {
  Vec x = MakeVec({0.0}), b = MakeVec({1.0});
  double res = 0.0;
  int nli = -1, nps = -1;
  if (solver.solve == solveSpgmr)
    return SpgmrSolve(nullptr, nullptr, x.get(), b.get(), PREC_NONE, MODIFIED_GS, 0.1, 0, nullptr,
                      nullptr, nullptr, hxtest::KrylovAtimes, hxtest::KrylovPsolve, &res, &nli, &nps);
  if (solver.solve == solveSpbcg)
    return SpbcgSolve(nullptr, nullptr, x.get(), b.get(), PREC_NONE, 0.1, nullptr, nullptr, nullptr,
                      hxtest::KrylovAtimes, hxtest::KrylovPsolve, &res, &nli, &nps);
  return SptfqmrSolve(nullptr, nullptr, x.get(), b.get(), PREC_NONE, 0.1, nullptr, nullptr, nullptr,
                      hxtest::KrylovAtimes, hxtest::KrylovPsolve, &res, &nli, &nps);
}

// ------------------------------------------- convergence, all variants

const char *const kPretypeNames[] = {"none", "left", "right", "both"};

class KrylovVariants
    : public ::testing::TestWithParam<std::tuple<Solver, int, bool>> {
 protected:
  void SetUp() override
  {
    setup.pretype = std::get<1>(GetParam());
    setup.scaled = std::get<2>(GetParam());
    // The right-hand side is built as A times the known solution, so the result can be checked
    // against that solution as well as by its residual.
    b = MakeVec(hxtest::Multiply(pb, exactSolution(kN)));
    x = MakeVec(Values(kN, 0.0));
  }
  const Solver &solver() const { return std::get<0>(GetParam()); }
  KrylovOutcome Solve() { return solver().solve(pb, setup, x.get(), b.get(), scalings); }
  double Residual()
  {
    // Recomputes the norm from x and b, independently of what the solver reported. The
    // solution-side scaling is not passed: x is already in the original variables, and a change of
    // variables does not alter the residual.
    return hxtest::TransformedResidual(pb, setup.pretype, scalings.s_res.get(), x.get(), b.get());
  }

  KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
  SolveSetup setup;
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used in a
  // member initializer.
  Scalings scalings{kN, std::get<2>(GetParam())};
  Vec b, x;
};

TEST_P(KrylovVariants, ReachesTheToleranceAndTheSolution) {
  const KrylovOutcome o = Solve();
  ASSERT_EQ(o.flag, solver().converged);
  EXPECT_LE(o.res_norm, setup.delta);
  // The recomputed norm can differ from the reported one by rounding, hence one percent of slack:
  // 1.01e-10 for a tolerance of 1e-10.
  EXPECT_LE(Residual(), 1.01 * setup.delta);
  const Values exact = exactSolution(kN);
  // The error is the inverse of A applied to the residual and can be larger than it, so the bound
  // here is 100 times the residual tolerance.
  for (long i = 0; i < kN; i++) EXPECT_NEAR(hxtest::At(x.get(), i), exact[i], 1e-8) << "x " << i;

  // Preconditioner solves happen exactly on the chosen sides.
  const bool left = setup.pretype == PREC_LEFT || setup.pretype == PREC_BOTH;
  const bool right = setup.pretype == PREC_RIGHT || setup.pretype == PREC_BOTH;
  int lefts = 0, rights = 0;
  // The conditional yields the counter itself, so the increment applies to the chosen one. An
  // entry other than PREC_LEFT counts as a right solve.
  for (int lr : pb.psolve_sides) (lr == PREC_LEFT ? lefts : rights)++;
  EXPECT_EQ(lefts > 0, left);
  EXPECT_EQ(rights > 0, right);
  // Residual() has already run by now, so this equality also needs that helper to add nothing to
  // psolve_sides.
  EXPECT_EQ(lefts + rights, o.nps);
  EXPECT_GT(o.nli, 0);
}

// Stopped after one iteration, the solver returns the iterate mapped back
// to the original variables, and its residual is the one reported.
TEST_P(KrylovVariants, StoppedEarlyReportsTheResidualOfItsIterate) {
  // One iteration lowers the residual without reaching 1e-10, which is what separates the reduced
  // code from both converged and not_converged.
  setup.l_max = 1;
  const KrylovOutcome o = Solve();
  ASSERT_EQ(o.flag, solver().reduced);
  EXPECT_EQ(o.nli, 1);
  EXPECT_GT(o.res_norm, setup.delta);
  // The bound is relative because the residual is still far from zero after one step.
  EXPECT_NEAR(Residual(), o.res_norm, 1e-10 * o.res_norm);
}

// Three solvers, four sides and two scaling settings give 24 combinations, and both tests above
// run on each of them.
INSTANTIATE_TEST_SUITE_P(
    All, KrylovVariants,
    ::testing::Combine(::testing::ValuesIn(kSolvers),
                       ::testing::Values(PREC_NONE, PREC_LEFT, PREC_RIGHT, PREC_BOTH),
                       ::testing::Bool()),
    [](const auto &info) {
      // The side's name is looked up by the value of the constant, so the name array must follow
      // the numbering of the PREC constants. A full name reads like spbcg_left_scaled.
      return std::string(std::get<0>(info.param).name) + "_" +
             kPretypeNames[std::get<1>(info.param)] + (std::get<2>(info.param) ? "_scaled" : "");
    });

// ------------------------------------------- edge cases, per solver

class KrylovSolver : public ::testing::TestWithParam<Solver> {
 protected:
  // GoogleTest builds a new fixture for each test, so the problem's call counters start fresh and
  // can be compared with exact numbers.
  KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
  SolveSetup setup;
  Scalings none{kN, false};
};

// A solver that took the guess for zero would add its correction to the wrong starting point and
// miss the solution.
TEST_P(KrylovSolver, NonzeroInitialGuessIsCorrected) {
  Vec b = MakeVec(hxtest::Multiply(pb, exactSolution(kN)));
  Vec x = MakeVec(Values(kN, 1.0));
  ASSERT_EQ(GetParam().solve(pb, setup, x.get(), b.get(), none).flag, GetParam().converged);
  const Values exact = exactSolution(kN);
  for (long i = 0; i < kN; i++) EXPECT_NEAR(hxtest::At(x.get(), i), exact[i], 1e-8) << "x " << i;
}

TEST_P(KrylovSolver, ZeroRightHandSideAndGuessConvergeAtOnce) {
  Vec b = MakeVec(Values(kN, 0.0)), x = MakeVec(Values(kN, 0.0));
  const KrylovOutcome o = GetParam().solve(pb, setup, x.get(), b.get(), none);
  EXPECT_EQ(o.flag, GetParam().converged);
  EXPECT_EQ(o.nli, 0);
  EXPECT_EQ(o.res_norm, 0.0);
  // With a zero guess the starting residual is b itself, so no product with A is needed to form
  // it.
  EXPECT_EQ(pb.atimes_calls, 0);
  // hxtest::Values is a function that reads a vector, while the unqualified Values is the local
  // alias for std::vector<double>.
  EXPECT_EQ(hxtest::Values(x.get()), Values(kN, 0.0));
}

TEST_P(KrylovSolver, LargeToleranceLeavesTheGuessUnchanged) {
  Vec b = MakeVec(Values(kN, 1.0)), x = MakeVec(Values(kN, 0.5));
  setup.delta = 1e3;
  const KrylovOutcome o = GetParam().solve(pb, setup, x.get(), b.get(), none);
  EXPECT_EQ(o.flag, GetParam().converged);
  EXPECT_EQ(o.nli, 0);
  // The guess is not zero, so one product is needed for the starting residual. That residual is
  // already below 1000 and the solver stops there.
  EXPECT_EQ(pb.atimes_calls, 1);
  EXPECT_EQ(hxtest::Values(x.get()), Values(kN, 0.5));
}

// A = I and a right-hand side of exact norm: the first Krylov step spans
// the solution exactly (a breakdown of the recurrences with an exactly
// zero remainder), which must give it without dividing by zero.
TEST_P(KrylovSolver, IdentityIsSolvedExactlyInOneIteration) {
  Values eye(16, 0.0);
  for (int i = 0; i < 4; i++) eye[i * 4 + i] = 1.0;
  KrylovProblem id = hxtest::FromMatrix(4, eye);
  Vec b = MakeVec({2.0, 0.0, 0.0, 0.0}), x = MakeVec(Values(4, 0.0));
  // With a tolerance of zero only an exactly zero residual passes. The norm of b is exactly 2, so
  // scaling it to a unit vector brings in no rounding.
  setup.delta = 0.0;
  const KrylovOutcome o = GetParam().solve(id, setup, x.get(), b.get(), none);
  EXPECT_EQ(o.flag, GetParam().converged);
  EXPECT_EQ(o.nli, 1);
  EXPECT_EQ(o.res_norm, 0.0);
  EXPECT_EQ(hxtest::Values(x.get()), hxtest::Values(b.get()));
}

TEST_P(KrylovSolver, MallocRefusesBadArgumentsAndSolveAMissingRecord) {
  Vec t = MakeVec({1.0, 2.0});
  EXPECT_TRUE(GetParam().allocates(3, t.get()));
  EXPECT_FALSE(GetParam().allocates(0, t.get()));
  EXPECT_FALSE(GetParam().allocates(-2, t.get()));
  EXPECT_FALSE(GetParam().allocates(5, nullptr));
  // A missing record must give the solver's no-memory code rather than be dereferenced.
  EXPECT_EQ(nullSolve(GetParam()), GetParam().no_memory);
}

// The cyclic shift with b - A x0 = e1: the Krylov spaces of every order
// below n give no progress (GMRES stagnates; the Bi-CG type recurrences
// break down at once with a zero denominator). The solver must say so and
// leave x as it was, not run on with divisions by zero.
TEST_P(KrylovSolver, StagnationOrBreakdownIsNotConvergence) {
  const long n = 5;
  Values shift(n * n, 0.0);
  // Column i has its 1 in row i + 1, wrapping at the end: i = 2 sets row 3, and i = 4 sets row 0.
  for (long i = 0; i < n; i++) shift[((i + 1) % n) * n + i] = 1.0;
  KrylovProblem pb5 = hxtest::FromMatrix(n, shift);
  Vec x = MakeVec({0.0, 0.0, 1.0, 0.0, 0.0});
  Vec b = MakeVec({1.0, 0.0, 0.0, 1.0, 0.0});  // e1 + A x
  // Three steps stay below the order 5 at which the shift returns to e1. The products span e2, e3
  // and e4, orthogonal to the residual e1, so its norm stays exactly 1.
  setup.l_max = 3;
  const KrylovOutcome o = GetParam().solve(pb5, setup, x.get(), b.get(), none);
  EXPECT_EQ(o.flag, GetParam().not_converged);
  EXPECT_EQ(o.res_norm, 1.0);
  EXPECT_LE(o.nli, setup.l_max);
  EXPECT_EQ(hxtest::Values(x.get()), (Values{0.0, 0.0, 1.0, 0.0, 0.0}));
}

// The last preconditioner solve maps the converged iterate back; its
// failure is still a failure, not a convergence.
TEST_P(KrylovSolver, FailureInTheFinalRightSolveIsReported) {
  Vec b = MakeVec(Values(kN, 1.0)), x = MakeVec(Values(kN, 0.0));
  setup.pretype = PREC_RIGHT;
  ASSERT_EQ(GetParam().solve(pb, setup, x.get(), b.get(), none).flag, GetParam().converged);
  // The run that succeeds supplies the number of its last preconditioner call, which the second
  // run then makes fail.
  const int calls = pb.psolve_calls;

  KrylovProblem again = hxtest::ConvectionDiffusion(kN);
  again.psolve_fail_at = calls;
  again.psolve_fail_value = 7;
  // The first run left the solution in x. Starting again from zero repeats the same sequence of
  // calls, so the failure falls on the final one.
  N_VConst(0.0, x.get());
  const KrylovOutcome o = GetParam().solve(again, setup, x.get(), b.get(), none);
  EXPECT_EQ(o.flag, GetParam().psolve_recoverable);
  EXPECT_EQ(o.nps, calls);
}

// Malloc on a vector implementation whose k-th clone fails, for every k:
// nothing made before the failure stays allocated.
TEST_P(KrylovSolver, FailedCloneLeavesNothingBehind) {
  N_Vector tmpl = N_VNew_Serial(3);
  hxtest::UseCloneBudget(tmpl);
  hxtest::CloneBudget &budget = hxtest::Budget();
  for (int allowed = 0; allowed < GetParam().vectors_for_3; allowed++) {
    // The budget is set anew for each pass, because the clones of the previous pass used it up.
    budget = hxtest::CloneBudget{allowed, 0};
    EXPECT_FALSE(GetParam().allocates(3, tmpl)) << allowed << " clones allowed";
    EXPECT_EQ(budget.live, 0) << allowed << " clones allowed";
  }
  budget = hxtest::CloneBudget{GetParam().vectors_for_3, 0};
  EXPECT_TRUE(GetParam().allocates(3, tmpl));
  EXPECT_EQ(budget.live, 0);
  N_VDestroy_Serial(tmpl);
}

INSTANTIATE_TEST_SUITE_P(All, KrylovSolver, ::testing::ValuesIn(kSolvers), solverName);

// ------------------------------------------- callback failures

enum class Callback { Atimes, Psolve };

// Rows with guess set make the solver form the starting residual with A, so that call 1 fails
// before the first iteration.
struct FailureCase {
  const char *name;
  Callback which;
  int call;       // 1-based call that fails
  int value;      // its result
  bool guess;     // nonzero initial guess: the first atimes is the residual
};

const FailureCase kFailures[] = {
    {"atimes_initial_recoverable", Callback::Atimes, 1, 1, true},
    {"atimes_initial_unrecoverable", Callback::Atimes, 1, -1, true},
    {"atimes_iterating_recoverable", Callback::Atimes, 3, 2, false},
    {"atimes_iterating_unrecoverable", Callback::Atimes, 3, -3, false},
    {"psolve_initial_recoverable", Callback::Psolve, 1, 1, false},
    {"psolve_iterating_recoverable", Callback::Psolve, 4, 1, false},
    {"psolve_iterating_unrecoverable", Callback::Psolve, 4, -1, false},
};

class KrylovFailure : public ::testing::TestWithParam<std::tuple<Solver, FailureCase>> {};

TEST_P(KrylovFailure, IsPassedOnBySign) {
  const Solver &solver = std::get<0>(GetParam());
  const FailureCase &fc = std::get<1>(GetParam());
  KrylovProblem pb = hxtest::ConvectionDiffusion(kN);
  (fc.which == Callback::Atimes ? pb.atimes_fail_at : pb.psolve_fail_at) = fc.call;
  (fc.which == Callback::Atimes ? pb.atimes_fail_value : pb.psolve_fail_value) = fc.value;
  Vec b = MakeVec(Values(kN, 1.0)), x = MakeVec(Values(kN, fc.guess ? 0.25 : 0.0));
  SolveSetup setup;
  // Preconditioning on both sides makes the solver call psolve as well as atimes, so one setup
  // serves both kinds of failure.
  setup.pretype = PREC_BOTH;
  const KrylovOutcome o = solver.solve(pb, setup, x.get(), b.get(), Scalings(kN, false));

  int expected;
  if (fc.which == Callback::Atimes)
    expected = fc.value > 0 ? solver.atimes_recoverable : solver.atimes_unrecoverable;
  else
    expected = fc.value > 0 ? solver.psolve_recoverable : solver.psolve_unrecoverable;
  EXPECT_EQ(o.flag, expected);
  // The failing call is included in the solver's count.
  EXPECT_EQ(o.nps, pb.psolve_calls);
  // The callback must not be called again after its failure: a failure on call 3 leaves the
  // counter at 3.
  EXPECT_EQ(fc.which == Callback::Atimes ? pb.atimes_calls : pb.psolve_calls, fc.call);
  // A failure on call 1 comes before an iteration is counted, while one on call 3 or 4 comes with
  // at least one counted.
  EXPECT_EQ(o.nli > 0, fc.call > 1);
}

INSTANTIATE_TEST_SUITE_P(All, KrylovFailure,
                         ::testing::Combine(::testing::ValuesIn(kSolvers),
                                            ::testing::ValuesIn(kFailures)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
