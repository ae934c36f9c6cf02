/*
 * Checks shared by the tests of the preconditioner modules: a public call
 * refused with its code and report, with a Krylov or a dense solver
 * attached, and an init refused for vectors without an array pointer.
 */
#ifndef HX_PREC_MODULE_H
#define HX_PREC_MODULE_H

#include "support/hx_test_util.h"

namespace hxtest {

struct PrecCallCase {
  const char *name;
  bool krylov;     /* SPGMR attached, else the dense solver */
  bool nullMem;    /* called with no integrator memory */
  int (*call)(void *mem);
  int code;
  const char *function;
  const char *message;
};

/* Attaches the solver of c to mem (system size n), runs c.call and checks
 * its result and, with a memory, the last report under module. */
void ExpectRefusedCall(void *mem, long n, ErrorLog &log, const PrecCallCase &c,
                       const char *module);

/* With SPGMR attached and the template vector lacking N_VGetArrayPointer,
 * init is refused with HXSPILS_ILL_INPUT and message under module and
 * function, and no preconditioner is left installed. */
void ExpectArrayPointerRequired(void *mem, ErrorLog &log, int (*init)(void *mem),
                                const char *module, const char *function,
                                const char *message);

}  // namespace hxtest

#endif
