## -*- texinfo -*-
## @deftypefn {} {@var{names} =} hxode_only_options ()
## The options that hxode reads beside odeset's, as a row of names.
## @end deftypefn
function names = hxode_only_options ()
  names = {"Method", "Progress", "MaxNumSteps", "Sensitivity", "SensParams", "SensFcn", "SensInit"};
endfunction
