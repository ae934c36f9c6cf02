/*
 * Scalar and vector tolerances of the member families (sensitivities and
 * quadrature sensitivities): storage on first use, checks, release and
 * the weights 1 / (reltol |x_i| + abstol_i) they define. Each family
 * hands over the row of its fields.
 */
#include <cstdlib>

#include "halyxs_impl.h"

namespace {

/* Realtype and integer words of one vector shaped like v. */
void hxSpaceOf(N_Vector v, long int *lrw1, long int *liw1) {
  *lrw1 = *liw1 = 0;
  // The operation is optional for a vector implementation. Without it both sizes stay zero, and
  // the workspace totals do not change.
  if (v->ops->nvspace != nullptr) N_VSpace(v, lrw1, liw1);
}

}  // namespace

extern "C" {

// The whole input is checked before the record changes, so a negative entry leaves the earlier
// tolerances in force. Zero is accepted here; hxMemberTolWeights decides whether it is usable.
int hxMemberSStolerances(HalyxMem m, const HXMemberTols *t, const char *fname, realtype reltol,
                         const realtype *abstol) {
  const int ns = m->hx_Ns;
  for (int i = 0; i < ns; i++)
    if (abstol[i] < 0.0) return hxFail(m, HX_ILL_INPUT, fname, t->badAbstol);
  // Later calls reuse the first allocation, which relies on hx_Ns being unchanged since then.
  if (!(m->*t->SabstolDone)) {
    m->*t->Sabstol = static_cast<realtype *>(std::malloc(ns * sizeof(realtype)));
    if (m->*t->Sabstol == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    m->hx_lrw += ns;
    m->*t->SabstolDone = 1;
  }
  for (int i = 0; i < ns; i++) (m->*t->Sabstol)[i] = abstol[i];
  // Set after the storage has succeeded. Scalar and vector storage may exist side by side, and
  // itol selects the one the weights use.
  m->*t->itol = HX_SS;
  m->*t->reltol = reltol;
  return HX_SUCCESS;
}

int hxMemberSVtolerances(HalyxMem m, const HXMemberTols *t, const char *fname, realtype reltol,
                         N_Vector *abstol) {
  const int ns = m->hx_Ns;
  for (int i = 0; i < ns; i++)
    if (N_VMin(abstol[i]) < 0.0) return hxFail(m, HX_ILL_INPUT, fname, t->badAbstol);
  if (!(m->*t->VabstolDone)) {
    N_Vector shape = m->*t->shape;
    m->*t->Vabstol = N_VCloneVectorArray(ns, shape);
    if (m->*t->Vabstol == nullptr) return hxFail(m, HX_MEM_FAIL, fname, MSGHX_MEM_FAIL);
    long int lrw1, liw1;
    hxSpaceOf(shape, &lrw1, &liw1);
    m->hx_lrw += ns * lrw1;
    m->hx_liw += ns * liw1;
    m->*t->VabstolDone = 1;
  }
  // The values are copied, so the caller keeps ownership of its own vectors.
  for (int i = 0; i < ns; i++) N_VScale(1.0, abstol[i], (m->*t->Vabstol)[i]);
  m->*t->itol = HX_SV;
  m->*t->reltol = reltol;
  return HX_SUCCESS;
}

void hxMemberTolFree(HalyxMem m, const HXMemberTols *t) {
  const int ns = m->hx_Ns;
  if (m->*t->VabstolDone) {
    long int lrw1, liw1;
    // The sizes must be read before the vectors are destroyed; hx_Ns must still be the count used
    // at allocation.
    hxSpaceOf((m->*t->Vabstol)[0], &lrw1, &liw1);
    N_VDestroyVectorArray(m->*t->Vabstol, ns);
    m->*t->Vabstol = nullptr;
    m->hx_lrw -= ns * lrw1;
    m->hx_liw -= ns * liw1;
    m->*t->VabstolDone = 0;
  }
  if (m->*t->SabstolDone) {
    std::free(m->*t->Sabstol);
    m->*t->Sabstol = nullptr;
    m->hx_lrw -= ns;
    m->*t->SabstolDone = 0;
  }
}

int hxMemberTolWeights(HalyxMem m, const HXMemberTols *t, N_Vector *xcur, N_Vector *weight,
                       N_Vector scratch) {
  const realtype reltol = m->*t->reltol;
  for (int i = 0; i < m->hx_Ns; i++) {
    N_VAbs(xcur[i], scratch);
    if (m->*t->itol == HX_SS) {
      N_VScale(reltol, scratch, scratch);
      N_VAddConst(scratch, (m->*t->Sabstol)[i], scratch);
    } else {
      N_VLinearSum(reltol, scratch, 1.0, (m->*t->Vabstol)[i], scratch);
    }
    // A zero abstol with a zero component would make the inversion divide by zero. Weights of
    // earlier members are already replaced when this returns. Otherwise, reltol 1e-4, x = -2 and
    // abstol 1e-6 give 2.01e-4, a weight of about 4975.
    if (N_VMin(scratch) <= 0.0) return -1;
    N_VInv(scratch, weight[i]);
  }
  return 0;
}

}  // extern "C"
