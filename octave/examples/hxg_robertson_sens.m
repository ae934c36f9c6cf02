## Sensitivities of Robertson's chemical kinetics with respect to its three
## rate constants p = (0.04, 1e4, 3e7), the classical demonstration of
## forward sensitivity analysis:
##   y1' = -p1 y1 + p2 y2 y3
##   y2' =  p1 y1 - p2 y2 y3 - p3 y2^2
##   y3' =  p3 y2^2
## from y = (1, 0, 0) at t = 0. The sensitivities s_j = dy/dp_j obey
## s_j' = df/dy s_j + df/dp_j with s_j(0) = 0; they are computed once with
## a sensitivity function written by hand and once by difference
## quotients of the right-hand side, which then reads p from the field "p"
## of the user data. Run it with scripts/demo.sh hxg_robertson_sens, or
## from Octave after halyxs_setup ().

1;  # a script file, not a function file

function ydot = robertson_rhs (t, y, data)
  p = data.p;
  ydot = [-p(1)*y(1) + p(2)*y(2)*y(3);
           p(1)*y(1) - p(2)*y(2)*y(3) - p(3)*y(2)^2;
           p(3)*y(2)^2];
endfunction

function J = robertson_jac (t, y, fy, data)
  p = data.p;
  J = [-p(1),  p(2)*y(3),                p(2)*y(2);
        p(1), -p(2)*y(3) - 2*p(3)*y(2), -p(2)*y(2);
        0,     2*p(3)*y(2),              0];
endfunction

## df/dy * yS + df/dp, one column per rate constant.
function ySdot = robertson_sens (t, y, ydot, yS, data)
  dfdp = [-y(1),  y(2)*y(3),  0;
           y(1), -y(2)*y(3), -y(2)^2;
           0,     0,          y(2)^2];
  ySdot = robertson_jac (t, y, ydot, data) * yS + dfdp;
endfunction

function [y, yS, stats] = robertson_solve (fS, fsaopts, tout)
  data = struct ("p", [0.04 1e4 3e7]);
  opts = HalyxSetOptions ("UserData", data, "RelTol", 1e-4, "AbsTol", [1e-8; 1e-14; 1e-6],
                          "LinearSolver", "Dense", "JacobianFn", @robertson_jac);
  HalyxInit (@robertson_rhs, "BDF", "Newton", 0, [1; 0; 0], opts);
  HalyxSensInit (3, fS, zeros (3, 3), fsaopts);
  [status, t, y, yS] = Halyx (tout);
  stats = HalyxGetStats ();
  HalyxFree ();
  if (status != 0)
    error ("the solve ended with status %d", status);
  endif
endfunction

function print_run (title, tout, y, yS, stats)
  printf ("%s\n\n", title);
  for k = 1:numel (tout)
    printf ("t = %.1e\n", tout(k));
    printf ("  y      %13.5e %13.5e %13.5e\n", y(:, k));
    for j = 1:3
      printf ("  dy/dp%d %13.5e %13.5e %13.5e\n", j, yS(:, j, k));
    endfor
  endfor
  fsa = stats.FSAInfo;
  printf ("steps %d, f evaluations %d, error test failures %d\n", stats.nst, stats.nfe, stats.netf);
  printf ("sensitivity function calls %d, f evaluations for difference quotients %d\n",
          fsa.nfSe, fsa.nfeS);
  printf ("sensitivity error test failures %d, sensitivity corrector iterations %d\n\n",
          fsa.netfS, fsa.nniS);
endfunction

tout = [0.4 4 40 400];
p = [0.04 1e4 3e7];

## Staggered corrector, sensitivities under error control, tolerances
## estimated from the state's and the magnitudes of the parameters.
fsaopts = HalyxSetFSAOptions ("method", "Staggered", "ParamScales", p);
[y, yS, stats] = robertson_solve (@robertson_sens, fsaopts, tout);
print_run ("Robertson kinetics: sensitivities from a sensitivity function", tout, y, yS, stats);

fsaopts = HalyxSetFSAOptions (fsaopts, "ParamField", "p", "DQtype", "Centered");
[y2, yS2, stats2] = robertson_solve ([], fsaopts, tout);
print_run ("Robertson kinetics: sensitivities by centered difference quotients", tout, y2, yS2, stats2);

printf ("largest difference of the scaled sensitivities p_j dy/dp_j between the runs: %.2e\n",
        max (abs ((yS(:) - yS2(:)) .* repmat (kron (p(:), ones (3, 1)), numel (tout), 1))));
