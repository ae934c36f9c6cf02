// The band preconditioner alone: its bands, workspace and counters, the
// number of rhs calls of a setup and the reuse of the saved Jacobian, the
// factored P against M = I - gamma J of a tridiagonal system, its release
// with the solver, and its error paths with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_bandpre_impl.h"
#include "halyxs/halyxs.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_spbcgs.h"
#include "halyxs/halyxs_spgmr.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;
using Reals = std::vector<double>;

struct Rhs {
  long calls = 0;
  int result = 0;  // of the calls from failFrom on
  long failFrom = 0;
};

// f = A y with A = tridiag(1, -2, 1) on n points.
int Tridiagonal(realtype, N_Vector y, N_Vector ydot, void *data) {
  Rhs &rhs = *static_cast<Rhs *>(data);
  rhs.calls++;
  const long n = NV_LENGTH_S(y);
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  for (long i = 0; i < n; i++)
    du[i] = -2.0 * u[i] + (i > 0 ? u[i - 1] : 0.0) + (i < n - 1 ? u[i + 1] : 0.0);
  return (rhs.failFrom > 0 && rhs.calls >= rhs.failFrom) ? rhs.result : 0;
}

class BandPre : public ::testing::Test {
 protected:
  void Make(long n)
  {
    n_ = n;
    mem.reset(HalyxCreate(HX_BDF, HX_NEWTON));
    log.Attach(mem.get());
    y = NewVec(n, 1.0);
    ASSERT_EQ(HalyxInit(mem.get(), Tridiagonal, 0.0, y.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-6, 1e-8), HX_SUCCESS);
    ASSERT_EQ(HalyxSetUserData(mem.get(), &rhs), HX_SUCCESS);
  }
  void SetUp() override { Make(10); }
  HalyxMem hx() { return static_cast<HalyxMem>(mem.get()); }
  HXBandPrecData data() { return static_cast<HXBandPrecData>(hxSpilsMemOf(hx())->s_P_data); }
  bool LastReportIs(int code, const std::string &function, const std::string &message)
  {
    if (log.reports().empty()) return false;
    const Report &r = log.reports().back();
    return r.code == code && r.module == HXBANDPRE_MODULE && r.function == function &&
           r.message == message;
  }
  // One setup at the current state with weights 1 and h = 0.1.
  int Setup(booleantype jok, realtype gamma, booleantype *jcur)
  {
    N_VConst(1.0, hx()->hx_ewt);
    hx()->hx_h = 0.1;
    Vec fy = NewVec(n_), t1 = NewVec(n_), t2 = NewVec(n_), t3 = NewVec(n_);
    Tridiagonal(0.0, y.get(), fy.get(), &rhs);
    return hxBandPrecSetup(0.0, y.get(), fy.get(), jok, jcur, gamma, data(), t1.get(), t2.get(),
                           t3.get());
  }

  long n_ = 0;
  Rhs rhs;
  Mem mem;
  ErrorLog log;
  Vec y;
};

TEST_F(BandPre, BandsAreClampedSilently) {
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  log.Clear();
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, -1, 13), HXSPILS_SUCCESS);
  EXPECT_TRUE(log.reports().empty());
  EXPECT_EQ(data()->mu, 0);
  EXPECT_EQ(data()->ml, 9);
  EXPECT_EQ(data()->nfeBP, 0);
  EXPECT_EQ(data()->halyx_mem, mem.get());
  // The Krylov solver now runs the module's routines with its record.
  HXSpilsMem s = hxSpilsMemOf(hx());
  EXPECT_EQ(s->s_pset, hxBandPrecSetup);
  EXPECT_EQ(s->s_psolve, hxBandPrecSolve);
  EXPECT_EQ(s->s_pfree, hxBandPrecFree);
}

TEST_F(BandPre, WorkSpace) {
  Make(100);
  ASSERT_EQ(HXSpbcg(mem.get(), PREC_RIGHT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 100, 2, 3), HXSPILS_SUCCESS);
  long lrw = 0, liw = 0;
  ASSERT_EQ(HXBandPrecGetWorkSpace(mem.get(), &lrw, &liw), HXSPILS_SUCCESS);
  EXPECT_EQ(lrw, 1500);
  EXPECT_EQ(liw, 100);
}

// A setup with jok = 0 makes one rhs call per group; with jok = 1 none.
// The factored P solves M z = r for the tridiagonal A exactly.
TEST_F(BandPre, SetupCountsItsCallsAndReusesTheSavedJacobian) {
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, 1, 1), HXSPILS_SUCCESS);
  booleantype jcur = 7;
  rhs.calls = 0;
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  EXPECT_EQ(jcur, 1);
  EXPECT_EQ(rhs.calls, 1 + 3);  // f(y) of the fixture and three groups
  EXPECT_EQ(data()->nfeBP, 3);

  rhs.calls = 0;
  const realtype gamma = 0.25;
  EXPECT_EQ(Setup(1, gamma, &jcur), 0);
  EXPECT_EQ(jcur, 0);
  EXPECT_EQ(rhs.calls, 1);
  EXPECT_EQ(data()->nfeBP, 3);

  // z = P^-1 r, then M z with the exact A must give r back.
  Vec r = MakeVec({1, -2, 3, 0.5, 0, 4, -1, 2, 1, -3}), z = NewVec(10);
  ASSERT_EQ(hxBandPrecSolve(0.0, y.get(), y.get(), r.get(), z.get(), gamma, 0.0, 1, data(),
                            nullptr),
            0);
  Vec az = NewVec(10);
  Tridiagonal(0.0, z.get(), az.get(), &rhs);
  for (long i = 0; i < 10; i++)
    EXPECT_NEAR(At(z.get(), i) - gamma * At(az.get(), i), At(r.get(), i), 1e-6) << i;
}

