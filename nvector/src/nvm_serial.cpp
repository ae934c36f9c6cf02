/*
 * Vector creation for the gateway: all of its vectors are serial.
 */
#include "nvm.h"

#include "nvector/nvector_serial.h"

extern "C" void InitVectors(void) {}

extern "C" N_Vector NewVector(long int n) { return N_VNew_Serial(n); }
