// The band-block-diagonal preconditioner alone, on one block of a
// tridiagonal system with g = f: its clamped bands and increment, workspace,
// the calls of g and of the communication function per setup, the kept
// band against the grouping band, re-initialization, failures of g and of
// the communication function, and the refused calls with their messages.
// Its integrations against the band direct solver are in
// test_halyxs_krylov_solvers.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_bbdpre_impl.h"
#include "halyxs/halyxs.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_spgmr.h"
#include "quandris/quandris_band.h"
#include "support/hx_prec_module.h"
#include "support/hx_test_util.h"

namespace {

using namespace hxtest;

struct Local {
  long gCalls = 0, commCalls = 0;
  int gResult = 0;  // of the g calls from gFailFrom on
  long gFailFrom = 0;
  int commResult = 0;
};

// g = A y with A = tridiag(1, -2, 1) on the block.
int Tridiagonal(long int n, realtype, N_Vector y, N_Vector g, void *data) {
  Local &local = *static_cast<Local *>(data);
  local.gCalls++;
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(g);
  for (long i = 0; i < n; i++)
    du[i] = -2.0 * u[i] + (i > 0 ? u[i - 1] : 0.0) + (i < n - 1 ? u[i + 1] : 0.0);
  return (local.gFailFrom > 0 && local.gCalls >= local.gFailFrom) ? local.gResult : 0;
}

int Rhs(realtype t, N_Vector y, N_Vector ydot, void *data) {
  Local copy = *static_cast<Local *>(data);  // the counters are g's alone
  return Tridiagonal(NV_LENGTH_S(y), t, y, ydot, &copy);
}

int Communicate(long int, realtype, N_Vector, void *data) {
  Local &local = *static_cast<Local *>(data);
  local.commCalls++;
  return local.commResult;
}

const long kN = 10;

class BBDPre : public ::testing::Test {
 protected:
  void Make(long n)
  {
    mem.reset(HalyxCreate(HX_BDF, HX_NEWTON));
    log.Attach(mem.get());
    y = NewVec(n, 1.0);
    for (long i = 0; i < n; i++) At(y.get(), i) = 1.0 + 0.1 * i;
    ASSERT_EQ(HalyxInit(mem.get(), Rhs, 0.0, y.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-6, 1e-8), HX_SUCCESS);
    ASSERT_EQ(HalyxSetUserData(mem.get(), &local), HX_SUCCESS);
  }
  void SetUp() override { Make(kN); }
  HalyxMem hx() { return static_cast<HalyxMem>(mem.get()); }
  HXBBDPrecData data() { return static_cast<HXBBDPrecData>(hxSpilsMemOf(hx())->s_P_data); }
  void Init(long dq, long keep, HXCommFn cfn = Communicate)
  {
    ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
    ASSERT_EQ(HXBBDPrecInit(mem.get(), kN, dq, dq, keep, keep, 0.0, Tridiagonal, cfn),
              HXSPILS_SUCCESS);
  }
  bool LastReportIs(int code, const std::string &function, const std::string &message)
  {
    if (log.reports().empty()) return false;
    const Report &r = log.reports().back();
    return r.code == code && r.module == HXBBDPRE_MODULE && r.function == function &&
           r.message == message;
  }
  // One setup at y with weights 1 and h = 0.1.
  int Setup(booleantype jok, realtype gamma, booleantype *jcur)
  {
    N_VConst(1.0, hx()->hx_ewt);
    hx()->hx_h = 0.1;
    Vec t1 = NewVec(kN), t2 = NewVec(kN), t3 = NewVec(kN);
    return hxBBDPrecSetup(0.0, y.get(), y.get(), jok, jcur, gamma, data(), t1.get(), t2.get(),
                          t3.get());
  }
  // z = P^-1 r after a setup.
  Vec Solve(const Vec &r)
  {
    Vec z = NewVec(kN);
    EXPECT_EQ(hxBBDPrecSolve(0.0, y.get(), y.get(), r.get(), z.get(), 0.0, 0.0, 2, data(),
                             nullptr),
              0);
    return z;
  }

