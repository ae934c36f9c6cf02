/*
 * History families and the linear-solver attachment, driven alone: the
 * allocation of a family with several histories (all or nothing), the
 * operations of the step on one history against the exact Taylor shift,
 * dense output of a history that is not the state, and the attach/detach
 * pair with its release and kind rules.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../src/halyxs/halyxs_impl.h"
#include "support/hx_test_problems.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;

/* Clones that fail from a chosen call on, and a count of live clones. */
struct CloneCounter {
  int clones_left = 1 << 20;
  int live = 0;
};
CloneCounter g_counter;

N_Vector CountingClone(N_Vector w) {
  if (g_counter.clones_left-- <= 0) return nullptr;
  g_counter.live++;
  return N_VClone_Serial(w);
}

void CountingDestroy(N_Vector v) {
  g_counter.live--;
  N_VDestroy_Serial(v);
}

/* A template whose clones are counted. */
Vec CountingTemplate() {
  Vec t = NewVec(2);
  t->ops->nvclone = CountingClone;
  t->ops->nvdestroy = CountingDestroy;
  return t;
}

struct FamilyAllocCase {
  const char *name;
  int clones_allowed;  /* clones that succeed before the first failure */
  bool succeeds;
};

class FamilyAlloc : public ::testing::TestWithParam<FamilyAllocCase> {};

/* Three histories of columns 0..4 need 15 clones; a failure anywhere
 * leaves no column of any history behind. */
