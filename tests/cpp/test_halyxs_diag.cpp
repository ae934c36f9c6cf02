// The diagonal approximate-Jacobian solver: on weakly coupled stiff decays
// it agrees with the dense solver and needs far fewer right-hand side
// calls; its setup and solve slots driven by hand with exact binary data
// (the diagonal estimate, insignificant components, a singular diagonal,
// the rescaling for a changed gamma, failing right-hand sides); the
// attachment and its error paths; statistics and flag names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../src/halyxs/halyxs_diag_impl.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_diag.h"
#include "support/hx_test_util.h"

namespace {

using hxtest::ErrorLog;
using hxtest::MakeVec;
using hxtest::Mem;
using hxtest::NewVec;
using hxtest::Report;
using hxtest::Values;
using hxtest::Vec;

::testing::AssertionResult LastReportIs(const ErrorLog &log, int code, const std::string &function,
                                        const std::string &message) {
  if (log.reports().empty()) return ::testing::AssertionFailure() << "no report was made";
  const Report &r = log.reports().back();
  if (r.code == code && r.module == "HXDIAG" && r.function == function && r.message == message)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "last report was (" << r.code << ", " << r.module
                                       << ", " << r.function << ", \"" << r.message << "\")";
}

long Counter(void *mem, int (*getter)(void *, long int *)) {
  long value = -1;
  EXPECT_EQ(getter(mem, &value), 0);
  return value;
}

// ---------------------------------------------------------------------------
// Weakly coupled stiff decays: y_i' = -k_i y_i + c (y_{i-1} - 2 y_i + y_{i+1})
// with rates k_i from 1 to 1e4 and a coupling c = 0.01 (zero outside the
// chain). The Jacobian is tridiagonal and dominated by its diagonal.

constexpr double COUPLING = 0.01;

double Rate(long i, long n) { return std::pow(10.0, 4.0 * i / (n - 1.0)); }

int CoupledDecays(realtype, N_Vector y, N_Vector ydot, void *) {
  const long n = NV_LENGTH_S(y);
  const double *u = NV_DATA_S(y);
  double *du = NV_DATA_S(ydot);
  for (long i = 0; i < n; i++) {
    const double left = (i > 0) ? u[i - 1] : 0.0;
    const double right = (i + 1 < n) ? u[i + 1] : 0.0;
    du[i] = -Rate(i, n) * u[i] + COUPLING * (left - 2.0 * u[i] + right);
  }
  return 0;
}

struct CoupledRun {
  int flag;
  std::vector<double> y;
  long nst, nfe, nsetups, lsNfe;
};

enum class Solver { Diag, Dense };

CoupledRun SolveCoupled(Solver solver, long n, double tout) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  Vec y = NewVec(n, 1.0);
  EXPECT_EQ(HalyxInit(mem.get(), CoupledDecays, 0.0, y.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxSStolerances(mem.get(), 1e-9, 1e-12), HX_SUCCESS);
  EXPECT_EQ(HalyxSetMaxNumSteps(mem.get(), 100000), HX_SUCCESS);
  const bool diag = solver == Solver::Diag;
  EXPECT_EQ(diag ? HXDiag(mem.get()) : HXDense(mem.get(), n), 0);
  realtype t = 0.0;
  CoupledRun r;
  r.flag = Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL);
  r.y = Values(y.get());
  r.nst = Counter(mem.get(), HalyxGetNumSteps);
  r.nfe = Counter(mem.get(), HalyxGetNumRhsEvals);
  r.nsetups = Counter(mem.get(), HalyxGetNumLinSolvSetups);
  r.lsNfe = Counter(mem.get(), diag ? HXDiagGetNumRhsEvals : HXDlsGetNumRhsEvals);
  return r;
}

