## -*- texinfo -*-
## @deftypefn {} {@var{line} =} hxg_valid_values (@var{msg})
## For a report of the module that names an illegal or unreadable value,
## a new line that lists the values the module accepts; otherwise "".
## @end deftypefn
function line = hxg_valid_values (msg)
  persistent table = {
    "LMM", {"Adams", "BDF"}
    "NLS", {"Functional", "Newton"}
    "LinearSolver", {"Dense", "Band", "Diag", "GMRES", "BiCGStab", "TFQMR"}
    "itask", {"Normal", "OneStep"}
    "GramSchmidtType", {"Modified", "Classical"}
    "PrecType", {"None", "Left", "Right", "Both"}
    "PrecModule", {"BandPre", "BBDPre", "UserDefined"}
    "method", {"Simultaneous", "Staggered"}
    "DQtype", {"Centered", "Forward"}
  };
  line = "";
  what = regexp (msg, '\n(?:(\w+) has an illegal value\.|(?:Cannot|Could not) parse (\w+)[ .]|Illegal value for (\w+)\.)',
                 "tokens", "once");
  if (isempty (what))
    return;
  endif
  k = find (strcmp (strjoin (what, ""), table(:, 1)));
  if (! isempty (k))
    line = sprintf ("\nValid values of %s (case matters): %s.", table{k, 1},
                    strjoin (strcat ('"', table{k, 2}, '"'), ", "));
  endif
endfunction
