/*
 * Test helpers shared by every suite: owning handles for vectors, matrices
 * and integrator memories, and an error handler that records every report
 * of the integrator.
 */
#ifndef HX_TEST_UTIL_H
#define HX_TEST_UTIL_H

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halyxs/halyxs.h"
#include "nvector/nvector_serial.h"
#include "quandris/quandris_direct.h"

namespace hxtest {

struct VecDeleter {
  void operator()(N_Vector v) const { N_VDestroy(v); }
};
using Vec = std::unique_ptr<_generic_N_Vector, VecDeleter>;

Vec NewVec(long n, realtype value = 0.0);
Vec MakeVec(std::initializer_list<realtype> values);
Vec MakeVec(const std::vector<realtype> &values);
inline realtype &At(N_Vector v, long i) { return NV_Ith_S(v, i); }
std::vector<realtype> Values(N_Vector v);

struct MatDeleter {
  void operator()(DlsMat A) const { DestroyMat(A); }
};
using Mat = std::unique_ptr<_DlsMat, MatDeleter>;

struct MemDeleter {
  void operator()(void *mem) const { HalyxFree(&mem); }
};
using Mem = std::unique_ptr<void, MemDeleter>;

/* One report as the handler received it. */
struct Report {
  int code;
  std::string module;
  std::string function;
  std::string message;
};

/* Installs itself as the error handler of a memory and keeps every
 * report; must outlive the memory's last report. */
class ErrorLog {
 public:
  void Attach(void *mem);
  const std::vector<Report> &reports() const { return reports_; }
  /* Reports other than warnings. */
  std::vector<Report> Errors() const;
  std::vector<Report> Warnings() const;
  void Clear() { reports_.clear(); }

 private:
  static void Handler(int code, const char *module, const char *function, char *msg,
                      void *data);
  std::vector<Report> reports_;
};

/* Checks that the last report is an error of the integrator module with
 * these code, function and message. */
::testing::AssertionResult LastErrorIs(const ErrorLog &log, int code, const std::string &function,
                                       const std::string &message);

/* Reads everything written to a stream opened by open_memstream. */
class MemStream {
 public:
  MemStream();
  ~MemStream();
  MemStream(const MemStream &) = delete;
  MemStream &operator=(const MemStream &) = delete;
  FILE *file() { return file_; }
  std::string Text();

 private:
  FILE *file_ = nullptr;
  char *buffer_ = nullptr;
  size_t size_ = 0;
};

}  // namespace hxtest

#endif
