/*
 * Reading the plain inputs of a mode (strings, scalars, real arrays). The
 * front-end functions always pass well-formed inputs; these checks keep a
 * direct call with a wrong input from being misread.
 */
#ifndef HXG_INPUTS_H
#define HXG_INPUTS_H

#include <string>

#include "hxg.h"
#include "hxg_fields.h"

/* Results of hxgInputKeyword. */
enum { HXG_KEYWORD_UNREADABLE = -1, HXG_KEYWORD_ILLEGAL = 0, HXG_KEYWORD_FOUND = 1 };

/* A character array as a string; false for anything else. */
bool hxgInputString(const mxArray *a, std::string *s);

/* A string compared exactly with the keywords of table. */
int hxgInputKeyword(const mxArray *a, const hxgKeyword *table, int *v);

/* The first element of a real numeric, non-empty array. */
bool hxgInputScalar(const mxArray *a, double *v);

/* The first element of a real numeric, non-empty array, truncated toward
 * zero to an int; values beyond the int range are clamped to it, and NaN
 * gives the smallest int, which no key or order accepts. */
bool hxgInputInt(const mxArray *a, int *v);

/* A full, real double array (possibly empty). */
bool hxgInputDoubleArray(const mxArray *a);

#endif
