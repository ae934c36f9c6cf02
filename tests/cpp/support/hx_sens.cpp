/*
 * Parameter-dependent problems and the common sensitivity set-up of the
 * sensitivity suites.
 */
#include "support/hx_sens.h"

#include <cmath>

#include "halyxs/halyxs_dense.h"
#include "nvector/nvector_serial.h"

namespace hxtest {

namespace {

SensData *Data(void *data) { return static_cast<SensData *>(data); }

/* Counts a call of a user sensitivity function; true when it must fail. */
bool Fails(long *calls, long fail_from) {
  ++*calls;
  // The failure persists: with fail_from = 3, calls 1 and 2 succeed and every later one fails.
  // Zero turns injection off.
  return fail_from > 0 && *calls >= fail_from;
}

/* J s + df/dp_k of Robertson at y. */
void RobertsonSens1(const std::vector<realtype> &p, int k, N_Vector y, N_Vector s, N_Vector out) {
  // All inputs are read before out is written. The second component is minus the sum of the other
  // two, as in f itself, so the sensitivities keep a zero total rate.
  const realtype y1 = At(y, 0), y2 = At(y, 1), y3 = At(y, 2);
  const realtype s1 = At(s, 0), s2 = At(s, 1), s3 = At(s, 2);
  const realtype r1 = -p[0] * s1 + p[1] * (y3 * s2 + y2 * s3);
  const realtype r3 = 2.0 * p[2] * y2 * s2;
  At(out, 0) = r1;
  At(out, 1) = -r1 - r3;
  At(out, 2) = r3;
  // Row k is df/dp_k, and each row sums to zero. It is selected by parameter index, so k must be
  // 0, 1 or 2.
  const realtype dp[3][3] = {{-y1, y1, 0.0}, {y2 * y3, -y2 * y3, 0.0}, {0.0, -y2 * y2, y2 * y2}};
  for (int i = 0; i < 3; i++) At(out, i) += dp[k][i];
}

}  // namespace

int RobertsonP(realtype, N_Vector y, N_Vector ydot, void *data) {
  const std::vector<realtype> &p = Data(data)->p;
  const realtype y1 = At(y, 0), y2 = At(y, 1), y3 = At(y, 2);
  // The parameters are read afresh on every call, so a value perturbed in place by the difference
  // quotients takes effect at once.
  const realtype r1 = -p[0] * y1 + p[1] * y2 * y3;
  const realtype r3 = p[2] * y2 * y2;
  At(ydot, 0) = r1;
  At(ydot, 1) = -r1 - r3;
  At(ydot, 2) = r3;
  return 0;
}

int DecayP(realtype, N_Vector y, N_Vector ydot, void *data) {
  At(ydot, 0) = -Data(data)->p[0] * At(y, 0);
  return 0;
}

int RobertsonSensOne(int, realtype, N_Vector y, N_Vector, int is, N_Vector yS, N_Vector ySdot,
                     void *data, N_Vector, N_Vector) {
  SensData *d = Data(data);
  if (Fails(&d->fs_calls, d->fs_fail_from)) return d->fs_fail_value;
  // The slot number is mapped through plist. With plist = {2, 0}, sensitivity 0 belongs to p2 and
  // sensitivity 1 to p0.
  RobertsonSens1(d->p, d->plist[is], y, yS, ySdot);
  return 0;
}

int RobertsonSensAll(int Ns, realtype, N_Vector y, N_Vector, N_Vector *yS, N_Vector *ySdot,
                     void *data, N_Vector, N_Vector) {
  SensData *d = Data(data);
  // One call covers all Ns sensitivities here, whereas the one-at-a-time form counts each
  // separately. The same fail_from therefore strikes at a different point in the two forms.
  if (Fails(&d->fs_calls, d->fs_fail_from)) return d->fs_fail_value;
  for (int is = 0; is < Ns; is++) RobertsonSens1(d->p, d->plist[is], y, yS[is], ySdot[is]);
  return 0;
}

int DecaySensOne(int, realtype, N_Vector y, N_Vector, int is, N_Vector yS, N_Vector ySdot,
                 void *data, N_Vector, N_Vector) {
  SensData *d = Data(data);
  if (Fails(&d->fs_calls, d->fs_fail_from)) return d->fs_fail_value;
  /* Only p0 enters f. */
  At(ySdot, 0) = -d->p[0] * At(yS, 0) - (d->plist[is] == 0 ? At(y, 0) : 0.0);
  return 0;
}

int DecaySensAll(int Ns, realtype, N_Vector y, N_Vector, N_Vector *yS, N_Vector *ySdot,
                 void *data, N_Vector, N_Vector) {
  SensData *d = Data(data);
  if (Fails(&d->fs_calls, d->fs_fail_from)) return d->fs_fail_value;
  for (int is = 0; is < Ns; is++)
    At(ySdot[is], 0) = -d->p[0] * At(yS[is], 0) - (d->plist[is] == 0 ? At(y, 0) : 0.0);
  return 0;
}

int FirstComponent(realtype, N_Vector y, N_Vector yQdot, void *) {
  At(yQdot, 0) = At(y, 0);
  return 0;
}

int FirstComponentSens(int Ns, realtype, N_Vector, N_Vector *yS, N_Vector, N_Vector *yQSdot,
                       void *data, N_Vector, N_Vector) {
  SensData *d = Data(data);
  if (Fails(&d->fqs_calls, d->fqs_fail_from)) return d->fqs_fail_value;
  // The integrand is y1, so its derivative is just the first component of each sensitivity. No
  // parameter enters directly, and plist is not needed.
  for (int is = 0; is < Ns; is++) At(yQSdot[is], 0) = At(yS[is], 0);
  return 0;
}

std::string Name(SensRhs rhs) {
  switch (rhs) {
    case SensRhs::UserAll: return "UserAll";
    case SensRhs::UserOne: return "UserOne";
    case SensRhs::DqCentered: return "DqCentered";
    case SensRhs::DqForward: return "DqForward";
    case SensRhs::DqCenteredSplit: return "DqCenteredSplit";
    case SensRhs::DqForwardSplit: return "DqForwardSplit";
  }
  // Reached only by a value outside the enumerators; a new enumerator needs its own case above.
  return "?";
}

bool IsDq(SensRhs rhs) { return rhs != SensRhs::UserAll && rhs != SensRhs::UserOne; }

Mem MakeSensMem(const SensSetup &s, SensData *data, ErrorLog *log) {
  const long n = static_cast<long>(s.y0.size());
  // The number of sensitivities is the length of plist, so plist must be filled before this call.
  const int ns = static_cast<int>(data->plist.size());
  Mem mem(HalyxCreate(s.lmm, s.iter));
  if (log != nullptr) log->Attach(mem.get());
  Vec y0 = MakeVec(s.y0), atol = MakeVec(s.atol);
  EXPECT_EQ(HalyxInit(mem.get(), s.f, 0.0, y0.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxSVtolerances(mem.get(), s.rtol, atol.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxSetUserData(mem.get(), data), HX_SUCCESS);
  if (s.iter == HX_NEWTON) {
    EXPECT_EQ(HXDense(mem.get(), n), 0);
  }

  std::vector<Vec> yS0;
  std::vector<N_Vector> raw;
  // yS0 owns the vectors and raw lends their pointers as the plain array that the init functions
  // take.
  for (int i = 0; i < ns; i++) {
    yS0.push_back(NewVec(n, 0.0));
    raw.push_back(yS0.back().get());
  }
  // Any right-hand side other than RobertsonP is paired with the decay sensitivities, so a new
  // problem with user functions needs its own branch here.
  const bool robertson = s.f == RobertsonP;
  int flag = HX_SUCCESS;
  switch (s.rhs) {
    case SensRhs::UserAll:
      flag = HalyxSensInit(mem.get(), ns, s.ism, robertson ? RobertsonSensAll : DecaySensAll,
                           raw.data());
      break;
    case SensRhs::UserOne:
      flag = HalyxSensInit1(mem.get(), ns, s.ism, robertson ? RobertsonSensOne : DecaySensOne,
                            raw.data());
      break;
    default:
      // A null function selects the internal difference quotients. The staggered-one corrector
      // handles sensitivities singly and so goes through the one-at-a-time init.
      flag = (s.ism == HX_STAGGERED1) ? HalyxSensInit1(mem.get(), ns, s.ism, nullptr, raw.data())
                                      : HalyxSensInit(mem.get(), ns, s.ism, nullptr, raw.data());
      break;
  }
  EXPECT_EQ(flag, HX_SUCCESS);
  EXPECT_EQ(HalyxSensEEtolerances(mem.get()), HX_SUCCESS);
  EXPECT_EQ(HalyxSetSensErrCon(mem.get(), s.errcon), HX_SUCCESS);
  // The setter gets a local copy because s is const. The parameters, by contrast, are passed as
  // the storage of data->p itself: f reads that same array, so perturbations reach it. Neither
  // data nor the buffer of p may go away or be reallocated while the memory is in use.
  std::vector<realtype> pbar = s.pbar;
  EXPECT_EQ(HalyxSetSensParams(mem.get(), data->p.data(), pbar.empty() ? nullptr : pbar.data(),
                               data->plist.data()),
            HX_SUCCESS);
  const bool forward = s.rhs == SensRhs::DqForward || s.rhs == SensRhs::DqForwardSplit;
  const bool split = s.rhs == SensRhs::DqCenteredSplit || s.rhs == SensRhs::DqForwardSplit;
  /* A threshold of 1 separates the perturbations whenever they differ. */
  EXPECT_EQ(HalyxSetSensDQMethod(mem.get(), forward ? HX_FORWARD : HX_CENTERED, split ? 1.0 : 0.0),
            HX_SUCCESS);
  return mem;
}

std::vector<std::vector<realtype>> SolveStates(HXRhsFn f, const std::vector<realtype> &y0,
                                               SensData *data,
                                               const std::vector<realtype> &touts,
                                               const std::vector<realtype> &atol,
                                               realtype rtol) {
  Mem mem(HalyxCreate(HX_BDF, HX_NEWTON));
  Vec y = MakeVec(y0), av = MakeVec(atol);
  HalyxInit(mem.get(), f, 0.0, y.get());
  HalyxSVtolerances(mem.get(), rtol, av.get());
  HalyxSetUserData(mem.get(), data);
  HalyxSetMaxNumSteps(mem.get(), 100000);
  HXDense(mem.get(), static_cast<long>(y0.size()));
  // The quadrature is a single value starting at 0. It takes atol[0] as its absolute tolerance, so
  // atol must not be empty, and it joins the error test so that the steps resolve it too.
  Vec q = NewVec(1, 0.0);
  HalyxQuadInit(mem.get(), FirstComponent, q.get());
  HalyxQuadSStolerances(mem.get(), rtol, atol[0]);
  HalyxSetQuadErrCon(mem.get(), 1);
  std::vector<std::vector<realtype>> out;
  // The integration continues from one output to the next, so touts must advance from 0 in order.
  // y serves as both the initial state and the output.
  for (realtype tout : touts) {
    realtype t;
    EXPECT_EQ(Halyx(mem.get(), tout, y.get(), &t, HX_NORMAL), HX_SUCCESS);
    EXPECT_EQ(HalyxGetQuad(mem.get(), &t, q.get()), HX_SUCCESS);
    out.push_back(Values(y.get()));
    // Each row is one longer than the state: for the three Robertson components, index 3 holds the
    // integral of y1.
    out.back().push_back(At(q.get(), 0));
  }
  return out;
}

}  // namespace hxtest