TEST(DiagIntegration, AgreesWithDenseOnWeaklyCoupledDecaysWithFewerRhsCalls) {
  const long n = 200;
  const CoupledRun diag = SolveCoupled(Solver::Diag, n, 2.0);
  const CoupledRun dense = SolveCoupled(Solver::Dense, n, 2.0);
  ASSERT_EQ(diag.flag, HX_SUCCESS);
  ASSERT_EQ(dense.flag, HX_SUCCESS);

  // The slowest component has decayed to about e^-2; both solutions carry
  // errors of the order of the tolerance, relative to the component.
  for (long i = 0; i < n; i++)
    EXPECT_NEAR(diag.y[i], dense.y[i], 1e-6 * std::fabs(dense.y[i]) + 1e-10) << "component " << i;

  // One call per setup, against N per dense Jacobian: the diagonal solver
  // takes a few more corrector iterations, but in all it needs fewer calls
  // than the dense Jacobians alone.
  EXPECT_EQ(diag.lsNfe, diag.nsetups);
  EXPECT_LT(diag.lsNfe, dense.lsNfe / 10);
  EXPECT_LT(diag.nfe + diag.lsNfe, dense.lsNfe);
}

TEST(DiagIntegration, FunctionalIterationNeverCallsTheSolver) {
  Mem mem(HalyxCreate(HX_ADAMS, HX_FUNCTIONAL));
  Vec y = MakeVec({1.0, 1.0});
  ASSERT_EQ(HalyxInit(mem.get(), CoupledDecays, 0.0, y.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-6, 1e-10), HX_SUCCESS);
  ASSERT_EQ(HXDiag(mem.get()), HXDIAG_SUCCESS);
  realtype t = 0.0;
  ASSERT_EQ(Halyx(mem.get(), 0.01, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_EQ(Counter(mem.get(), HXDiagGetNumRhsEvals), 0);
  EXPECT_EQ(Counter(mem.get(), HalyxGetNumLinSolvSetups), 0);
}

// A right-hand side that fails once, recoverably, on the first call that
// the diagonal solver makes (the one that writes into di_M): the step must
// be retried with a smaller step, not stop the integration.
struct SetupFault {
  HalyxMem mem = nullptr;
  bool failed = false;
};

int FailingInFirstSetup(realtype t, N_Vector y, N_Vector ydot, void *data) {
  SetupFault *f = static_cast<SetupFault *>(data);
  const HXDiagMem d = static_cast<HXDiagMem>(f->mem->hx_lmem);
  if (!f->failed && ydot == d->di_M) {
    f->failed = true;
    return 1;
  }
  return CoupledDecays(t, y, ydot, nullptr);
}

TEST(DiagIntegration, RecoverableRhsFailureInTheSetupIsRetried) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  Vec y = NewVec(4, 1.0);
  SetupFault fault;
  fault.mem = static_cast<HalyxMem>(mem.get());
  ASSERT_EQ(HalyxInit(mem.get(), FailingInFirstSetup, 0.0, y.get()), HX_SUCCESS);
  ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-6, 1e-10), HX_SUCCESS);
  ASSERT_EQ(HalyxSetUserData(mem.get(), &fault), HX_SUCCESS);
  ASSERT_EQ(HXDiag(mem.get()), HXDIAG_SUCCESS);
  realtype t = 0.0;
  ASSERT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_SUCCESS);
  EXPECT_TRUE(fault.failed);
  EXPECT_EQ(Counter(mem.get(), HalyxGetNumNonlinSolvConvFails), 1);
  const CoupledRun reference = SolveCoupled(Solver::Dense, 4, 1.0);
  for (long i = 0; i < 4; i++) EXPECT_NEAR(NV_Ith_S(y.get(), i), reference.y[i], 1e-5);
}

// ---------------------------------------------------------------------------
// The slots driven by hand. The right-hand side is f(y) = lambda_i y_i;
// with ypred = 0 (so fpred = 0), h, rl1 and the corrections powers of two,
// every quantity of the setup is exact in binary, so the expected entries
// of di_M can be compared exactly.

struct Linear {
  std::vector<double> lambda;
  int result = 0;  // returned by every call
  long calls = 0;
};

int LinearRhs(realtype, N_Vector y, N_Vector ydot, void *data) {
  Linear *p = static_cast<Linear *>(data);
  p->calls++;
  for (long i = 0; i < NV_LENGTH_S(y); i++)
    NV_Ith_S(ydot, i) = p->lambda[i] * NV_Ith_S(y, i);
  return p->result;
}

