/*
 * The mode table. Modes that are not listed do nothing.
 */
#include "hxg_modes.h"

namespace {

/* Mode 40 releases the registry; the entry code finishes the release. */
void hxgFreeOperation(int, int, mxArray *[], int, const mxArray *[])
{
  HXG_Free();
  hxgFinalHALYXSdata();
}

/* Reserved for options of backward problems: accepted, no effect. */
void hxgSetBOperation(int, int, mxArray *[], int, const mxArray *[]) {}

}  // namespace

const std::vector<hxgModeEntry> &hxgModeTable(void)
{
  static const std::vector<hxgModeEntry> table = {
      {1, "HXG_Initialization", "HalyxInit", 0, 6, 0, nullptr},
      {2, "HXG_QuadInitialization", "HalyxQuadInit", 0, 3, 0, nullptr},
      {3, "HXG_SensInitialization", "HalyxSensInit", 0, 4, 0, nullptr},
      {4, "HXG_AdjInitialization", "HalyxAdjInit", 0, 2, 0, nullptr},
      {5, "HXG_InitializationB", "HalyxInitB", 0, 6, 1, nullptr},
      {6, "HXG_QuadInitializationB", "HalyxQuadInitB", 0, 4, 0, nullptr},
      {11, "HXG_Initialization", "HalyxReInit", 1, 3, 0, nullptr},
      {12, "HXG_QuadInitialization", "HalyxQuadReInit", 1, 2, 0, nullptr},
      {13, "HXG_SensInitialization", "HalyxSensReInit", 1, 2, 0, nullptr},
      {14, "HXG_AdjInitialization", "HalyxAdjReInit", 1, 0, 0, nullptr},
      {15, "HXG_InitializationB", "HalyxReInitB", 1, 4, 0, nullptr},
      {16, "HXG_QuadInitializationB", "HalyxQuadReInitB", 1, 3, 0, nullptr},
      {18, "HXG_SensToggleOff", "HalyxSensToggleOff", 0, 0, 0, nullptr},
      {20, "HXG_Solve", "Halyx", 0, 2, 0, nullptr},
      {21, "HXG_SolveB", "HalyxB", 0, 2, 0, nullptr},
      {30, "HXG_Stats", "HalyxGetStats", 0, 0, 1, nullptr},
      {31, "HXG_StatsB", "HalyxGetStatsB", 0, 1, 1, nullptr},
      {32, "HXG_Get", "HalyxGet", 0, 1, 1, nullptr},
      {33, "HXG_Set", "HalyxSet", 0, 1, 0, nullptr},
      {34, "HXG_SetB", "HalyxSetB", 0, 0, -1, hxgSetBOperation},
      {40, "HXG_Free", "HalyxFree", 0, 0, -1, hxgFreeOperation},
  };
  return table;
}
