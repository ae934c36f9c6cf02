## -*- texinfo -*-
## @deftypefn {} {@var{n} =} hxg_mode (@var{name})
## The number by which the module @file{hxg.mex} knows the operation
## @var{name}: "Init", "QuadInit", "ReInit", "QuadReInit", "Solve",
## "Steps" (single steps collected until a stop, see @code{hxode}),
## "Stats", "Get", "Set", "Free", "OptionTable", or a key of "Get" written
## "Get:KEY" ("Get:DerivSolution", "Get:ErrorWeights",
## "Get:DerivQuadrature", "Get:UserData", "Get:MonitorData").
## @end deftypefn
function n = hxg_mode (name)
  persistent table = struct ("Init", 1, "QuadInit", 2, "ReInit", 11, "QuadReInit", 12,
                             "Solve", 20, "Steps", 23, "Stats", 30, "Get", 32, "Set", 33,
                             "Free", 40, "OptionTable", 50, "Get_DerivSolution", 1,
                             "Get_ErrorWeights", 2, "Get_DerivQuadrature", 3,
                             "Get_UserData", 5, "Get_MonitorData", 6);
  n = table.(strrep (name, ":", "_"));
endfunction
