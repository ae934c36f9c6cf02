/*
 * Checks shared by the tests of the preconditioner modules.
 */
#include "support/hx_prec_module.h"

#include <gtest/gtest.h>

#include "../../src/halyxs/halyxs_spils_impl.h"
#include "halyxs/halyxs_dense.h"
#include "halyxs/halyxs_spgmr.h"

namespace hxtest {

namespace {

bool LastReportIs(const ErrorLog &log, int code, const char *module, const char *function,
                  const char *message) {
  // An empty log has no last element to read, so a missing report counts as a mismatch.
  if (log.reports().empty()) return false;
  const Report &r = log.reports().back();
  return r.code == code && r.module == module && r.function == function && r.message == message;
}

}  // namespace

void ExpectRefusedCall(void *mem, long n, ErrorLog &log, const PrecCallCase &c,
                       const char *module) {
  if (c.krylov) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(HXSpgmr(mem, PREC_LEFT, 0), HXSPILS_SUCCESS);
  } else {
    ASSERT_EQ(HXDense(mem, n), HXDLS_SUCCESS);
  }
  // Clearing after the attachment ensures that the report checked below comes from the call under
  // test.
  log.Clear();
  EXPECT_EQ(c.call(c.nullMem ? nullptr : mem), c.code);
  // With a null memory only the return code is compared, since log is not expected to receive a
  // report.
  if (!c.nullMem) {
    EXPECT_TRUE(LastReportIs(log, c.code, module, c.function, c.message));
  }
}

void ExpectArrayPointerRequired(void *mem, ErrorLog &log, int (*init)(void *mem),
                                const char *module, const char *function,
                                const char *message) {
  ASSERT_EQ(HXSpgmr(mem, PREC_LEFT, 0), HXSPILS_SUCCESS);
  HalyxMem m = static_cast<HalyxMem>(mem);
  N_Vector_Ops ops = m->hx_tempv->ops;
  auto get = ops->nvgetarraypointer;
  // The operation is removed only for the init call and put back before the remaining checks,
  // because later users of the memory need it.
  ops->nvgetarraypointer = nullptr;
  EXPECT_EQ(init(mem), HXSPILS_ILL_INPUT);
  ops->nvgetarraypointer = get;
  EXPECT_TRUE(LastReportIs(log, HXSPILS_ILL_INPUT, module, function, message));
  // A refused init must not leave a preconditioner's free function behind in the solver memory.
  EXPECT_EQ(hxSpilsMemOf(m)->s_pfree, nullptr);
}

}  // namespace hxtest
