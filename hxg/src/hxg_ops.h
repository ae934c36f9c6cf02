/*
 * The gateway's operations behind the modes of the module entry. Each
 * takes the action (0 first initialization, 1 re-initialization), the
 * output slots and the inputs after the mode, writes its status into its
 * status output and returns it (0 or -1; the solve returns the
 * integrator's last flag).
 */
#ifndef HXG_OPS_H
#define HXG_OPS_H

#include "hxg.h"

int HXG_Initialization(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
int HXG_QuadInitialization(int action, int nlhs, mxArray *plhs[], int nrhs,
                           const mxArray *prhs[]);
int HXG_Solve(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
int HXG_SolveSteps(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
int HXG_Get(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
int HXG_Set(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
/* Shared by the forward and backward set-ups (hxg_forward.cpp): the
 * method and iteration keywords, 0 or -1 after a report; an initial time
 * (finite real scalar) and initial values (real double array), named
 * t_name and y_name in the reports. */
int hxgReadMethods(const mxArray *lmm_in, const mxArray *nls_in, const char *function, int *lmm,
                   int *iter);
bool hxgReadInitialValues(const mxArray *t0_in, const mxArray *y0_in, const char *function,
                          const char *t_name, const char *y_name, double *t0);

int HXG_Stats(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#endif