TEST_P(FamilyAlloc, IsAllOrNothing) {
  const FamilyAllocCase &c = GetParam();
  Vec tmpl = CountingTemplate();
  HXHistory hist[3] = {};
  HXFamily fam = {0, 3, hist, nullptr};
  g_counter = CloneCounter();
  g_counter.clones_left = c.clones_allowed;
  EXPECT_EQ(hxFamilyAlloc(&fam, tmpl.get(), 4), c.succeeds ? 1 : 0);
  EXPECT_EQ(g_counter.live, c.succeeds ? 15 : 0);
  if (c.succeeds) {
    for (const HXHistory &h : hist) EXPECT_EQ(h.qmax_alloc, 4);
    hxFamilyFree(&fam);
    EXPECT_EQ(g_counter.live, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FamilyAlloc,
                         ::testing::Values(FamilyAllocCase{"FirstClone", 0, false},
                                           FamilyAllocCase{"InsideTheFirstHistory", 3, false},
                                           FamilyAllocCase{"InsideTheLastHistory", 12, false},
                                           FamilyAllocCase{"LastClone", 14, false},
                                           FamilyAllocCase{"Enough", 15, true}),
                         [](const auto &info) { return std::string(info.param.name); });

/* One history of one component with integer columns, so that every
 * operation is exact. */
struct ScalarHistory {
  std::vector<Vec> columns;
  HXHistory hist = {};
  explicit ScalarHistory(const std::vector<realtype> &z) {
    for (size_t j = 0; j < z.size(); j++) {
      columns.push_back(MakeVec({z[j]}));
      hist.zn[j] = columns.back().get();
    }
    hist.qmax_alloc = static_cast<int>(z.size()) - 1;
  }
  realtype at(int j) const { return At(hist.zn[j], 0); }
};

long Binomial(int n, int k) {
  long b = 1;
  for (int i = 1; i <= k; i++) b = b * (n - k + i) / i;
  return b;
}

/* Prediction is the Taylor shift by one step, zn[j] <- sum_i C(i, j) zn[i];
 * restoration undoes it exactly. */
TEST(HistoryOperations, PredictIsTheTaylorShiftAndRestoreUndoesIt) {
  const std::vector<realtype> z = {3, -1, 4, 1, -5};
  const int q = 4;
  ScalarHistory s(z);
  hxHistoryPredict(&s.hist, q);
  for (int j = 0; j <= q; j++) {
    realtype expected = 0;
    for (int i = j; i <= q; i++) expected += Binomial(i, j) * z[i];
    EXPECT_EQ(s.at(j), expected) << "column " << j;
  }
  hxHistoryRestore(&s.hist, q);
  for (int j = 0; j <= q; j++) EXPECT_EQ(s.at(j), z[j]) << "column " << j;
}

TEST(HistoryOperations, RescaleCorrectAndOrderColumns) {
  const std::vector<realtype> z = {1, 2, 3, 4, 5};
  ScalarHistory s(z);
  Vec acor = MakeVec({2.0});
  s.hist.acor = acor.get();

  hxHistoryRescale(&s.hist, 3, 2.0);  /* zn[j] *= 2^j up to the order */
  EXPECT_EQ(s.at(0), 1);
  EXPECT_EQ(s.at(1), 4);
  EXPECT_EQ(s.at(2), 12);
  EXPECT_EQ(s.at(3), 32);
  EXPECT_EQ(s.at(4), 5);

  const realtype l[] = {1, 0.5, 0.25, 0.125};
  hxHistoryCorrect(&s.hist, 3, l);    /* zn[j] += l[j] acor */
  EXPECT_EQ(s.at(0), 3);
  EXPECT_EQ(s.at(1), 5);
  EXPECT_EQ(s.at(2), 12.5);
  EXPECT_EQ(s.at(3), 32.25);

  hxHistoryKeepCorrection(&s.hist, 4);
  EXPECT_EQ(s.at(4), 2);
  hxHistoryLowerOrder(&s.hist, 3, l); /* zn[2] -= l[2] zn[3] only */
  EXPECT_EQ(s.at(1), 5);
  EXPECT_EQ(s.at(2), 12.5 - 0.25 * 32.25);
  hxHistoryRaiseOrderBDF(&s.hist, 2, 3.0, 4, l); /* zn[3] = 3 zn[4]; zn[2] += l[2] zn[3] */
  EXPECT_EQ(s.at(3), 6);
  EXPECT_EQ(s.at(2), 12.5 - 0.25 * 32.25 + 0.25 * 6);
}

/* Dense output reads the history it is given, not the state's. */
TEST(HistoryDenseOutput, EvaluatesTheGivenHistory) {
  Mem mem(HalyxCreate(HX_BDF, HX_FUNCTIONAL));
  Problem p = Decay();
  Vec y = MakeVec(p.y0);
  ASSERT_EQ(HalyxInit(mem.get(), p.f, 0.0, y.get()), HX_SUCCESS);
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  m->hx_q = 2;
  m->hx_h = 0.5;
  m->hx_tn = 1.0;
  /* zn for p(t) = 1 + 2 (t - 1) + 3 (t - 1)^2 with h = 0.5. */
  ScalarHistory s({1.0, 2.0 * 0.5, 3.0 * 0.25});
  Vec out = NewVec(1);
  const realtype t = 0.75;
  hxGetDky(m, &s.hist, t, 0, out.get());
  EXPECT_DOUBLE_EQ(At(out.get(), 0), 1 + 2 * (t - 1) + 3 * (t - 1) * (t - 1));
  hxGetDky(m, &s.hist, t, 1, out.get());
  EXPECT_DOUBLE_EQ(At(out.get(), 0), 2 + 6 * (t - 1));
  hxGetDky(m, &s.hist, t, 2, out.get());
  EXPECT_DOUBLE_EQ(At(out.get(), 0), 6);
}

/* The state family exists from HalyxInit on and the step's loop visits
 * it; a family marked inactive is skipped. */
TEST(Families, TheLoopVisitsTheActiveFamiliesOnly) {
  Mem mem(HalyxCreate(HX_BDF, HX_FUNCTIONAL));
  Problem p = Decay();
  Vec y = MakeVec(p.y0);
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  int visits = 0;
  hxForEachHistory(m, [&](HXHistory *) { visits++; });
  EXPECT_EQ(visits, 0);
  ASSERT_EQ(HalyxInit(mem.get(), p.f, 0.0, y.get()), HX_SUCCESS);
  hxForEachHistory(m, [&](HXHistory *h) {
    visits++;
    EXPECT_EQ(h, &m->hx_stateHist);
    EXPECT_EQ(h->acor, m->hx_acor);
    EXPECT_EQ(h->ewt, m->hx_ewt);
  });
  EXPECT_EQ(visits, 1);
  m->hx_fam[HX_FAMILY_STATE].active = 0;
  hxForEachHistory(m, [&](HXHistory *) { visits++; });
  EXPECT_EQ(visits, 1);
  m->hx_fam[HX_FAMILY_STATE].active = 1;
}

/* The maximum order may only be raised up to what every active history
 * holds. */
TEST(Families, MaxOrderIsBoundByTheShortestActiveHistory) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Problem p = Decay();
  Vec y = MakeVec(p.y0);
  ASSERT_EQ(HalyxInit(mem.get(), p.f, 0.0, y.get()), HX_SUCCESS);
  HalyxSetErrFile(mem.get(), nullptr);
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  EXPECT_EQ(hxQmaxAllocated(m), 12);
  m->hx_stateHist.qmax_alloc = 5;  /* as if allocated at order 5 */
  EXPECT_EQ(hxQmaxAllocated(m), 5);
  EXPECT_EQ(HalyxSetMaxOrd(mem.get(), 6), HX_ILL_INPUT);
  EXPECT_EQ(HalyxSetMaxOrd(mem.get(), 5), HX_SUCCESS);
  m->hx_fam[HX_FAMILY_STATE].active = 0;
  EXPECT_EQ(hxQmaxAllocated(m), 12);
  m->hx_fam[HX_FAMILY_STATE].active = 1;
  m->hx_stateHist.qmax_alloc = 12;
}

/* ---- attach and detach ---- */

struct FakeSolver {
  int frees = 0;
};

void FakeFree(HalyxMem m) {
  static_cast<FakeSolver *>(m->hx_lmem)->frees++;
  m->hx_lmem = nullptr;
}
int FakeSetup(HalyxMem, int, N_Vector, N_Vector, int *, N_Vector, N_Vector, N_Vector) {
  return 0;
}
int FakeSolve(HalyxMem, N_Vector, N_Vector, N_Vector, N_Vector) { return 0; }

TEST(LinearSolverAttach, FillsTheSlotsAndReleasesThePreviousSolverOnce) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  HalyxMem m = static_cast<HalyxMem>(mem.get());
  FakeSolver first, second;
  const HXLinSolSlots withSetup = {HX_LS_SPGMR, nullptr, FakeSetup, FakeSolve, FakeFree};
  const HXLinSolSlots withoutSetup = {HX_LS_DIAG, nullptr, nullptr, FakeSolve, FakeFree};

  ASSERT_EQ(hxAttachLinearSolver(m, &withSetup, &first), HX_SUCCESS);
  EXPECT_EQ(m->hx_lskind, HX_LS_SPGMR);
  EXPECT_EQ(m->hx_lsetup, FakeSetup);
  EXPECT_EQ(m->hx_lsolve, FakeSolve);
  EXPECT_EQ(m->hx_lmem, &first);
  EXPECT_EQ(m->hx_setupNonNull, 1);

  ASSERT_EQ(hxAttachLinearSolver(m, &withoutSetup, &second), HX_SUCCESS);
  EXPECT_EQ(first.frees, 1);
  EXPECT_EQ(m->hx_lskind, HX_LS_DIAG);
  EXPECT_EQ(m->hx_lmem, &second);
  EXPECT_EQ(m->hx_setupNonNull, 0);

  /* Null slots are refused and change nothing. */
  EXPECT_EQ(hxAttachLinearSolver(m, nullptr, &first), HX_ILL_INPUT);
  EXPECT_EQ(m->hx_lmem, &second);
  EXPECT_EQ(hxAttachLinearSolver(nullptr, &withSetup, &first), HX_MEM_NULL);

  hxDetachLinearSolver(m);
  EXPECT_EQ(second.frees, 1);
  EXPECT_EQ(m->hx_lskind, HX_LS_NONE);
  EXPECT_EQ(m->hx_lsolve, nullptr);
  EXPECT_EQ(m->hx_lfree, nullptr);
  EXPECT_EQ(m->hx_lmem, nullptr);
  hxDetachLinearSolver(m);  /* nothing attached: nothing released */
  EXPECT_EQ(second.frees, 1);
  EXPECT_EQ(first.frees, 1);
}

TEST(LinearSolverAttach, HalyxFreeReleasesTheAttachedSolver) {
  FakeSolver solver;
  void *mem = HalyxCreate(HX_BDF, HX_NEWTON);
  const HXLinSolSlots slots = {HX_LS_CUSTOM, nullptr, FakeSetup, FakeSolve, FakeFree};
  ASSERT_EQ(hxAttachLinearSolver(static_cast<HalyxMem>(mem), &slots, &solver), HX_SUCCESS);
  HalyxFree(&mem);
  EXPECT_EQ(solver.frees, 1);
}

}  // namespace
