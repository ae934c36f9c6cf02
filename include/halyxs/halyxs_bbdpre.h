/*
 * The band-block-diagonal preconditioner of the Krylov solvers: the
 * Jacobian of a user-supplied local approximation g of the right-hand side
 * on a block of Nlocal components is approximated by grouped difference
 * quotients, a band of it is kept, and P = I - gamma J is LU-factored and
 * used for left and right preconditioning alike. Its codes are the
 * HXSPILS_ codes of halyxs_spils.h.
 */
#ifndef HALYXS_BBDPRE_H
#define HALYXS_BBDPRE_H

#include "halyxs/halyxs_spils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* g(t, y) on the local block; 0 success, positive recoverable, negative
 * unrecoverable. */
typedef int (*HXLocalFn)(long int Nlocal, realtype t, N_Vector y, N_Vector g, void *user_data);

/* Gathers what g needs from other blocks, once per Jacobian update with
 * the unperturbed y; same result convention. */
typedef int (*HXCommFn)(long int Nlocal, realtype t, N_Vector y, void *user_data);

/* Creates the preconditioner for a block of Nlocal components (the length
 * of the vectors' local arrays, which it works on): columns are
 * grouped by the half-bandwidths mudq, mldq, the band mukeep, mlkeep is
 * stored and factored (all clamped to 0 to Nlocal - 1), dqrely is the
 * relative increment (sqrt(uround) when not positive); cfn may be NULL.
 * Installs it in the attached Krylov solver, which releases it. Returns
 * HXSPILS_SUCCESS, HXSPILS_MEM_NULL, HXSPILS_LMEM_NULL (no Krylov solver),
 * HXSPILS_ILL_INPUT (the vectors lack N_VGetArrayPointer, or gloc is
 * NULL) or HXSPILS_MEM_FAIL (also for Nlocal < 1). */
int HXBBDPrecInit(void *halyx_mem, long int Nlocal, long int mudq, long int mldq,
                  long int mukeep, long int mlkeep, realtype dqrely, HXLocalFn gloc,
                  HXCommFn cfn);

/* New grouping bandwidths and increment for the next integration; the
 * kept band stays. Resets the count of g calls. */
int HXBBDPrecReInit(void *halyx_mem, long int mudq, long int mldq, realtype dqrely);

/* Real and integer words of its matrices and pivots. */
int HXBBDPrecGetWorkSpace(void *halyx_mem, long int *lenrwBBDP, long int *leniwBBDP);

/* Calls of g made by its difference quotients. */
int HXBBDPrecGetNumGfnEvals(void *halyx_mem, long int *ngevalsBBDP);

/* ---- backward problems (halyxa.h) ----
 * The local and communication functions of a backward problem are given
 * the forward solution y at t, interpolated from the checkpointed pass,
 * beside the backward state yB; their data is the problem's own. */
typedef int (*HXLocalFnB)(long int NlocalB, realtype t, N_Vector y, N_Vector yB, N_Vector gB,
                          void *user_dataB);
typedef int (*HXCommFnB)(long int NlocalB, realtype t, N_Vector y, N_Vector yB, void *user_dataB);

/* HXBBDPrecInit and HXBBDPrecReInit for backward problem which of the
 * forward memory halyx_mem; glocB is required, cfnB may be NULL. Also
 * HXSPILS_NO_ADJ, and HXSPILS_ILL_INPUT for a bad which. */
int HXBBDPrecInitB(void *halyx_mem, int which, long int NlocalB, long int mudqB, long int mldqB,
                   long int mukeepB, long int mlkeepB, realtype dqrelyB, HXLocalFnB glocB,
                   HXCommFnB cfnB);
int HXBBDPrecReInitB(void *halyx_mem, int which, long int mudqB, long int mldqB, realtype dqrelyB);

#ifdef __cplusplus
}
#endif

#endif
