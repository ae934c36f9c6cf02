/*
 * Backward problems of the adjoint module in the gateway: the list of
 * backward records, their set-up (modes 5 and 15), the adjoint set-up
 * (modes 4 and 14), their quadratures (modes 6 and 16), the backward solve (mode 21), their statistics
 * (mode 31), and the forward step that stores checkpoints while the
 * adjoint module is on.
 */
#ifndef HXG_BACKWARD_H
#define HXG_BACKWARD_H

#include "hxg.h"

#include "halyxs/halyxa.h"
#include "halyxs/halyxs_spils.h"

/* The backward record with the given idxB, or none after the report
 * "idxB has an illegal value." with the function name. */
hxgPbData hxgFindBackward(const mxArray *idxB, const char *function);

/* Unlinks the records whose creation in the integrator failed (index
 * -1): a report raised by the integrator ends the call before the set-up
 * can unlink them. */
void hxgDropUncreatedBackward(void);

/* The forward integrator call of the solves: through the checkpointed
 * driver while the adjoint module is on, which updates the checkpoint
 * count. */
int hxgForwardStep(void *mem, double tout, N_Vector yout, double *tret, int itask);

int HXG_AdjInitialization(int action, int nlhs, mxArray *plhs[], int nrhs,
                          const mxArray *prhs[]);
int HXG_InitializationB(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
int HXG_QuadInitializationB(int action, int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]);
int HXG_SolveB(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
int HXG_StatsB(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* Callbacks of backward problems: the right-hand side, the quadrature
 * integrand and the dense and band Jacobians, with the interpolated
 * forward state y. */
int mxW_HalyxRhsB(realtype t, N_Vector y, N_Vector yB, N_Vector yBdot, void *user_dataB);
int mxW_HalyxQUADfctB(realtype t, N_Vector y, N_Vector yB, N_Vector yQBdot, void *user_dataB);
/* The forms of both that read the forward sensitivities yS (the forward
 * record's ns vectors of its size n). */
int mxW_HalyxRhsBS(realtype t, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector yBdot,
                   void *user_dataB);
int mxW_HalyxQUADfctBS(realtype t, N_Vector y, N_Vector *yS, N_Vector yB, N_Vector yQBdot,
                       void *user_dataB);
int mxW_HalyxDenseJacB(long int NeqB, realtype t, N_Vector y, N_Vector yB, N_Vector fyB,
                       DlsMat JB, void *user_dataB, N_Vector tmp1B, N_Vector tmp2B,
                       N_Vector tmp3B);
int mxW_HalyxBandJacB(long int NeqB, long int mupperB, long int mlowerB, realtype t, N_Vector y,
                      N_Vector yB, N_Vector fyB, DlsMat JB, void *user_dataB, N_Vector tmp1B,
                      N_Vector tmp2B, N_Vector tmp3B);

/* Callbacks of backward problems with a Krylov solver: the user's
 * product and preconditioner, and the local and communication functions
 * of the band-block-diagonal preconditioner (hxgWrapKrylovB.cpp). */
int mxW_HalyxSpilsJacB(N_Vector vB, N_Vector JvB, realtype t, N_Vector y, N_Vector yB, N_Vector fyB,
                       void *user_dataB, N_Vector tmpB);
int mxW_HalyxSpilsPsetB(realtype t, N_Vector y, N_Vector yB, N_Vector fyB, booleantype jokB,
                        booleantype *jcurPtrB, realtype gammaB, void *user_dataB, N_Vector tmp1B,
                        N_Vector tmp2B, N_Vector tmp3B);
int mxW_HalyxSpilsPsolB(realtype t, N_Vector y, N_Vector yB, N_Vector fyB, N_Vector rB, N_Vector zB,
                        realtype gammaB, realtype deltaB, int lrB, void *user_dataB, N_Vector tmpB);
int mxW_HalyxBBDglocB(long int NlocalB, realtype t, N_Vector y, N_Vector yB, N_Vector gB,
                      void *user_dataB);
int mxW_HalyxBBDgcomB(long int NlocalB, realtype t, N_Vector y, N_Vector yB, void *user_dataB);

/* The inputs that the backward callbacks begin with: t, y (forward
 * size), yB. */
class hxgHostCall;
void hxgBackwardState(hxgHostCall &call, hxgPbData pb, double t, N_Vector y, N_Vector yB);
/* A backward user function of (t, y, yB) whose result, nB values, goes
 * into out. 0, or the flag the integrator gets. */
int hxgBackwardVectorFunction(const char *dispatcher, const char *what, const mxArray *fct,
                              realtype t, N_Vector y, N_Vector yB, N_Vector out, hxgPbData pb);

#endif
