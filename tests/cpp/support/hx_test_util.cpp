/*
 * Test helpers: owning vector handles and the recording error handler.
 */
#include "support/hx_test_util.h"

#include <cstdio>
#include <cstdlib>

namespace hxtest {

Vec NewVec(long n, realtype value) {
  Vec v(N_VNew_Serial(n));
  N_VConst(value, v.get());
  return v;
}

Vec MakeVec(const std::vector<realtype> &values) {
  Vec v(N_VNew_Serial(static_cast<long>(values.size())));
  for (size_t i = 0; i < values.size(); i++) NV_Ith_S(v.get(), i) = values[i];
  return v;
}

Vec MakeVec(std::initializer_list<realtype> values) {
  // Naming the vector type selects the other overload; passing the list on as it is would call
  // this one again.
  return MakeVec(std::vector<realtype>(values));
}

// Copies the entries, so the result stays valid after v is changed or destroyed.
std::vector<realtype> Values(N_Vector v) {
  const realtype *d = NV_DATA_S(v);
  return std::vector<realtype>(d, d + NV_LENGTH_S(v));
}

std::string PrintedMat(DlsMat A) {
  ::testing::internal::CaptureStdout();
  PrintMat(A);
  return ::testing::internal::GetCapturedStdout();
}

void ExpectRecordLayout(DlsMat A, int type, long M, long N, long ldim, long ldata) {
  EXPECT_EQ(A->type, type);
  EXPECT_EQ(A->M, M);
  EXPECT_EQ(A->N, N);
  EXPECT_EQ(A->ldim, ldim);
  EXPECT_EQ(A->ldata, ldata);
  // Columns lie one after another in data, ldim apart: with ldim = 6, column 4 starts at data +
  // 24.
  for (long j = 0; j < N; j++) EXPECT_EQ(A->cols[j], A->data + ldim * j) << "column " << j;
}

// Handler is static, so the object travels as the data pointer; the log must stay at the same
// address while it is attached.
void ErrorLog::Attach(void *mem) { HalyxSetErrHandlerFn(mem, Handler, this); }

void ErrorLog::Handler(int code, const char *module, const char *function, char *msg,
                       void *data) {
  // Report holds strings, so the texts are copied and do not depend on the caller's buffers
  // afterwards.
  static_cast<ErrorLog *>(data)->reports_.push_back({code, module, function, msg});
}

std::vector<Report> ErrorLog::Errors() const {
  std::vector<Report> out;
  for (const Report &r : reports_)
    if (r.code != HX_WARNING) out.push_back(r);
  return out;
}

std::vector<Report> ErrorLog::Warnings() const {
  std::vector<Report> out;
  for (const Report &r : reports_)
    if (r.code == HX_WARNING) out.push_back(r);
  return out;
}

::testing::AssertionResult LastErrorIs(const ErrorLog &log, int code, const std::string &function,
                                       const std::string &message) {
  // Calling back() on an empty vector is undefined, so this case is answered first.
  if (log.reports().empty()) return ::testing::AssertionFailure() << "no report was made";
  const Report &r = log.reports().back();
  if (r.code == code && r.module == "HALYXS" && r.function == function && r.message == message)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "last report was (" << r.code << ", " << r.module << ", " << r.function << ", \""
         << r.message << "\"), expected (" << code << ", HALYXS, " << function << ", \""
         << message << "\")";
}

// The stream keeps the addresses of buffer_ and size_ and updates both on flush or close, which is
// why the object cannot be copied.
MemStream::MemStream() { file_ = open_memstream(&buffer_, &size_); }

MemStream::~MemStream() {
  // Close before freeing: closing flushes, which may still move the buffer and update buffer_.
  if (file_ != nullptr) std::fclose(file_);
  std::free(buffer_);
}

std::string MemStream::Text() {
  // Until this flush, buffer_ and size_ may lag behind what was written. Text is not consumed, so
  // a later call returns it again with any additions.
  std::fflush(file_);
  return std::string(buffer_, size_);
}

}  // namespace hxtest
