/*
 * Rootfinding: set-up of the user event functions g_i(t, y), the checks
 * the driver runs at the start of an integration, after a returned root
 * and after every step, and the location of the first sign change on the
 * dense-output interpolant of the last step.
 *
 * The location is a secant iteration kept bracketing by the "Illinois"
 * modification of regula falsi (Dowell and Jarratt, BIT 11 (1971)
 * 168-174): when the new point falls on the same side twice in a row,
 * the weight of the retained end is halved (or doubled), so that the
 * bracket shrinks from both sides. It ends when the bracket is no wider
 * than the time tolerance and returns its right end, so a reported root
 * is never before the crossing.
 */
#include <cstdlib>

#include "halyxs/halyxs_root.h"
#include "halyxs_root_impl.h"

namespace {

constexpr realtype ROOT_TOL_MARGIN = 100.0; /* ttol = 100 u (|tn| + |h|) */
constexpr realtype LOOK_AHEAD_MIN = 0.1;    /* hxRcheck1 looks at least 0.1 h ahead */

void hxSetTtol(HalyxMem mem) {
  mem->hx_ttol = ROOT_TOL_MARGIN * mem->hx_uround * (RAbs(mem->hx_tn) + RAbs(mem->hx_h));
}

/* One evaluation of the root functions; true on success. */
bool hxEvalG(HalyxMem mem, realtype t, N_Vector y, realtype *gout) {
  const int retval = mem->hx_gfun(t, y, gout, mem->hx_user_data);
  mem->hx_nge++;
  return retval == 0;
}

/* A function takes part in a search when it is active and the direction
 * of a crossing from its value at the left end is one it accepts. */
bool hxCounts(HalyxMem mem, int i) {
  return mem->hx_gactive[i] && mem->hx_rootdir[i] * mem->hx_glo[i] <= 0.0;
}

/* What the values gh at the right end of a bracket show against hx_glo. */
struct RootScan {
  bool zroot = false;  /* some counting function is exactly zero */
  bool sgnchg = false; /* some counting function changes sign */
  int imax = 0;        /* the sign change nearest the right end */
};

RootScan hxScan(HalyxMem mem, const realtype *gh) {
  RootScan scan;
  realtype maxfrac = 0.0;
  for (int i = 0; i < mem->hx_nrtfn; i++) {
    if (!hxCounts(mem, i)) continue;
    const realtype gl = mem->hx_glo[i];
    if (gh[i] == 0.0) {
      scan.zroot = true;
    } else if (gl * gh[i] < 0.0) {
      /* Fraction of the bracket, from the right, where the secant of g_i
       * crosses zero; the largest one is the crossing nearest the left. */
      const realtype gfrac = RAbs(gh[i] / (gh[i] - gl));
      if (gfrac > maxfrac) {
        maxfrac = gfrac;
        scan.imax = i;
        scan.sgnchg = true;
      }
    }
  }
  return scan;
}

void hxCopy(const realtype *from, realtype *to, int n) {
  for (int i = 0; i < n; i++) to[i] = from[i];
}

/* hx_iroots for a root at hx_thi: the direction of every counting
 * function that is zero there or changes sign over the bracket. */
void hxMarkRoots(HalyxMem mem) {
  for (int i = 0; i < mem->hx_nrtfn; i++) {
    mem->hx_iroots[i] = 0;
    if (!hxCounts(mem, i)) continue;
    const realtype gl = mem->hx_glo[i];
    const realtype gh = mem->hx_ghi[i];
    if (gh == 0.0 || gl * gh < 0.0) mem->hx_iroots[i] = (gl <= 0.0) ? 1 : -1;
  }
}

/* A point strictly inside the bracket, at least half the tolerance from
 * either end, for a secant point that came too close to one of them. */
realtype hxKeepInside(HalyxMem mem, realtype tmid) {
  const realtype tlo = mem->hx_tlo;
  const realtype thi = mem->hx_thi;
  const realtype ttol = mem->hx_ttol;
  const realtype fracint = RAbs(thi - tlo) / ttol;
  const realtype fracsub = (fracint > 5.0) ? 0.1 : 0.5 / fracint;
  if (RAbs(tmid - tlo) < 0.5 * ttol) tmid = tlo + fracsub * (thi - tlo);
  if (RAbs(thi - tmid) < 0.5 * ttol) tmid = thi - fracsub * (thi - tlo);
  return tmid;
}

/* Shrinks the bracket (hx_tlo, hx_thi], which holds a sign change of
 * function imax, until it is no wider than hx_ttol or a counting function
 * is exactly zero at its right end. */
int hxShrinkBracket(HalyxMem mem, int imax) {
  enum Side { NONE, LOW, HIGH };
  const int n = mem->hx_nrtfn;
  realtype alpha = 1.0;
  Side side = NONE;
  /* A bracket that is already narrow enough needs no trial point, and a
   * trial point inside it could not keep half a tolerance from its ends. */
  while (RAbs(mem->hx_thi - mem->hx_tlo) > mem->hx_ttol) {
    const Side sideprev = side;

    /* 1. Secant point, weighted by alpha towards one end. */
    const realtype glo = mem->hx_glo[imax];
    const realtype ghi = mem->hx_ghi[imax];
    realtype tmid =
        mem->hx_thi - (mem->hx_thi - mem->hx_tlo) * ghi / (ghi - alpha * glo);
    tmid = hxKeepInside(mem, tmid);

    /* 2. The functions at the trial point. */
    hxGetDky(mem, &mem->hx_stateHist, tmid, 0, mem->hx_y);
    if (!hxEvalG(mem, tmid, mem->hx_y, mem->hx_grout)) return HX_RTFUNC_FAIL;

    /* 3. Keep the half that holds the first crossing. */
    const RootScan scan = hxScan(mem, mem->hx_grout);
    if (scan.sgnchg) {
      mem->hx_thi = tmid;
      hxCopy(mem->hx_grout, mem->hx_ghi, n);
      imax = scan.imax;
      alpha = (sideprev == LOW) ? 0.5 * alpha : 1.0;
      side = LOW;
    } else if (scan.zroot) {
      mem->hx_thi = tmid;
      hxCopy(mem->hx_grout, mem->hx_ghi, n);
      break;
    } else {
      /* The crossing of imax lies in (tmid, thi], as g_imax kept its sign
       * over (tlo, tmid]. */
      mem->hx_tlo = tmid;
      hxCopy(mem->hx_grout, mem->hx_glo, n);
      alpha = (sideprev == HIGH) ? 2.0 * alpha : 1.0;
      side = HIGH;
    }
  }
  return HX_SUCCESS;
}

/* Releases the arrays and leaves rootfinding off. */
void hxRootsOff(HalyxMem mem) {
  hxRootFreeArrays(mem);
  mem->hx_nrtfn = 0;
  mem->hx_gfun = nullptr;
}

template <typename T>
bool hxAllocArray(T *&a, int n) {
  a = static_cast<T *>(std::calloc(static_cast<size_t>(n), sizeof(T)));
  return a != nullptr;
}

/* The six arrays, in the order of the record; on failure none is left. */
bool hxRootAllocArrays(HalyxMem mem, int n) {
  const bool ok = hxAllocArray(mem->hx_glo, n) && hxAllocArray(mem->hx_ghi, n) &&
                  hxAllocArray(mem->hx_grout, n) && hxAllocArray(mem->hx_iroots, n) &&
                  hxAllocArray(mem->hx_rootdir, n) && hxAllocArray(mem->hx_gactive, n);
  /* With hx_nrtfn still 0 the release takes nothing off the totals. */
  if (!ok) hxRootFreeArrays(mem);
  return ok;
}

int hxRootInitFail(HalyxMem mem, int code, const char *msg) {
  hxProcessError(mem, code, HX_MODULE, "HalyxRootInit", "%s", msg);
  return code;
}

void hxReportRootFailure(HalyxMem mem, const char *fname, realtype t) {
  hxProcessError(mem, HX_RTFUNC_FAIL, HX_MODULE, fname, MSGHX_RTFUNC_FAILED, t);
}

/* Returns the root found by a search to the caller. */
int hxReturnRoot(HalyxMem mem, realtype *tret) {
  mem->hx_irfnd = 1;
  mem->hx_tretlast = *tret = mem->hx_tlo;
  return HX_ROOT_RETURN;
}

}  // namespace

