/*
 * Reading single fields of a host option structure: numbers, flags,
 * keywords, and functions or data stored in a problem record. A field that
 * is missing or empty is "absent"; a field of the wrong form is reported
 * (code HXG_ERROR, the reader's function name) and gives HXG_FIELD_BAD.
 */
#ifndef HXG_FIELDS_H
#define HXG_FIELDS_H

#include "hxg.h"

enum { HXG_FIELD_BAD = -1, HXG_FIELD_ABSENT = 0, HXG_FIELD_READ = 1 };

/* One keyword of a string option and the code it stands for. */
struct hxgKeyword {
  const char *name;
  int value;
};

class hxgOptionFields {
 public:
  /* function names the reader in reports, e.g. "HalyxInit/HalyxReInit". */
  hxgOptionFields(const mxArray *options, const char *function)
      : options_(options), function_(function) {}

  /* True when the structure itself is empty (or missing): all defaults. */
  bool empty() const;

  /* Reports a structure that is neither empty nor a structure; false then. */
  bool checkStructure() const;

  /* The field's value from element 0, or none when missing or empty. */
  const mxArray *get(const char *name) const;

  /* Reports fmt with the reader's function name; returns HXG_FIELD_BAD. */
  int fail(const char *fmt, ...) const __attribute__((format(printf, 2, 3)));

  /* The first element of a real numeric field; integers are truncated
   * toward zero (and limited to their type's range). */
  int number(const char *name, double *v) const;
  int integer(const char *name, int *v) const;
  int longInteger(const char *name, long int *v) const;

  /* A host logical; true when it is a logical scalar true. */
  int flag(const char *name, int *v) const;

  /* A string compared exactly with the keywords of table (ended by a null
   * name). parse is the start of the unreadable message, "Cannot parse" or
   * "Could not parse"; another text gives "NAME has an illegal value.". */
  int keyword(const char *name, const hxgKeyword *table, const char *parse, int *v) const;

  /* Any value, stored as a persistent duplicate in *field. */
  int hostValue(const char *name, mxArray **field) const;

 private:
  const mxArray *options_;
  const char *function_;
};

#endif
