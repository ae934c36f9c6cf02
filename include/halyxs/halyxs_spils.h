/*
 * The interface shared by the Krylov linear solvers of the Newton
 * corrector (SPGMR, SPBCG, SPTFQMR): their return codes, the types of the
 * user's preconditioner and Jacobian-vector routines, the optional inputs
 * and outputs, and the two bridges through which a Krylov kernel applies
 * the Newton matrix M = I - gamma J and the preconditioner.
 *
 * Every user routine returns 0 on success, a positive value for a
 * recoverable failure (the integrator retries, typically with a fresh
 * preconditioner or a smaller step) and a negative value for an
 * unrecoverable one.
 */
#ifndef HALYXS_SPILS_H
#define HALYXS_SPILS_H

#include "quandris/quandris_iterative.h"
#include "quandris/quandris_nvector.h"
#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of the Krylov solvers' interface. */
#define HXSPILS_SUCCESS 0
#define HXSPILS_MEM_NULL -1      /* integrator memory is NULL */
#define HXSPILS_LMEM_NULL -2     /* no Krylov solver attached */
#define HXSPILS_ILL_INPUT -3     /* illegal input */
#define HXSPILS_MEM_FAIL -4      /* a memory allocation failed */
#define HXSPILS_PMEM_NULL -5     /* preconditioner memory missing */
#define HXSPILS_NO_ADJ -101      /* backward call before the adjoint module exists */
#define HXSPILS_LMEMB_NULL -102  /* the backward problem has no Krylov solver */

/* Prepares the preconditioner for M = I - gamma J at (t, y), fy = f(t, y).
 * With jok = 1 saved Jacobian data may be reused; *jcurPtr must be set to
 * 1 when Jacobian data were evaluated anew, else 0. */
typedef int (*HXSpilsPrecSetupFn)(realtype t, N_Vector y, N_Vector fy, booleantype jok,
                                  booleantype *jcurPtr, realtype gamma, void *user_data,
                                  N_Vector tmp1, N_Vector tmp2, N_Vector tmp3);

/* Solves P z = r with the left (lr = 1) or right (lr = 2) preconditioner
 * to the tolerance delta. */
typedef int (*HXSpilsPrecSolveFn)(realtype t, N_Vector y, N_Vector fy, N_Vector r, N_Vector z,
                                  realtype gamma, realtype delta, int lr, void *user_data,
                                  N_Vector tmp);

/* Jv = J v, J = df/dy at (t, y), fy = f(t, y). */
typedef int (*HXSpilsJacTimesVecFn)(N_Vector v, N_Vector Jv, realtype t, N_Vector y,
                                    N_Vector fy, void *user_data, N_Vector tmp);

/* Optional inputs. */
int HXSpilsSetPrecType(void *halyx_mem, int pretype);
int HXSpilsSetGSType(void *halyx_mem, int gstype);     /* SPGMR only */
int HXSpilsSetMaxl(void *halyx_mem, int maxl);          /* SPBCG, SPTFQMR; <= 0: 5 */
int HXSpilsSetEpsLin(void *halyx_mem, realtype eplifac); /* 0: 0.05 */
int HXSpilsSetPreconditioner(void *halyx_mem, HXSpilsPrecSetupFn pset,
                             HXSpilsPrecSolveFn psolve);
/* NULL selects the difference-quotient product. */
int HXSpilsSetJacTimesVecFn(void *halyx_mem, HXSpilsJacTimesVecFn jtv);

/* Optional outputs. The workspace is counted in realtype and integer
 * words; the rhs evaluations are those of the difference-quotient
 * product, not counted by the integrator. */
int HXSpilsGetWorkSpace(void *halyx_mem, long int *lenrwLS, long int *leniwLS);
int HXSpilsGetNumPrecEvals(void *halyx_mem, long int *npevals);
int HXSpilsGetNumPrecSolves(void *halyx_mem, long int *npsolves);
int HXSpilsGetNumLinIters(void *halyx_mem, long int *nliters);
int HXSpilsGetNumConvFails(void *halyx_mem, long int *nlcfails);
int HXSpilsGetNumJtimesEvals(void *halyx_mem, long int *njvevals);
int HXSpilsGetNumRhsEvals(void *halyx_mem, long int *nfevalsLS);
int HXSpilsGetLastFlag(void *halyx_mem, long int *flag);

/* Name of an HXSPILS_ code in a new string that the caller releases with
 * free(); "NONE" for any other value. */
char *HXSpilsGetReturnFlagName(long int flag);

/* The Krylov kernels' callbacks, with the integrator memory as data:
 * z = M v with the current gamma, and the preconditioner solve. */
int HXSpilsAtimes(void *halyx_mem, N_Vector v, N_Vector z);
int HXSpilsPSolve(void *halyx_mem, N_Vector r, N_Vector z, int lr);

/* J v by a forward difference of the right-hand side; data is the
 * integrator memory. */
int HXSpilsDQJtimes(N_Vector v, N_Vector Jv, realtype t, N_Vector y, N_Vector fy, void *data,
                    N_Vector work);

/* ---- backward problems (halyxa.h) ----
 * The first argument is the forward integrator memory and which names
 * the backward problem. The user's backward routines are given the
 * forward solution y at t, interpolated from the checkpointed pass,
 * beside the backward state yB and fyB = fB(t, y, yB); their data is the
 * problem's own (HalyxSetUserDataB). */
typedef int (*HXSpilsPrecSetupFnB)(realtype t, N_Vector y, N_Vector yB, N_Vector fyB,
                                   booleantype jokB, booleantype *jcurPtrB, realtype gammaB,
                                   void *user_dataB, N_Vector tmp1B, N_Vector tmp2B,
                                   N_Vector tmp3B);
typedef int (*HXSpilsPrecSolveFnB)(realtype t, N_Vector y, N_Vector yB, N_Vector fyB, N_Vector rB,
                                   N_Vector zB, realtype gammaB, realtype deltaB, int lrB,
                                   void *user_dataB, N_Vector tmpB);
typedef int (*HXSpilsJacTimesVecFnB)(N_Vector vB, N_Vector JvB, realtype t, N_Vector y, N_Vector yB,
                                     N_Vector fyB, void *user_dataB, N_Vector tmpB);

/* The optional inputs above, on the problem's own Krylov solver. */
int HXSpilsSetPrecTypeB(void *halyx_mem, int which, int pretypeB);
int HXSpilsSetGSTypeB(void *halyx_mem, int which, int gstypeB);
int HXSpilsSetEpsLinB(void *halyx_mem, int which, realtype eplifacB);
int HXSpilsSetMaxlB(void *halyx_mem, int which, int maxlB);

/* The user's backward preconditioner (either routine may be NULL) and
 * Jacobian-vector product (NULL: the difference quotient of fB). Setting
 * a preconditioner releases a band or band-block-diagonal one attached
 * before. HXSPILS_LMEMB_NULL when the problem has no Krylov solver. */
int HXSpilsSetPreconditionerB(void *halyx_mem, int which, HXSpilsPrecSetupFnB psetB,
                              HXSpilsPrecSolveFnB psolveB);
int HXSpilsSetJacTimesVecFnB(void *halyx_mem, int which, HXSpilsJacTimesVecFnB jtvB);

#ifdef __cplusplus
}
#endif

#endif
