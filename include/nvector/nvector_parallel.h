/*
 * The parallel vector: a global vector distributed over the processes of an
 * MPI communicator, each process owning one contiguous block. Element-wise
 * operations act on the local block; reductions combine the local results
 * with MPI collectives, so they must be called by every process of the
 * communicator. Constructors and clones are collective as well.
 */
#ifndef NVECTOR_PARALLEL_H
#define NVECTOR_PARALLEL_H

#include <mpi.h>

#include "quandris/quandris_nvector.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Content of a parallel vector. */
struct _N_VectorContent_Parallel {
  long int local_length;  /* components owned by this process */
  long int global_length; /* sum of the local lengths over the communicator */
  booleantype own_data;   /* 1 when data was allocated here and is freed here */
  realtype *data;         /* the local block; none when local_length is 0 or empty */
  MPI_Comm comm;          /* the processes sharing the vector (not owned) */
};
typedef struct _N_VectorContent_Parallel *N_VectorContent_Parallel;

#define NV_CONTENT_P(v) ((N_VectorContent_Parallel)((v)->content))
#define NV_LOCLENGTH_P(v) (NV_CONTENT_P(v)->local_length)
#define NV_GLOBLENGTH_P(v) (NV_CONTENT_P(v)->global_length)
#define NV_OWN_DATA_P(v) (NV_CONTENT_P(v)->own_data)
#define NV_DATA_P(v) (NV_CONTENT_P(v)->data)
#define NV_COMM_P(v) (NV_CONTENT_P(v)->comm)
#define NV_Ith_P(v, i) (NV_DATA_P(v)[i])

/* Constructors check that no local length is negative, that every process
 * names the same global length and that the local lengths add up to it;
 * otherwise every process returns none and says why on stderr. A process
 * passing MPI_COMM_NULL returns none at once without communicating. */
N_Vector N_VNewEmpty_Parallel(MPI_Comm comm, long int local_length, long int global_length);
N_Vector N_VNew_Parallel(MPI_Comm comm, long int local_length, long int global_length);
N_Vector N_VMake_Parallel(MPI_Comm comm, long int local_length, long int global_length,
                          realtype *v_data);
N_Vector *N_VCloneVectorArray_Parallel(int count, N_Vector w);
N_Vector *N_VCloneVectorArrayEmpty_Parallel(int count, N_Vector w);
void N_VDestroyVectorArray_Parallel(N_Vector *vs, int count);
void N_VPrint_Parallel(N_Vector x);

/* The table. Operations taking several vectors check that they share the
 * communicator and the local length; a mismatch cannot be returned, so it
 * is reported on stderr and the run is aborted rather than left to read
 * past a block or to wait in a collective that another process skips. */
N_Vector N_VCloneEmpty_Parallel(N_Vector w);
N_Vector N_VClone_Parallel(N_Vector w);
void N_VDestroy_Parallel(N_Vector v);
void N_VSpace_Parallel(N_Vector v, long int *lrw, long int *liw);
realtype *N_VGetArrayPointer_Parallel(N_Vector v);
void N_VSetArrayPointer_Parallel(realtype *v_data, N_Vector v);
void N_VLinearSum_Parallel(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z);
void N_VConst_Parallel(realtype c, N_Vector z);
void N_VProd_Parallel(N_Vector x, N_Vector y, N_Vector z);
void N_VDiv_Parallel(N_Vector x, N_Vector y, N_Vector z);
void N_VScale_Parallel(realtype c, N_Vector x, N_Vector z);
void N_VAbs_Parallel(N_Vector x, N_Vector z);
void N_VInv_Parallel(N_Vector x, N_Vector z);
void N_VAddConst_Parallel(N_Vector x, realtype b, N_Vector z);
realtype N_VDotProd_Parallel(N_Vector x, N_Vector y);
realtype N_VMaxNorm_Parallel(N_Vector x);
realtype N_VWrmsNorm_Parallel(N_Vector x, N_Vector w);
realtype N_VWrmsNormMask_Parallel(N_Vector x, N_Vector w, N_Vector id);
realtype N_VMin_Parallel(N_Vector x);
realtype N_VWL2Norm_Parallel(N_Vector x, N_Vector w);
realtype N_VL1Norm_Parallel(N_Vector x);
void N_VCompare_Parallel(realtype c, N_Vector x, N_Vector z);
booleantype N_VInvTest_Parallel(N_Vector x, N_Vector z);
booleantype N_VConstrMask_Parallel(N_Vector c, N_Vector x, N_Vector m);
realtype N_VMinQuotient_Parallel(N_Vector num, N_Vector denom);
booleantype N_VPascalSum_Parallel(int q, booleantype inverse, N_Vector *zn);
booleantype N_VScaleAddColumns_Parallel(int q, const realtype *l, N_Vector x, N_Vector *zn);

#ifdef __cplusplus
}
#endif

#endif