  Local local;
  Mem mem;
  ErrorLog log;
  Vec y;
};

struct ClampCase {
  const char *name;
  long mudq, mldq, mukeep, mlkeep;
  realtype dqrely;
  long wantMudq, wantMldq, wantMukeep, wantMlkeep;
  realtype wantDqrely;  // 0: sqrt(uround)
};

const ClampCase kClampCases[] = {
    {"in_range", 2, 3, 1, 0, 1e-4, 2, 3, 1, 0, 1e-4},
    {"negative_and_too_wide", -1, kN + 3, kN, -5, 0.0, 0, kN - 1, kN - 1, 0, 0.0},
    {"negative_increment", 1, 1, 1, 1, -2.0, 1, 1, 1, 1, 0.0},
};

class BBDPreClamp : public BBDPre, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(BBDPreClamp, StoresClampedBandsSilently) {
  const ClampCase &c = GetParam();
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  log.Clear();
  ASSERT_EQ(HXBBDPrecInit(mem.get(), kN, c.mudq, c.mldq, c.mukeep, c.mlkeep, c.dqrely,
                          Tridiagonal, nullptr),
            HXSPILS_SUCCESS);
  EXPECT_TRUE(log.reports().empty());
  EXPECT_EQ(data()->mudq, c.wantMudq);
  EXPECT_EQ(data()->mldq, c.wantMldq);
  EXPECT_EQ(data()->mukeep, c.wantMukeep);
  EXPECT_EQ(data()->mlkeep, c.wantMlkeep);
  EXPECT_EQ(data()->dqrely, c.wantDqrely > 0 ? c.wantDqrely : std::sqrt(hx()->hx_uround));
  EXPECT_EQ(data()->n_local, kN);
  EXPECT_EQ(data()->nge, 0);
  HXSpilsMem s = hxSpilsMemOf(hx());
  EXPECT_EQ(s->s_pset, hxBBDPrecSetup);
  EXPECT_EQ(s->s_psolve, hxBBDPrecSolve);
  EXPECT_EQ(s->s_pfree, hxBBDPrecFree);
}

INSTANTIATE_TEST_SUITE_P(Cases, BBDPreClamp, ::testing::ValuesIn(kClampCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BBDPre, WorkSpace) {
  Make(50);
  ASSERT_EQ(HXSpgmr(mem.get(), PREC_LEFT, 0), HXSPILS_SUCCESS);
  ASSERT_EQ(HXBBDPrecInit(mem.get(), 50, 3, 3, 1, 2, 0.0, Tridiagonal, nullptr),
            HXSPILS_SUCCESS);
  long lrw = 0, liw = 0;
  ASSERT_EQ(HXBBDPrecGetWorkSpace(mem.get(), &lrw, &liw), HXSPILS_SUCCESS);
  EXPECT_EQ(lrw, 500);
  EXPECT_EQ(liw, 50);
}

// A setup with jok = 0 communicates once and calls g at y and once per
// group; with jok = 1 it calls neither. With the full band kept, P solves
// M z = r exactly.
TEST_F(BBDPre, SetupCountsItsCallsAndReusesTheSavedJacobian) {
  ASSERT_NO_FATAL_FAILURE(Init(1, 1));
  booleantype jcur = 7;
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  EXPECT_EQ(jcur, 1);
  EXPECT_EQ(local.gCalls, 1 + 3);
  EXPECT_EQ(local.commCalls, 1);
  long nge = -1;
  ASSERT_EQ(HXBBDPrecGetNumGfnEvals(mem.get(), &nge), HXSPILS_SUCCESS);
  EXPECT_EQ(nge, 4);

  const realtype gamma = 0.25;
  EXPECT_EQ(Setup(1, gamma, &jcur), 0);
  EXPECT_EQ(jcur, 0);
  EXPECT_EQ(local.gCalls, 4);
  EXPECT_EQ(local.commCalls, 1);

  Vec r = MakeVec({1, -2, 3, 0.5, 0, 4, -1, 2, 1, -3});
  Vec z = Solve(r), az = NewVec(kN);
  Local scratch;
  Tridiagonal(kN, 0.0, z.get(), az.get(), &scratch);
  for (long i = 0; i < kN; i++)
    EXPECT_NEAR(At(z.get(), i) - gamma * At(az.get(), i), At(r.get(), i), 1e-6) << i;
}

// mudq = mldq = 0: g twice and one communication; without a communication
// function none is called.
TEST_F(BBDPre, DiagonalGroupingNeedsTwoCallsOfG) {
  ASSERT_NO_FATAL_FAILURE(Init(0, 0, nullptr));
  booleantype jcur = 0;
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  EXPECT_EQ(local.gCalls, 2);
  EXPECT_EQ(local.commCalls, 0);
}

// Columns grouped by the wide band, only the diagonal kept: the entries
// off the diagonal are dropped, so P is I - gamma diag(-2).
TEST_F(BBDPre, OnlyTheKeptBandIsStored) {
  ASSERT_NO_FATAL_FAILURE(Init(1, 0));
  booleantype jcur = 0;
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  EXPECT_EQ(local.gCalls, 4);
  for (long j = 0; j < kN; j++) EXPECT_NEAR(BAND_ELEM(data()->savedJ, j, j), -2.0, 1e-6) << j;
  Vec z = Solve(NewVec(kN, 2.0));
  for (long i = 0; i < kN; i++) EXPECT_NEAR(At(z.get(), i), 1.0, 1e-6) << i;
}

TEST_F(BBDPre, ReInitChangesTheGroupingAndResetsTheCount) {
  ASSERT_NO_FATAL_FAILURE(Init(1, 1));
  booleantype jcur = 0;
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  ASSERT_EQ(HXBBDPrecReInit(mem.get(), 0, kN + 4, 1e-3), HXSPILS_SUCCESS);
  EXPECT_EQ(data()->nge, 0);
  EXPECT_EQ(data()->mudq, 0);
  EXPECT_EQ(data()->mldq, kN - 1);
  EXPECT_EQ(data()->dqrely, 1e-3);
  EXPECT_EQ(data()->mukeep, 1);
  EXPECT_EQ(data()->mlkeep, 1);
  ASSERT_EQ(HXBBDPrecReInit(mem.get(), 0, 0, 0.0), HXSPILS_SUCCESS);
  EXPECT_EQ(data()->dqrely, std::sqrt(hx()->hx_uround));
  local = Local{};
  EXPECT_EQ(Setup(0, 0.5, &jcur), 0);
  EXPECT_EQ(local.gCalls, 2);
  EXPECT_EQ(data()->nge, 2);
}

struct FailCase {
  const char *name;
  int gResult;
  long gFailFrom;
  int commResult;
  int setupResult;
  long gCalls;      // made before the setup gave up
  bool reported;
};

const FailCase kFailCases[] = {
    {"g_recoverable_in_a_group", 1, 3, 0, 1, 3, false},
    {"g_unrecoverable_at_y", -1, 1, 0, -1, 1, true},
    {"comm_recoverable", 0, 0, 2, 1, 0, false},
    {"comm_unrecoverable", 0, 0, -3, -1, 0, true},
};

class BBDPreFailure : public BBDPre, public ::testing::WithParamInterface<FailCase> {};

// Passed on by their sign; the communication stops the setup before g.
TEST_P(BBDPreFailure, OfTheSetup) {
  const FailCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Init(1, 1));
  local.gResult = c.gResult;
  local.gFailFrom = c.gFailFrom;
  local.commResult = c.commResult;
  log.Clear();
  booleantype jcur = 0;
  EXPECT_EQ(Setup(0, 0.5, &jcur), c.setupResult);
  EXPECT_EQ(jcur, 1);
  EXPECT_EQ(local.gCalls, c.gCalls);
  if (c.reported) {
    EXPECT_TRUE(LastReportIs(-1, "hxBBDPrecSetup", MSGBBD_FUNC_FAILED));
  } else {
    EXPECT_TRUE(log.reports().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BBDPreFailure, ::testing::ValuesIn(kFailCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The record goes with the solver: replaced by another preconditioner
// module, by another solver, or freed with the integrator (the sanitizer
// build reports any leak).
TEST_F(BBDPre, ReleasedWithTheSolver) {
  ASSERT_NO_FATAL_FAILURE(Init(1, 1));
  ASSERT_EQ(HXBBDPrecInit(mem.get(), kN, 2, 2, 2, 2, 0.0, Tridiagonal, nullptr),
            HXSPILS_SUCCESS);
  EXPECT_EQ(data()->mukeep, 2);
  ASSERT_EQ(HXDense(mem.get(), kN), HXDLS_SUCCESS);
  ASSERT_NO_FATAL_FAILURE(Init(1, 1));
  mem.reset();
}

long sink;
int initCall(void *m) { return HXBBDPrecInit(m, kN, 1, 1, 1, 1, 0.0, Tridiagonal, nullptr); }
int emptyBlockCall(void *m) { return HXBBDPrecInit(m, 0, 1, 1, 1, 1, 0.0, Tridiagonal, nullptr); }
int noGlocCall(void *m) { return HXBBDPrecInit(m, kN, 1, 1, 1, 1, 0.0, nullptr, Communicate); }
int reinitCall(void *m) { return HXBBDPrecReInit(m, 1, 1, 0.0); }
int workCall(void *m) { return HXBBDPrecGetWorkSpace(m, &sink, &sink); }
int ngeCall(void *m) { return HXBBDPrecGetNumGfnEvals(m, &sink); }

const PrecCallCase kCallCases[] = {
    {"init_null", false, true, initCall, HXSPILS_MEM_NULL, "HXBBDPrecInit", MSGBBD_HXMEM_NULL},
    {"init_dense", false, false, initCall, HXSPILS_LMEM_NULL, "HXBBDPrecInit", MSGBBD_LMEM_NULL},
    {"init_empty_block", true, false, emptyBlockCall, HXSPILS_MEM_FAIL, "HXBBDPrecInit",
     MSGBBD_MEM_FAIL},
    {"init_without_gloc", true, false, noGlocCall, HXSPILS_ILL_INPUT, "HXBBDPrecInit",
     MSGBBD_NO_GLOC},
    {"reinit_before_init", true, false, reinitCall, HXSPILS_PMEM_NULL, "HXBBDPrecReInit",
     MSGBBD_PMEM_NULL},
    {"reinit_dense", false, false, reinitCall, HXSPILS_LMEM_NULL, "HXBBDPrecReInit",
     MSGBBD_LMEM_NULL},
    {"nge_before_init", true, false, ngeCall, HXSPILS_PMEM_NULL, "HXBBDPrecGetNumGfnEvals",
     MSGBBD_PMEM_NULL},
    {"workspace_before_init", true, false, workCall, HXSPILS_PMEM_NULL,
     "HXBBDPrecGetWorkSpace", MSGBBD_PMEM_NULL},
    {"workspace_null", true, true, workCall, HXSPILS_MEM_NULL, "HXBBDPrecGetWorkSpace",
     MSGBBD_HXMEM_NULL},
};

class BBDPreCall : public BBDPre, public ::testing::WithParamInterface<PrecCallCase> {};

// Before HXBBDPrecInit the Krylov record's data are the user's, never read
// as this preconditioner's.
TEST_P(BBDPreCall, IsRefusedWithItsMessage) {
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedCall(mem.get(), kN, log, GetParam(), HXBBDPRE_MODULE));
}

INSTANTIATE_TEST_SUITE_P(Cases, BBDPreCall, ::testing::ValuesIn(kCallCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BBDPre, TemplateWithoutArrayPointerIsRefused) {
  ExpectArrayPointerRequired(mem.get(), log, initCall, HXBBDPRE_MODULE, "HXBBDPrecInit",
                             MSGBBD_BAD_NVECTOR);
}

}  // namespace