TEST_F(BandPre, DiagonalBandNeedsOneCall) {
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, 0, 0), HXSPILS_SUCCESS);
  booleantype jcur = 0;
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  EXPECT_EQ(data()->nfeBP, 1);
  // All columns move together by the same increment (y is constant), so
  // each diagonal entry takes in its row's neighbours: J = diag(-1, 0, ...,
  // 0, -1), and P = I - gamma J.
  Vec r = NewVec(10, 2.0), z = NewVec(10);
  hxBandPrecSolve(0.0, y.get(), y.get(), r.get(), z.get(), 0.5, 0.0, 1, data(), nullptr);
  for (long i = 0; i < 10; i++) {
    const double d = (i == 0 || i == 9) ? -1.0 : 0.0;
    EXPECT_NEAR(At(z.get(), i), 2.0 / (1.0 - 0.5 * d), 1e-6) << i;
  }
}

TEST_F(BandPre, RhsFailuresOfTheSetup) {
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, 1, 1), HXSPILS_SUCCESS);
  booleantype jcur = 0;
  rhs = Rhs{0, 1, 3};  // the second group's call fails recoverably
  log.Clear();
  EXPECT_EQ(Setup(0, 0.5, &jcur), 1);
  EXPECT_EQ(jcur, 1);
  EXPECT_TRUE(log.reports().empty());
  rhs = Rhs{0, -1, 2};
  EXPECT_EQ(Setup(0, 0.5, &jcur), -1);
  EXPECT_TRUE(LastReportIs(-1, "hxBandPrecSetup", MSGBP_RHSFUNC_FAILED));
}

// The record goes with the solver: replaced by another solver, by another
// band preconditioner, or freed with the integrator (the sanitizer build
// reports any leak).
TEST_F(BandPre, ReleasedWithTheSolver) {
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, 1, 1), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, 2, 2), HXSPILS_SUCCESS);
  EXPECT_EQ(data()->mu, 2);
  ASSERT_EQ(HXDense(mem.get(), 10), HXDLS_SUCCESS);
  ASSERT_EQ(HXSpbcg(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBandPrecInit(mem.get(), 10, 1, 1), HXSPILS_SUCCESS);
  mem.reset();
}

struct CallCase {
  const char *name;
  bool krylov;     // a Krylov solver attached
  bool nullMem;
  int (*call)(void *mem);
  int code;
  const char *function;
  const char *message;
};

long sink;
int initCall(void *m) { return HXBandPrecInit(m, 10, 1, 1); }
int workCall(void *m) { return HXBandPrecGetWorkSpace(m, &sink, &sink); }
int nfeCall(void *m) { return HXBandPrecGetNumRhsEvals(m, &sink); }

const CallCase kCallCases[] = {
    {"init_null", false, true, initCall, HXSPILS_MEM_NULL, "HXBandPrecInit", MSGBP_HXMEM_NULL},
    {"init_dense", false, false, initCall, HXSPILS_LMEM_NULL, "HXBandPrecInit", MSGBP_LMEM_NULL},
    {"nfe_dense", false, false, nfeCall, HXSPILS_LMEM_NULL, "HXBandPrecGetNumRhsEvals",
     MSGBP_LMEM_NULL},
    {"nfe_before_init", true, false, nfeCall, HXSPILS_PMEM_NULL, "HXBandPrecGetNumRhsEvals",
     MSGBP_PMEM_NULL},
    {"workspace_before_init", true, false, workCall, HXSPILS_PMEM_NULL,
     "HXBandPrecGetWorkSpace", MSGBP_PMEM_NULL},
    {"workspace_null", true, true, workCall, HXSPILS_MEM_NULL, "HXBandPrecGetWorkSpace",
     MSGBP_HXMEM_NULL},
};

class BandPreCall : public BandPre, public ::testing::WithParamInterface<CallCase> {};

// Before HXBandPrecInit the Krylov record's data are the user's, never
// read as a band preconditioner.
TEST_P(BandPreCall, IsRefusedWithItsMessage) {
  const CallCase &c = GetParam();
  if (c.krylov) {
    ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  } else {
    ASSERT_EQ(HXDense(mem.get(), 10), HXDLS_SUCCESS);
  }
  log.Clear();
  EXPECT_EQ(c.call(c.nullMem ? nullptr : mem.get()), c.code);
  if (!c.nullMem) {
    EXPECT_TRUE(LastReportIs(c.code, c.function, c.message));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandPreCall, ::testing::ValuesIn(kCallCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BandPre, TemplateWithoutArrayPointerIsRefused) {
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  N_Vector_Ops ops = hx()->hx_tempv->ops;
  auto get = ops->nvgetarraypointer;
  ops->nvgetarraypointer = nullptr;
  EXPECT_EQ(HXBandPrecInit(mem.get(), 10, 1, 1), HXSPILS_ILL_INPUT);
  ops->nvgetarraypointer = get;
  EXPECT_TRUE(LastReportIs(HXSPILS_ILL_INPUT, "HXBandPrecInit", MSGBP_BAD_NVECTOR));
  EXPECT_EQ(hxSpilsMemOf(hx())->s_pfree, nullptr);
}

}  // namespace
