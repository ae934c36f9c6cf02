/*
 * The rows of the option table (hxg_option_table.h) as plain values, for
 * the gateway's sources that work with the interpreter's own types and
 * cannot include the MEX header.
 */
#ifndef HXG_OPTION_ROWS_H
#define HXG_OPTION_ROWS_H

/* The number of rows; for row k its name, the name of its structure
 * ("integrator", ...), whether it holds a user function and, for one, the
 * results to ask for when the function does not declare them. */
int hxgOptionRowCount(void);
const char *hxgOptionRowName(int k);
const char *hxgOptionRowStructure(int k);
bool hxgOptionRowIsFunction(int k);
int hxgOptionRowResults(int k);

#endif
