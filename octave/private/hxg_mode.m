## -*- texinfo -*-
## @deftypefn {} {@var{n} =} hxg_mode (@var{name})
## The number by which the module @file{hxg.mex} knows the operation
## @var{name}: "Init", "QuadInit", "ReInit", "QuadReInit", "Solve",
## "Steps" (single steps collected until a stop, see @code{hxode}),
## "Stats", "Get", "Set", "Free", "OptionTable", the sensitivity operations
## "SensInit", "SensReInit", "SensToggleOff", the adjoint operations
## "AdjInit", "AdjReInit", "InitB", "ReInitB", "QuadInitB", "QuadReInitB",
## "SolveB", "StatsB", or a key
## of "Get" written "Get:KEY" ("Get:DerivSolution", "Get:ErrorWeights",
## "Get:DerivQuadrature", "Get:CheckPoints", "Get:UserData",
## "Get:MonitorData", "Get:DerivSensitivity", "Get:Sensitivity").
## @end deftypefn
function n = hxg_mode (name)
  persistent table = struct ("Init", 1, "QuadInit", 2, "ReInit", 11, "QuadReInit", 12,
                             "Solve", 20, "Steps", 23, "Stats", 30, "Get", 32, "Set", 33,
                             "Free", 40, "OptionTable", 50, "SetOptions", 51, "Prepare", 52, "PreparedInit", 53, "AdjInit", 4,
                             "AdjReInit", 14, "InitB", 5, "ReInitB", 15, "QuadInitB", 6,
                             "QuadReInitB", 16, "SolveB", 21,
                             "StatsB", 31, "Get_CheckPoints", 4, "Get_DerivSolution", 1,
                             "Get_ErrorWeights", 2, "Get_DerivQuadrature", 3,
                             "Get_UserData", 5, "Get_MonitorData", 6,
                             "SensInit", 3, "SensReInit", 13, "SensToggleOff", 18,
                             "Get_DerivSensitivity", 7, "Get_Sensitivity", 8);
  n = table.(strrep (name, ":", "_"));
endfunction
