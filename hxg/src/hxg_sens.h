/*
 * Forward sensitivities in the gateway: the reader of the sensitivity
 * options, the set-up (modes 3 and 13) and the switch that turns them off
 * (mode 18), the callback of a user sensitivity right-hand side, the
 * parameter array that the difference quotients perturb, and the
 * sensitivities' parts of the solve, the queries and the statistics.
 */
#ifndef HXG_SENS_H
#define HXG_SENS_H

#include <cstddef>
#include <string>
#include <vector>

#include "hxg.h"

/* Tolerance kinds of the sensitivity options. */
enum { HXG_SENS_TOL_SS = 0, HXG_SENS_TOL_SV = 1, HXG_SENS_TOL_EE = 2 };

/* Sensitivity options. */
struct hxgFSAOptions {
  int ism;                      /* corrector: 1 simultaneous, 2 staggered */
  int dqtype;                   /* difference quotients: 1 centered, 2 forward */
  int errconS;                  /* 1: sensitivities under error control */
  int itolS;                    /* HXG_SENS_TOL_* */
  double rho;                   /* switch between joint and separate perturbation */
  double reltolS;               /* relative tolerance, read with "RelTol" only */
  std::string pfield_name;      /* field of the user data holding p; empty: none */
  std::vector<int> plist;       /* Ns parameter indices, 0-based; empty: none */
  std::vector<double> pbar;     /* Ns parameter scales; empty: none */
  std::vector<double> SabstolS; /* one absolute tolerance per sensitivity */
  std::vector<double> VabstolS; /* N-by-Ns absolute tolerances, column by column */
};

/* ns is the number of sensitivities being set up, which the record takes
 * only once the integrator has them. Reports with the function name
 * "HalyxSensInit/HalyxSensReInit"; 0, or -1 after a report. */
int get_FSAOptions(const mxArray *options, hxgPbData thisPb, int ns, hxgFSAOptions *opts);

/* The parameters of the difference quotients, kept by the forward record
 * (its sensp) from the sensitivity set-up on: the integrator perturbs the
 * parameter array in place, and that array is the data of the field
 * "ParamField" of the user data, so that the user's functions see the
 * perturbed values. */
struct hxgSensParams {
  std::string field;          /* "ParamField"; empty when not given */
  std::vector<double> pbar;   /* "ParamScales"; empty: none */
  std::vector<int> plist;     /* "ParamList", 0-based; empty: none */
  long int needed;            /* elements the array must have: 1 + largest index */
};
void hxgFreeSensParams(hxgPbData pb);

/* While sensitivities with "ParamField" are on, the forward record's user
 * data may be replaced only by data that has the parameter field:
 * hxgSensUserDataUsable tells, with the reason in why, before the
 * replacement. New data from a user function then takes the record's
 * parameter array in place of its own field (hxgSensKeepParams, before
 * the old data is released): the integrator may be in the middle of a
 * difference quotient and holds the array. New data given between solves
 * ("UserData" of a re-initialization or of HalyxSet) brings its values:
 * once it is stored, hxgSensFollowUserData points the integrator's array
 * at a copy of its field that the record owns. */
bool hxgSensUserDataUsable(hxgPbData pb, const mxArray *data, char *why, size_t size);
void hxgSensKeepParams(hxgPbData pb, mxArray *new_data);
void hxgSensFollowUserData(hxgPbData pb);

/* The operations of modes 3, 13 and 18. */
int HXG_SensInitialization(int action, int nlhs, mxArray *plhs[], int nrhs,
                           const mxArray *prhs[]);
int HXG_SensToggleOff(int action, int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* The integrator's callback for a user sensitivity right-hand side (all
 * sensitivities at once), through the dispatcher "hxg_rhsS". */
int mxW_HalyxSensRhs(int Ns, realtype t, N_Vector y, N_Vector ydot, N_Vector *yS,
                     N_Vector *ySdot, void *user_data, N_Vector tmp1, N_Vector tmp2);

/* The solve's sensitivity output: an n-by-ns-by-ntout array, and the
 * record's YS stored as its column k. */
mxArray *hxgSensOutput(hxgPbData pb, long int ntout);
void hxgStoreSens(hxgPbData pb, mxArray *out, long int k);

/* "FSAInfo" of the statistics, none without sensitivities; 0 or -1. */
int hxgSensInfo(void *mem, hxgPbData pb, mxArray **info);

/* The queries of mode 32: the k-th derivative at t of the sensitivities'
 * interpolating polynomials, and the sensitivities at the time of the last
 * return; n-by-ns matrices, status 0 or -1. */
int hxgGetSensDky(hxgPbData pb, double t, int k, mxArray **value);
int hxgGetSens(hxgPbData pb, mxArray **value);

#endif
