/*
 * The mode table. Modes that are not listed do nothing.
 */
#include "hxg_modes.h"
#include "hxg_backward.h"
#include "hxg_hostcall.h"
#include "hxg_ops.h"
#include "hxg_option_table.h"
#include "hxg_sens.h"

namespace {

/* Mode 40 releases the registry; a monitor that failed in its final call
 * reports its error once everything is released. */
int hxgFreeOperation(int, int, mxArray *[], int, const mxArray *[]) {
  HXG_Free();
  hxgFinalHALYXSdata();
  hxgRaisePendingHostError("HalyxFree");
  return 0;
}

/* Reserved for options of backward problems: accepted, no effect. */
int hxgSetBOperation(int, int, mxArray *[], int, const mxArray *[]) { return 0; }

}  // namespace

/* mode, operation, function in reports, action, inputs, status slot,
 * needs the forward problem, operation, needs no registry */
const std::vector<hxgModeEntry> &hxgModeTable(void) {
  static const std::vector<hxgModeEntry> table = {
      {1, "HXG_Initialization", "HalyxInit", 0, 6, 0, 0, HXG_Initialization, 0},
      {2, "HXG_QuadInitialization", "HalyxQuadInit", 0, 3, 0, 1, HXG_QuadInitialization, 0},
      {3, "HXG_SensInitialization", "HalyxSensInit", 0, 4, 0, 1, HXG_SensInitialization, 0},
      {4, "HXG_AdjInitialization", "HalyxAdjInit", 0, 2, 0, 1, HXG_AdjInitialization, 0},
      {5, "HXG_InitializationB", "HalyxInitB", 0, 6, 1, 1, HXG_InitializationB, 0},
      {6, "HXG_QuadInitializationB", "HalyxQuadInitB", 0, 4, 0, 1, nullptr, 0},
      {11, "HXG_Initialization", "HalyxReInit", 1, 3, 0, 1, HXG_Initialization, 0},
      {12, "HXG_QuadInitialization", "HalyxQuadReInit", 1, 2, 0, 1, HXG_QuadInitialization, 0},
      {13, "HXG_SensInitialization", "HalyxSensReInit", 1, 2, 0, 1, HXG_SensInitialization, 0},
      {14, "HXG_AdjInitialization", "HalyxAdjReInit", 1, 0, 0, 1, HXG_AdjInitialization, 0},
      {15, "HXG_InitializationB", "HalyxReInitB", 1, 4, 0, 1, HXG_InitializationB, 0},
      {16, "HXG_QuadInitializationB", "HalyxQuadReInitB", 1, 3, 0, 1, nullptr, 0},
      {18, "HXG_SensToggleOff", "HalyxSensToggleOff", 0, 0, 0, 1, HXG_SensToggleOff, 0},
      {20, "HXG_Solve", "Halyx", 0, 2, 0, 1, HXG_Solve, 0},
      {23, "HXG_SolveSteps", "Halyx", 0, 6, 0, 1, HXG_SolveSteps, 0},
      {21, "HXG_SolveB", "HalyxB", 0, 2, 0, 1, HXG_SolveB, 0},
      {30, "HXG_Stats", "HalyxGetStats", 0, 0, 1, 1, HXG_Stats, 0},
      {31, "HXG_StatsB", "HalyxGetStatsB", 0, 1, 1, 1, HXG_StatsB, 0},
      {32, "HXG_Get", "HalyxGet", 0, 1, 1, 1, HXG_Get, 0},
      {33, "HXG_Set", "HalyxSet", 0, 1, 0, 1, HXG_Set, 0},
      {34, "HXG_SetB", "HalyxSetB", 0, 0, -1, 0, hxgSetBOperation, 0},
      {40, "HXG_Free", "HalyxFree", 0, 0, -1, 0, hxgFreeOperation, 0},
      {HXG_OPTION_TABLE_MODE, "HXG_OptionTable", "HalyxSetOptions", 0, 0, -1, 0,
       HXG_OptionTable, 1},
  };
  return table;
}
