/*
 * Interpreter housekeeping after a caught host error (see hxg_interp.h).
 */
#include <octave/interpreter.h>

#include "hxg_interp.h"

void hxgRecoverInterpreter(void) {
  octave::interpreter *interp = octave::interpreter::the_interpreter();
  if (interp != nullptr) interp->recover_from_exception();
}
