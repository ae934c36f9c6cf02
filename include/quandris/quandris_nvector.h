/*
 * The generic vector: a content owned by one implementation and a table of
 * 25 operations. All arithmetic on state-sized data in the integrator, the
 * linear solvers and the kernels goes through the N_V dispatch functions,
 * which call the slot of the same name in the table of one argument.
 *
 * Two further slots are optional (NULL when a vector kind lacks them): the
 * column operations of a Nordsieck history done in one pass over memory.
 * They and their dispatch functions return 0 without doing anything when
 * they cannot do the work in one pass (a dispatch function also when a
 * vector involved lacks the slot or is of another kind); the caller then
 * does the same work with the required operations, column by column.
 */
#ifndef QUANDRIS_NVECTOR_H
#define QUANDRIS_NVECTOR_H

#include "quandris/quandris_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _generic_N_Vector_Ops *N_Vector_Ops;
typedef struct _generic_N_Vector *N_Vector;
typedef N_Vector *N_Vector_S;

/* Operation table, in slot order. */
struct _generic_N_Vector_Ops {
  N_Vector (*nvclone)(N_Vector);                                  /* 1  */
  N_Vector (*nvcloneempty)(N_Vector);                             /* 2  */
  void (*nvdestroy)(N_Vector);                                    /* 3  */
  void (*nvspace)(N_Vector, long int *, long int *);              /* 4  */
  realtype *(*nvgetarraypointer)(N_Vector);                       /* 5  */
  void (*nvsetarraypointer)(realtype *, N_Vector);                /* 6  */
  void (*nvlinearsum)(realtype, N_Vector, realtype, N_Vector, N_Vector); /* 7 */
  void (*nvconst)(realtype, N_Vector);                            /* 8  */
  void (*nvprod)(N_Vector, N_Vector, N_Vector);                   /* 9  */
  void (*nvdiv)(N_Vector, N_Vector, N_Vector);                    /* 10 */
  void (*nvscale)(realtype, N_Vector, N_Vector);                  /* 11 */
  void (*nvabs)(N_Vector, N_Vector);                              /* 12 */
  void (*nvinv)(N_Vector, N_Vector);                              /* 13 */
  void (*nvaddconst)(N_Vector, realtype, N_Vector);               /* 14 */
  realtype (*nvdotprod)(N_Vector, N_Vector);                      /* 15 */
  realtype (*nvmaxnorm)(N_Vector);                                /* 16 */
  realtype (*nvwrmsnorm)(N_Vector, N_Vector);                     /* 17 */
  realtype (*nvwrmsnormmask)(N_Vector, N_Vector, N_Vector);       /* 18 */
  realtype (*nvmin)(N_Vector);                                    /* 19 */
  realtype (*nvwl2norm)(N_Vector, N_Vector);                      /* 20 */
  realtype (*nvl1norm)(N_Vector);                                 /* 21 */
  void (*nvcompare)(realtype, N_Vector, N_Vector);                /* 22 */
  booleantype (*nvinvtest)(N_Vector, N_Vector);                   /* 23 */
  booleantype (*nvconstrmask)(N_Vector, N_Vector, N_Vector);      /* 24 */
  realtype (*nvminquotient)(N_Vector, N_Vector);                  /* 25 */
  /* optional */
  booleantype (*nvpascalsum)(int, booleantype, N_Vector *);       /* 26 */
  booleantype (*nvscaleaddcolumns)(int, const realtype *, N_Vector, N_Vector *); /* 27 */
};

/* A vector: the implementation's content and its own operation table. */
struct _generic_N_Vector {
  void *content;      /* implementation-specific content */
  N_Vector_Ops ops;   /* operation table, owned by the vector */
};

N_Vector N_VClone(N_Vector w);
N_Vector N_VCloneEmpty(N_Vector w);
void N_VDestroy(N_Vector v);
void N_VSpace(N_Vector v, long int *lrw, long int *liw);
realtype *N_VGetArrayPointer(N_Vector v);
void N_VSetArrayPointer(realtype *v_data, N_Vector v);
void N_VLinearSum(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z);
void N_VConst(realtype c, N_Vector z);
void N_VProd(N_Vector x, N_Vector y, N_Vector z);
void N_VDiv(N_Vector x, N_Vector y, N_Vector z);
void N_VScale(realtype c, N_Vector x, N_Vector z);
void N_VAbs(N_Vector x, N_Vector z);
void N_VInv(N_Vector x, N_Vector z);
void N_VAddConst(N_Vector x, realtype b, N_Vector z);
realtype N_VDotProd(N_Vector x, N_Vector y);
realtype N_VMaxNorm(N_Vector x);
realtype N_VWrmsNorm(N_Vector x, N_Vector w);
realtype N_VWrmsNormMask(N_Vector x, N_Vector w, N_Vector id);
realtype N_VMin(N_Vector x);
realtype N_VWL2Norm(N_Vector x, N_Vector w);
realtype N_VL1Norm(N_Vector x);
void N_VCompare(realtype c, N_Vector x, N_Vector z);
booleantype N_VInvTest(N_Vector x, N_Vector z);
booleantype N_VConstrMask(N_Vector c, N_Vector x, N_Vector m);
realtype N_VMinQuotient(N_Vector num, N_Vector denom);

/* Columns zn[0..q]: for k = 1..q, for j = q down to k, zn[j-1] += zn[j]
 * (or -= with inverse), each column update element by element exactly as
 * N_VLinearSum(1, zn[j-1], +-1, zn[j], zn[j-1]) does. 1 when done. */
booleantype N_VPascalSum(int q, booleantype inverse, N_Vector *zn);
/* zn[j] = l[j] x + zn[j] for j = 0..q, each exactly as
 * N_VLinearSum(l[j], x, 1, zn[j], zn[j]) does; x is none of the columns.
 * 1 when done. */
booleantype N_VScaleAddColumns(int q, const realtype *l, N_Vector x, N_Vector *zn);

/* Arrays of vectors: plain heap arrays of handles that own their vectors.
 * A count of 0 or less gives none; a failed clone leaves nothing behind. */
N_Vector *N_VCloneVectorArray(int count, N_Vector w);
N_Vector *N_VCloneEmptyVectorArray(int count, N_Vector w);
void N_VDestroyVectorArray(N_Vector *vs, int count);

#ifdef __cplusplus
}
#endif

#endif
