/*
 * The mode table of the module entry: which operation each mode runs,
 * with which action, how many inputs it reads and where its status goes.
 */
#ifndef HXG_MODES_H
#define HXG_MODES_H

#include <vector>

#include "hxg.h"

/* An operation of the gateway. action is 0 for a first initialization and
 * 1 for a re-initialization; in holds the inputs after the mode. Returns
 * the status it wrote. */
typedef int (*hxgOperationFn)(int action, int nlhs, mxArray *plhs[], int nin,
                              const mxArray *in[]);

struct hxgModeEntry {
  int mode;
  const char *operation;  /* the gateway operation, e.g. "HXG_Solve" */
  const char *function;   /* the integrator operation it stands for, used in reports */
  int action;             /* 0 first initialization, 1 re-initialization */
  int ninputs;            /* inputs read after the mode */
  int status_output;      /* output slot of the status; -1 when the mode has none */
  int needs_problem;      /* 1: refused until a forward problem is set up */
  hxgOperationFn op;      /* none while the operation is not built */
  int no_registry;        /* 1: answered without a registry, which it leaves as it
                             is (also from inside a user function) */
};

const std::vector<hxgModeEntry> &hxgModeTable(void);

#endif