class DiagSlots : public ::testing::Test {
 protected:
  void Prepare(const std::vector<double> &lambda, const std::vector<double> &correction,
               double h)
  {
    problem.lambda = lambda;
    const long n = static_cast<long>(lambda.size());
    Vec y0 = NewVec(n, 0.0);
    mem.reset(HalyxCreate(HX_BDF, HX_NEWTON));
    log.Attach(mem.get());
    ASSERT_EQ(HalyxInit(mem.get(), LinearRhs, 0.0, y0.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSetUserData(mem.get(), &problem), HX_SUCCESS);
    ASSERT_EQ(HXDiag(mem.get()), HXDIAG_SUCCESS);
    m = static_cast<HalyxMem>(mem.get());
    ASSERT_EQ(m->hx_linit(m), 0);
    m->hx_h = h;
    m->hx_rl1 = 1.0;
    m->hx_gamma = h;
    N_VConst(1.0, m->hx_ewt);
    // ftemp = h fpred - zn[1] = -zn[1] is the predicted correction.
    for (long i = 0; i < n; i++) NV_Ith_S(m->hx_zn[1], i) = -correction[i];
    ypred = NewVec(n, 0.0);
    fpred = NewVec(n, 0.0);
    for (Vec &v : work) v = NewVec(n, 0.0);
  }

  int CallSetup()
  {
    jcur = 0;
    return m->hx_lsetup(m, HX_CONVFAIL_NONE, ypred.get(), fpred.get(), &jcur, work[0].get(),
                        work[1].get(), work[2].get());
  }

  int Solve(N_Vector b) { return m->hx_lsolve(m, b, m->hx_ewt, ypred.get(), fpred.get()); }

  std::vector<double> Inverse() const { return Values(Diag()->di_M); }
  HXDiagMem Diag() const { return static_cast<HXDiagMem>(m->hx_lmem); }
  long LastFlag()
  {
    long flag = 99;
    EXPECT_EQ(HXDiagGetLastFlag(mem.get(), &flag), HXDIAG_SUCCESS);
    return flag;
  }

  Linear problem;
  ErrorLog log;
  Mem mem;
  HalyxMem m = nullptr;
  Vec ypred, fpred;
  Vec work[3];
  int jcur = 0;
};

TEST_F(DiagSlots, SetupEstimatesTheInverseDiagonalOfM) {
  // h = 1/4: M_ii = 1 - lambda_i / 4.
  Prepare({-4.0, 2.0, -12.0}, {1.0, 0.5, -2.0}, 0.25);
  ASSERT_EQ(CallSetup(), 0);
  EXPECT_EQ(jcur, 1);
  EXPECT_EQ(Inverse(), (std::vector<double>{0.5, 2.0, 0.25}));
  EXPECT_EQ(Diag()->di_gammasv, 0.25);
  EXPECT_EQ(Counter(mem.get(), HXDiagGetNumRhsEvals), 1);
  EXPECT_EQ(LastFlag(), HXDIAG_SUCCESS);
}

TEST_F(DiagSlots, InsignificantCorrectionGivesAUnitEntry) {
  // Components 1, 2 and 4 have weighted corrections 0, 2^-60 and 2^-60
  // (below the unit roundoff; the last one through a tiny weight on a
  // full-sized correction): no Jacobian information, M_ii = 1. Component 3
  // sits at the threshold and is used.
  const double below = std::ldexp(1.0, -60), at = std::ldexp(1.0, -52);
  Prepare({-4.0, -4.0, -4.0, -4.0, -4.0}, {1.0, 0.0, below, at, 1.0}, 0.25);
  NV_Ith_S(m->hx_ewt, 4) = below;
  ASSERT_EQ(CallSetup(), 0);
  EXPECT_EQ(Inverse(), (std::vector<double>{0.5, 1.0, 1.0, 0.5, 1.0}));
  EXPECT_EQ(Values(Diag()->di_bit), (std::vector<double>{1.0, 0.0, 0.0, 1.0, 0.0}));
  EXPECT_EQ(Values(Diag()->di_bitcomp), (std::vector<double>{0.0, -1.0, -1.0, 0.0, -1.0}));
}

TEST_F(DiagSlots, SingularDiagonalIsARecoverableInversionFailure) {
  // h lambda_2 = 1: M_22 = 0.
  Prepare({-4.0, 4.0}, {1.0, 1.0}, 0.25);
  EXPECT_EQ(CallSetup(), 1);
  EXPECT_EQ(LastFlag(), HXDIAG_INV_FAIL);
  EXPECT_TRUE(log.reports().empty());
}

TEST_F(DiagSlots, SolveMultipliesByTheInverseAtAnUnchangedGamma) {
  Prepare({-4.0, 2.0}, {1.0, 1.0}, 0.25);
  ASSERT_EQ(CallSetup(), 0);
  Vec b = MakeVec({3.0, -5.0});
  ASSERT_EQ(Solve(b.get()), 0);
  EXPECT_EQ(Values(b.get()), (std::vector<double>{1.5, -10.0}));
  EXPECT_EQ(Counter(mem.get(), HXDiagGetNumRhsEvals), 1);
}

TEST_F(DiagSlots, SolveRescalesForANewGammaWithoutARhsCall) {
  // Formed at gamma 1/4 (M = 2, 1/2), used at gamma 1/8 (M = 3/2, 3/4).
  Prepare({-4.0, 2.0}, {1.0, 1.0}, 0.25);
  ASSERT_EQ(CallSetup(), 0);
  m->hx_gamma = 0.125;
  Vec b = MakeVec({3.0, 3.0});
  ASSERT_EQ(Solve(b.get()), 0);
  EXPECT_DOUBLE_EQ(NV_Ith_S(b.get(), 0), 2.0);
  EXPECT_DOUBLE_EQ(NV_Ith_S(b.get(), 1), 4.0);
  EXPECT_EQ(Diag()->di_gammasv, 0.125);
  EXPECT_EQ(problem.calls, 1);
  EXPECT_EQ(LastFlag(), HXDIAG_SUCCESS);
}

TEST_F(DiagSlots, SolveFailsRecoverablyWhenTheNewGammaMakesMSingular) {
  // Formed at gamma 1/8 (M_22 = 1/2), used at gamma 1/4 (M_22 = 0).
  Prepare({-4.0, 4.0}, {1.0, 1.0}, 0.125);
  ASSERT_EQ(CallSetup(), 0);
  m->hx_gamma = 0.25;
  Vec b = MakeVec({1.0, 1.0});
  EXPECT_EQ(Solve(b.get()), 1);
  EXPECT_EQ(LastFlag(), HXDIAG_INV_FAIL);
  EXPECT_EQ(Diag()->di_gammasv, 0.125);
}

struct RhsFailureCase {
  const char *name;
  int rhsResult;
  int setupResult;
  long lastFlag;
  bool reported;
};

class DiagSetupRhsFailure : public DiagSlots,
                            public ::testing::WithParamInterface<RhsFailureCase> {};

TEST_P(DiagSetupRhsFailure, IsPassedOnBySign) {
  const RhsFailureCase &c = GetParam();
  Prepare({-4.0, 2.0}, {1.0, 1.0}, 0.25);
  problem.result = c.rhsResult;
  EXPECT_EQ(CallSetup(), c.setupResult);
  EXPECT_EQ(jcur, 0);
  EXPECT_EQ(LastFlag(), c.lastFlag);
  EXPECT_EQ(Counter(mem.get(), HXDiagGetNumRhsEvals), 1);
  if (c.reported)
    EXPECT_TRUE(LastReportIs(log, HXDIAG_RHSFUNC_UNRECVR, "HXDiagSetup",
                             "The right-hand side routine failed in an unrecoverable manner."));
  else
    EXPECT_TRUE(log.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Results, DiagSetupRhsFailure,
    ::testing::Values(RhsFailureCase{"Unrecoverable", -1, -1, HXDIAG_RHSFUNC_UNRECVR, true},
                      RhsFailureCase{"Recoverable", 2, 1, HXDIAG_RHSFUNC_RECVR, false}),
    [](const ::testing::TestParamInfo<RhsFailureCase> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Attachment and optional outputs.

TEST(DiagAttach, NullMemoryIsRefused) {
  long value = 0;
  EXPECT_EQ(HXDiag(nullptr), HXDIAG_MEM_NULL);
  EXPECT_EQ(HXDiagGetNumRhsEvals(nullptr, &value), HXDIAG_MEM_NULL);
  EXPECT_EQ(HXDiagGetWorkSpace(nullptr, &value, &value), HXDIAG_MEM_NULL);
}

// Without HalyxInit there is no template vector; otherwise the vectors
// must offer N_VCompare and N_VInvTest (the integrator's clones inherit
// the operation table of the initial value).
struct MissingOperationCase {
  const char *name;
  bool initialize;
  void (*strip)(N_Vector_Ops ops);
};

class DiagAttachRefused : public ::testing::TestWithParam<MissingOperationCase> {};

TEST_P(DiagAttachRefused, AsAMissingVectorOperation) {
  const MissingOperationCase &c = GetParam();
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  ErrorLog log;
  log.Attach(mem.get());
  Vec y = NewVec(3, 1.0);
  c.strip(y->ops);
  if (c.initialize) {
    ASSERT_EQ(HalyxInit(mem.get(), CoupledDecays, 0.0, y.get()), HX_SUCCESS);
  }
  EXPECT_EQ(HXDiag(mem.get()), HXDIAG_ILL_INPUT);
  EXPECT_TRUE(LastReportIs(log, HXDIAG_ILL_INPUT, "HXDiag",
                           "A required vector operation is not implemented."));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagAttachRefused,
    ::testing::Values(
        MissingOperationCase{"BeforeInit", false, [](N_Vector_Ops) {}},
        MissingOperationCase{"WithoutCompare", true, [](N_Vector_Ops o) { o->nvcompare = nullptr; }},
        MissingOperationCase{"WithoutInvTest", true,
                             [](N_Vector_Ops o) { o->nvinvtest = nullptr; }}),
    [](const ::testing::TestParamInfo<MissingOperationCase> &info) { return info.param.name; });

TEST(DiagAttach, DefaultHandlerWritesTheModuleTag) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  hxtest::MemStream stream;
  ASSERT_EQ(HalyxSetErrFile(mem.get(), stream.file()), HX_SUCCESS);
  EXPECT_EQ(HXDiag(mem.get()), HXDIAG_ILL_INPUT);
  EXPECT_EQ(stream.Text(),
            "\n[HXDIAG ERROR]  HXDiag\n  A required vector operation is not implemented.\n\n");
}

TEST(DiagAttach, GettersRefuseAnotherSolverOrNone) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  ErrorLog log;
  log.Attach(mem.get());
  Vec y = NewVec(3, 1.0);
  ASSERT_EQ(HalyxInit(mem.get(), CoupledDecays, 0.0, y.get()), HX_SUCCESS);
  long value = 0;
  EXPECT_EQ(HXDiagGetLastFlag(mem.get(), &value), HXDIAG_LMEM_NULL);
  EXPECT_TRUE(LastReportIs(log, HXDIAG_LMEM_NULL, "HXDiagGetLastFlag", "HXDIAG memory is NULL."));

  ASSERT_EQ(HXDense(mem.get(), 3), HXDLS_SUCCESS);
  EXPECT_EQ(HXDiagGetNumRhsEvals(mem.get(), &value), HXDIAG_LMEM_NULL);
  EXPECT_TRUE(
      LastReportIs(log, HXDIAG_LMEM_NULL, "HXDiagGetNumRhsEvals", "HXDIAG memory is NULL."));

  // The diagonal solver replaces the dense one, and the other way round.
  ASSERT_EQ(HXDiag(mem.get()), HXDIAG_SUCCESS);
  EXPECT_EQ(HXDlsGetNumRhsEvals(mem.get(), &value), HXDLS_LMEM_NULL);
  EXPECT_EQ(HXDiagGetNumRhsEvals(mem.get(), &value), HXDIAG_SUCCESS);
  ASSERT_EQ(HXDense(mem.get(), 3), HXDLS_SUCCESS);
  EXPECT_EQ(HXDiagGetNumRhsEvals(mem.get(), &value), HXDIAG_LMEM_NULL);
}

// The clone operation of this vector fails on one chosen call.
int g_clones_left = 0;
N_Vector FailingClone(N_Vector w) {
  if (g_clones_left-- == 0) return nullptr;
  return N_VClone_Serial(w);
}

TEST(DiagAttach, FailedAllocationLeavesNoSolverBehind) {
  for (int ok = 0; ok < 3; ok++) {
    Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
    ErrorLog log;
    log.Attach(mem.get());
    Vec y = NewVec(3, 1.0);
    y->ops->nvclone = FailingClone;
    g_clones_left = 1000;
    ASSERT_EQ(HalyxInit(mem.get(), CoupledDecays, 0.0, y.get()), HX_SUCCESS);
    ASSERT_EQ(HalyxSStolerances(mem.get(), 1e-6, 1e-10), HX_SUCCESS);
    ASSERT_EQ(HXDense(mem.get(), 3), HXDLS_SUCCESS);
    g_clones_left = ok;  // di_M, di_bit, di_bitcomp: the (ok + 1)-th fails
    EXPECT_EQ(HXDiag(mem.get()), HXDIAG_MEM_FAIL) << ok << " clones succeed";
    EXPECT_TRUE(LastReportIs(log, HXDIAG_MEM_FAIL, "HXDiag", "A memory request failed."));
    g_clones_left = 1000;
    realtype t = 0.0;
    EXPECT_EQ(Halyx(mem.get(), 1.0, y.get(), &t, HX_NORMAL), HX_ILL_INPUT);
    EXPECT_EQ(log.reports().back().message, "The linear solver's solve routine is NULL.");
  }
}

TEST(DiagOutputs, WorkSpaceIsThreeVectorsWithOrWithoutTheSolver) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  Vec y = NewVec(7, 1.0);
  ASSERT_EQ(HalyxInit(mem.get(), CoupledDecays, 0.0, y.get()), HX_SUCCESS);
  long lenrwVec = 0, leniwVec = 0, lenrw = 0, leniw = 0;
  N_VSpace(y.get(), &lenrwVec, &leniwVec);
  ASSERT_EQ(HXDiagGetWorkSpace(mem.get(), &lenrw, &leniw), HXDIAG_SUCCESS);
  EXPECT_EQ(lenrw, 3 * lenrwVec);
  EXPECT_EQ(leniw, 3 * leniwVec);
  EXPECT_EQ(lenrw, 21);
  ASSERT_EQ(HXDiag(mem.get()), HXDIAG_SUCCESS);
  ASSERT_EQ(HXDiagGetWorkSpace(mem.get(), &lenrw, &leniw), HXDIAG_SUCCESS);
  EXPECT_EQ(lenrw, 21);
}

TEST(DiagOutputs, ReturnFlagNames) {
  const struct {
    long code;
    const char *name;
  } cases[] = {{HXDIAG_SUCCESS, "HXDIAG_SUCCESS"},
               {HXDIAG_MEM_NULL, "HXDIAG_MEM_NULL"},
               {HXDIAG_LMEM_NULL, "HXDIAG_LMEM_NULL"},
               {HXDIAG_ILL_INPUT, "HXDIAG_ILL_INPUT"},
               {HXDIAG_MEM_FAIL, "HXDIAG_MEM_FAIL"},
               {HXDIAG_INV_FAIL, "HXDIAG_INV_FAIL"},
               {HXDIAG_RHSFUNC_UNRECVR, "HXDIAG_RHSFUNC_UNRECVR"},
               {HXDIAG_RHSFUNC_RECVR, "HXDIAG_RHSFUNC_RECVR"},
               {HXDIAG_NO_ADJ, "HXDIAG_NO_ADJ"},
               {-8, "NONE"},
               {-102, "NONE"},
               {1, "NONE"}};
  for (const auto &c : cases) {
    char *name = HXDiagGetReturnFlagName(c.code);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.name) << c.code;
    std::free(name);
  }
}

}  // namespace
