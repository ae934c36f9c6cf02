/*
 * A temporary vector of the gateway that is destroyed on every path,
 * including when an error report ends the host call.
 */
#ifndef HXG_VECTOR_H
#define HXG_VECTOR_H

#include <memory>

#include "quandris/quandris_nvector.h"

struct hxgVectorDeleter {
  void operator()(N_Vector v) const { N_VDestroy(v); }
};

using hxgOwnedVector = std::unique_ptr<struct _generic_N_Vector, hxgVectorDeleter>;

#endif