extern "C" {

int HalyxRootInit(void *halyx_mem, int nrtfn, HXRootFn g) {
  HalyxMem mem = hxMemOrReport(halyx_mem, "HalyxRootInit");
  if (mem == nullptr) return HX_MEM_NULL;
  const int nrt = (nrtfn < 0) ? 0 : nrtfn;

  /* A new count needs new arrays. */
  if (nrt != mem->hx_nrtfn && mem->hx_nrtfn > 0) hxRootsOff(mem);

  if (nrt == 0) {
    mem->hx_nrtfn = 0;
    mem->hx_gfun = nullptr;
    return HX_SUCCESS;
  }

  /* Same count: the arrays and the direction settings stay. */
  if (nrt == mem->hx_nrtfn) {
    if (g == nullptr) {
      hxRootsOff(mem);
      return hxRootInitFail(mem, HX_ILL_INPUT, MSGHX_NULL_G);
    }
    mem->hx_gfun = g;
    return HX_SUCCESS;
  }

  /* New count; hx_nrtfn is 0 here and stays so on failure. */
  if (g == nullptr) return hxRootInitFail(mem, HX_ILL_INPUT, MSGHX_NULL_G);
  if (!hxRootAllocArrays(mem, nrt)) return hxRootInitFail(mem, HX_MEM_FAIL, MSGHX_MEM_FAIL);
  mem->hx_nrtfn = nrt;
  mem->hx_gfun = g;
  for (int i = 0; i < nrt; i++) {
    mem->hx_rootdir[i] = 0;
    mem->hx_gactive[i] = 1;
  }
  mem->hx_lrw += 3 * nrt;
  mem->hx_liw += 3 * nrt;
  return HX_SUCCESS;
}

int hxRcheck1(HalyxMem mem) {
  const int n = mem->hx_nrtfn;
  for (int i = 0; i < n; i++) mem->hx_iroots[i] = 0;
  mem->hx_tlo = mem->hx_tn;
  hxSetTtol(mem);

  /* 1. The functions at the start point; the count restarts with the
   * integration. */
  mem->hx_nge = 0;
  if (!hxEvalG(mem, mem->hx_tlo, mem->hx_zn[0], mem->hx_glo)) return HX_RTFUNC_FAIL;

  /* 2. A function that is exactly zero at the start is not searched
   * until it leaves zero, so the start itself is never reported. Every
   * other one is searched, also if an earlier integration had left it
   * inactive. */
  bool zroot = false;
  for (int i = 0; i < n; i++) {
    mem->hx_gactive[i] = (mem->hx_glo[i] != 0.0);
    if (!mem->hx_gactive[i]) zroot = true;
  }
  if (!zroot) return HX_SUCCESS;

  /* 3. Look a little ahead on the first-order Taylor polynomial; whatever
   * is non-zero there starts its search from that value. */
  const realtype hratio = MAX(mem->hx_ttol / RAbs(mem->hx_h), LOOK_AHEAD_MIN);
  const realtype tplus = mem->hx_tlo + hratio * mem->hx_h;
  N_VLinearSum(1.0, mem->hx_zn[0], hratio, mem->hx_zn[1], mem->hx_y);
  if (!hxEvalG(mem, tplus, mem->hx_y, mem->hx_ghi)) return HX_RTFUNC_FAIL;
  for (int i = 0; i < n; i++) {
    if (!mem->hx_gactive[i] && mem->hx_ghi[i] != 0.0) {
      mem->hx_gactive[i] = 1;
      mem->hx_glo[i] = mem->hx_ghi[i];
    }
  }
  return HX_SUCCESS;
}

int hxRcheck2(HalyxMem mem) {
  const int n = mem->hx_nrtfn;

  /* 1. The functions at the returned root. */
  hxGetDky(mem, &mem->hx_stateHist, mem->hx_tlo, 0, mem->hx_y);
  if (!hxEvalG(mem, mem->hx_tlo, mem->hx_y, mem->hx_glo)) return HX_RTFUNC_FAIL;

  bool zero_at_root = false;
  for (int i = 0; i < n; i++) {
    mem->hx_iroots[i] = 0;
    if (mem->hx_gactive[i] && mem->hx_glo[i] == 0.0) zero_at_root = true;
  }
  if (!zero_at_root) return HX_SUCCESS;

  /* 2. Step just off the root; past the step end the interpolant is
   * extended by its first-order term. */
  hxSetTtol(mem);
  const realtype smallh = (mem->hx_h > 0.0) ? mem->hx_ttol : -mem->hx_ttol;
  const realtype tplus = mem->hx_tlo + smallh;
  if ((tplus - mem->hx_tn) * mem->hx_h >= 0.0)
    N_VLinearSum(1.0, mem->hx_y, smallh / mem->hx_h, mem->hx_zn[1], mem->hx_y);
  else
    hxGetDky(mem, &mem->hx_stateHist, tplus, 0, mem->hx_y);
  if (!hxEvalG(mem, tplus, mem->hx_y, mem->hx_ghi)) return HX_RTFUNC_FAIL;

  /* 3. A function zero at the root and again just past it cannot be
   * resolved. One zero only at the root starts its next search from just
   * past it, so the same root is not seen twice; one zero only just past
   * it is a new root. */
  bool new_root = false;
  for (int i = 0; i < n; i++) {
    if (!mem->hx_gactive[i]) continue;
    if (mem->hx_glo[i] == 0.0) {
      if (mem->hx_ghi[i] == 0.0) return HX_CLOSE_ROOTS;
      mem->hx_glo[i] = mem->hx_ghi[i];
    } else if (mem->hx_ghi[i] == 0.0 && hxCounts(mem, i)) {
      new_root = true;
    }
  }
  if (!new_root) return HX_SUCCESS;

  /* 4. Only the new roots are reported, with their directions, and at
   * the point where they are zero, with the state there (in hx_y): the
   * next call then starts from that point and does not find them at the
   * old root time again. */
  for (int i = 0; i < n; i++)
    if (hxCounts(mem, i) && mem->hx_ghi[i] == 0.0)
      mem->hx_iroots[i] = (mem->hx_glo[i] < 0.0) ? 1 : -1;
  mem->hx_tlo = tplus;
  hxCopy(mem->hx_ghi, mem->hx_glo, n);
  return HX_RT_FOUND;
}

int hxRcheck3(HalyxMem mem) {
  /* 1. Right end: the step end, or the output time when the step passed
   * it, so that no root beyond the output time is reported. An output
   * time that the search has already passed leaves nothing to search. */
  const bool normal = (mem->hx_taskc == HX_NORMAL);
  if (!normal || (mem->hx_toutc - mem->hx_tn) * mem->hx_h >= 0.0) {
    mem->hx_thi = mem->hx_tn;
    N_VScale(1.0, mem->hx_zn[0], mem->hx_y);
  } else {
    if ((mem->hx_toutc - mem->hx_tlo) * mem->hx_h <= 0.0) return HX_SUCCESS;
    mem->hx_thi = mem->hx_toutc;
    hxGetDky(mem, &mem->hx_stateHist, mem->hx_thi, 0, mem->hx_y);
  }

  /* 2. The functions there, and the search. */
  if (!hxEvalG(mem, mem->hx_thi, mem->hx_y, mem->hx_ghi)) return HX_RTFUNC_FAIL;
  hxSetTtol(mem);
  const int ier = hxRootFind(mem);
  if (ier == HX_RTFUNC_FAIL) return HX_RTFUNC_FAIL;

  /* 3. Functions that have left zero take part from now on. */
  const int n = mem->hx_nrtfn;
  for (int i = 0; i < n; i++)
    if (!mem->hx_gactive[i] && mem->hx_grout[i] != 0.0) mem->hx_gactive[i] = 1;

  /* 4. The next search starts where this one ended. */
  mem->hx_tlo = mem->hx_trout;
  hxCopy(mem->hx_grout, mem->hx_glo, n);

  if (ier == HX_SUCCESS) return HX_SUCCESS;
  hxGetDky(mem, &mem->hx_stateHist, mem->hx_trout, 0, mem->hx_y);
  return HX_RT_FOUND;
}

int hxRootFind(HalyxMem mem) {
  const int n = mem->hx_nrtfn;
  const RootScan scan = hxScan(mem, mem->hx_ghi);

  if (!scan.sgnchg) {
    /* No crossing inside: a root only where a function is exactly zero at
     * the right end. */
    mem->hx_trout = mem->hx_thi;
    hxCopy(mem->hx_ghi, mem->hx_grout, n);
    if (!scan.zroot) return HX_SUCCESS;
    hxMarkRoots(mem);
    return HX_RT_FOUND;
  }

  if (hxShrinkBracket(mem, scan.imax) != HX_SUCCESS) return HX_RTFUNC_FAIL;
  mem->hx_trout = mem->hx_thi;
  hxCopy(mem->hx_ghi, mem->hx_grout, n);
  hxMarkRoots(mem);
  return HX_RT_FOUND;
}

int hxRootFirstCall(HalyxMem mem) {
  if (mem->hx_nrtfn == 0) return HX_SUCCESS;
  if (hxRcheck1(mem) == HX_RTFUNC_FAIL) {
    hxReportRootFailure(mem, "hxRcheck1", mem->hx_tn);
    return HX_RTFUNC_FAIL;
  }
  return HX_SUCCESS;
}

int hxRootBeforeStep(HalyxMem mem, realtype troundoff, N_Vector yout, realtype *tret,
                     int itask, int *istate) {
  if (mem->hx_nrtfn == 0) return 0;
  const int irfndp = mem->hx_irfnd;

  /* 1. After a returned root: another function may have its root there. */
  if (irfndp) {
    const int ret = hxRcheck2(mem);
    if (ret == HX_CLOSE_ROOTS) {
      hxProcessError(mem, HX_ILL_INPUT, HX_MODULE, "hxRcheck2", MSGHX_CLOSE_ROOTS,
                     mem->hx_tlo);
      *istate = HX_ILL_INPUT;
      return 1;
    }
    if (ret == HX_RTFUNC_FAIL) {
      hxReportRootFailure(mem, "hxRcheck2", mem->hx_tlo);
      *istate = HX_RTFUNC_FAIL;
      return 1;
    }
    if (ret == HX_RT_FOUND) {
      *istate = hxReturnRoot(mem, tret);
      return 1;
    }
  }

  /* 2. The last return was before the step end: search the rest of it. */
  if (RAbs(mem->hx_tn - mem->hx_tretlast) <= troundoff) return 0;
  const int ret = hxRcheck3(mem);
  if (ret == HX_RTFUNC_FAIL) {
    hxReportRootFailure(mem, "hxRcheck3", mem->hx_tlo);
    *istate = HX_RTFUNC_FAIL;
    return 1;
  }
  if (ret == HX_RT_FOUND) {
    *istate = hxReturnRoot(mem, tret);
    return 1;
  }
  mem->hx_irfnd = 0;
  /* In one-step mode the step that held the root is still to be
   * returned. */
  if (irfndp && itask == HX_ONE_STEP) {
    mem->hx_tretlast = *tret = mem->hx_tn;
    N_VScale(1.0, mem->hx_zn[0], yout);
    *istate = HX_SUCCESS;
    return 1;
  }
  return 0;
}

int hxRootAfterStep(HalyxMem mem, realtype *tret, int *istate) {
  if (mem->hx_nrtfn == 0) return 0;
  const int ret = hxRcheck3(mem);
  if (ret == HX_RTFUNC_FAIL) {
    hxReportRootFailure(mem, "hxRcheck3", mem->hx_tlo);
    *istate = HX_RTFUNC_FAIL;
    return 1;
  }

  /* A function still zero after the first step is most often a mistake
   * in the user's g; said once per integration, also when the step held
   * a root. */
  if (mem->hx_nst == 1 && mem->hx_mxgnull > 0) {
    bool inactive = false;
    for (int i = 0; i < mem->hx_nrtfn; i++)
      if (!mem->hx_gactive[i]) inactive = true;
    if (inactive)
      hxProcessError(mem, HX_WARNING, HX_MODULE, "Halyx", "%s", MSGHX_INACTIVE_ROOTS);
  }

  if (ret == HX_RT_FOUND) {
    *istate = hxReturnRoot(mem, tret);
    return 1;
  }
  /* The search went past the last returned root without finding
   * another. */
  mem->hx_irfnd = 0;
  return 0;
}

}  // extern "C"
