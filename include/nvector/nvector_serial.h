/*
 * The serial vector: a contiguous array of doubles in this process.
 */
#ifndef NVECTOR_SERIAL_H
#define NVECTOR_SERIAL_H

#include "quandris/quandris_nvector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Content of a serial vector. */
struct _N_VectorContent_Serial {
  long int length;     /* number of components */
  booleantype own_data; /* 1 when data was allocated here and is freed here */
  realtype *data;      /* the components; none when length <= 0 or empty */
};
/* The typedef names a pointer, so sizeof on it gives the size of a pointer and not that of the
   record. */
typedef struct _N_VectorContent_Serial *N_VectorContent_Serial;

/* The cast is unchecked: on a parallel vector, whose content has a second long int ahead of
   own_data, the field macros below would read the wrong members. */
#define NV_CONTENT_S(v) ((N_VectorContent_Serial)((v)->content))
#define NV_LENGTH_S(v) (NV_CONTENT_S(v)->length)
/* Expands to an lvalue, as NV_DATA_S does; replacing the data pointer by assignment leaves this
   flag as it was, though it decides whether the array is freed. */
#define NV_OWN_DATA_S(v) (NV_CONTENT_S(v)->own_data)
#define NV_DATA_S(v) (NV_CONTENT_S(v)->data)
/* Zero-based and without a bounds check: i must lie in 0 .. length - 1. */
#define NV_Ith_S(v, i) (NV_DATA_S(v)[i])

N_Vector N_VNewEmpty_Serial(long int length);
N_Vector N_VNew_Serial(long int length);
N_Vector N_VMake_Serial(long int length, realtype *v_data);
N_Vector *N_VCloneVectorArray_Serial(int count, N_Vector w);
N_Vector *N_VCloneVectorArrayEmpty_Serial(int count, N_Vector w);
/* A handle array stores no length of its own, so count has to match the one it was created with. */
void N_VDestroyVectorArray_Serial(N_Vector *vs, int count);
void N_VPrint_Serial(N_Vector x);

N_Vector N_VCloneEmpty_Serial(N_Vector w);
N_Vector N_VClone_Serial(N_Vector w);
void N_VDestroy_Serial(N_Vector v);
void N_VSpace_Serial(N_Vector v, long int *lrw, long int *liw);
realtype *N_VGetArrayPointer_Serial(N_Vector v);
void N_VSetArrayPointer_Serial(realtype *v_data, N_Vector v);
/* z may be x or y itself, since the column updates described in quandris_nvector.h rely on such
   in-place sums. */
void N_VLinearSum_Serial(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z);
void N_VConst_Serial(realtype c, N_Vector z);
void N_VProd_Serial(N_Vector x, N_Vector y, N_Vector z);
void N_VDiv_Serial(N_Vector x, N_Vector y, N_Vector z);
void N_VScale_Serial(realtype c, N_Vector x, N_Vector z);
void N_VAbs_Serial(N_Vector x, N_Vector z);
void N_VInv_Serial(N_Vector x, N_Vector z);
void N_VAddConst_Serial(N_Vector x, realtype b, N_Vector z);
realtype N_VDotProd_Serial(N_Vector x, N_Vector y);
realtype N_VMaxNorm_Serial(N_Vector x);
realtype N_VWrmsNorm_Serial(N_Vector x, N_Vector w);
realtype N_VWrmsNormMask_Serial(N_Vector x, N_Vector w, N_Vector id);
realtype N_VMin_Serial(N_Vector x);
realtype N_VWL2Norm_Serial(N_Vector x, N_Vector w);
realtype N_VL1Norm_Serial(N_Vector x);
void N_VCompare_Serial(realtype c, N_Vector x, N_Vector z);
booleantype N_VInvTest_Serial(N_Vector x, N_Vector z);
booleantype N_VConstrMask_Serial(N_Vector c, N_Vector x, N_Vector m);
realtype N_VMinQuotient_Serial(N_Vector num, N_Vector denom);
/* zn holds q + 1 vectors. With q = 2, inverse 0 and components 1, 2, 3, the updates give 5, then
   6, then 8, leaving 6, 8, 3. */
booleantype N_VPascalSum_Serial(int q, booleantype inverse, N_Vector *zn);
booleantype N_VScaleAddColumns_Serial(int q, const realtype *l, N_Vector x, N_Vector *zn);

#ifdef __cplusplus
}
#endif

#endif
