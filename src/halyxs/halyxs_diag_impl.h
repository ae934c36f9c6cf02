/*
 * Private part of the diagonal solver: the record that the integrator's
 * hx_lmem points to while it is attached (kind HX_LS_DIAG), and its slot
 * routines, which the tests call directly to drive single setups and
 * solves.
 */
#ifndef HALYXS_DIAG_IMPL_H
#define HALYXS_DIAG_IMPL_H

#include "halyxs/halyxs_diag.h"
#include "halyxs_impl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Module tag of the reports. */
#define HXDIAG_MODULE "HXDIAG"

/* Message texts. */
#define MSGDG_HXMEM_NULL "Integrator memory is NULL."
#define MSGDG_BAD_NVECTOR "A required vector operation is not implemented."
#define MSGDG_MEM_FAIL "A memory request failed."
#define MSGDG_LMEM_NULL "HXDIAG memory is NULL."
#define MSGDG_RHSFUNC_FAILED "The right-hand side routine failed in an unrecoverable manner."

typedef struct HXDiagMemRec {
  realtype di_gammasv;    /* gamma with which di_M was last formed */
  N_Vector di_M;          /* inverse of the diagonal of I - di_gammasv J */
  N_Vector di_bit;        /* 1 where the perturbation was significant, else 0 */
  N_Vector di_bitcomp;    /* di_bit - 1: 0 where significant, else -1 */
  long int di_nfeDI;      /* rhs calls made by this solver */
  long int di_last_flag;  /* result of the last setup or solve */
} *HXDiagMem;

/* The slots (signatures of the linear-solver contract). */
int HXDiagInit(HalyxMem hx_mem);
int HXDiagSetup(HalyxMem hx_mem, int convfail, N_Vector ypred, N_Vector fpred, int *jcurPtr,
                N_Vector vtemp1, N_Vector vtemp2, N_Vector vtemp3);
int HXDiagSolve(HalyxMem hx_mem, N_Vector b, N_Vector weight, N_Vector ycur, N_Vector fcur);
void HXDiagFree(HalyxMem hx_mem);

#ifdef __cplusplus
}
#endif

#endif
