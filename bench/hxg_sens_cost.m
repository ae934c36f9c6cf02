## Cost of forward sensitivities in the HALYXS module on the Robertson
## kinetics with respect to its three rate constants (the problem of
## octave/examples/hxg_robertson_sens.m), against (a) the same solve
## without sensitivities and (b) what a user would otherwise write: central
## finite differences of 1 + 2 Ns lsode solves, at the lsode tolerance
## that first matches the accuracy of dy/dp of the HALYXS run. Run from the
## top of the tree after a build:
##   octave-cli --norc -H --eval "addpath('octave'); halyxs_setup('build'); run('bench/hxg_sens_cost.m')"
## scripts/bench.sh appends its output to the benchmark report.
##
## Accuracy: for each component i, the largest error of the scaled
## sensitivities p_j dy_i/dp_j over the parameters and output times
## relative to their largest value, against a HALYXS run with the
## sensitivity function at RelTol 1e-11; the figure is the largest over
## the components. Times are medians of repeated runs; all runs get the
## analytic Jacobian.

1;  # a script file, not a function file

## The kinetics as a reaction network: f = N r(y, p) with the rates
## r = (p1 y1, p2 y2 y3, p3 y2^2) and the stoichiometric matrix N.
function [N, r, drdy, drdp] = sens_rober_rates (y, p)
  N = [-1 1 0; 1 -1 -1; 0 0 1];
  drdp = diag ([y(1), y(2)*y(3), y(2)^2]);
  r = drdp * p(:);
  drdy = [p(1), 0, 0; 0, p(2)*y(3), p(2)*y(2); 0, 2*p(3)*y(2), 0];
endfunction

function ydot = sens_rober (t, y, d)
  [N, r] = sens_rober_rates (y, d.p);
  ydot = N * r;
endfunction

function J = sens_rober_jac (t, y, fy, d)
  [N, ~, drdy] = sens_rober_rates (y, d.p);
  J = N * drdy;
endfunction

function ySd = sens_rober_fs (t, y, yd, yS, d)
  [N, ~, drdy, drdp] = sens_rober_rates (y, d.p);
  ySd = N * (drdy * yS + drdp);
endfunction

## One HALYXS run: fS a function, [] for difference quotients, "none" for
## no sensitivities. Returns the median time, the statistics and yS.
function [sec, st, yS] = sens_halyxs (p, rtol, tout, fS, method, reps)
  atol = rtol * [1e-4; 1e-10; 1e-2];
  opts = HalyxSetOptions ("UserData", struct ("p", p), "RelTol", rtol, "AbsTol", atol,
                          "JacobianFn", @sens_rober_jac, "MaxNumSteps", 1e5);
  times = zeros (1, reps);
  for r = 1:reps
    tic;
    HalyxInit (@sens_rober, "BDF", "Newton", 0, [1; 0; 0], opts);
    yS = [];
    if (ischar (fS))
      [s, t, y] = Halyx (tout);
    else
      fsa = {"method", method, "ParamScales", p};
      if (isempty (fS))
        fsa(end+1:end+2) = {"ParamField", "p"};
      endif
      HalyxSensInit (3, fS, zeros (3), HalyxSetFSAOptions (fsa{:}));
      [s, t, y, yS] = Halyx (tout);
    endif
    times(r) = toc;
    st = HalyxGetStats ();
    HalyxFree ();
    if (s != 0)
      error ("HALYXS ended with status %d", s);
    endif
  endfor
  sec = median (times);
endfunction

## Central differences of 1 + 2 Ns lsode solves with relative steps h.
function [sec, nfe, S] = sens_fd_lsode (p, rtol, tout, h, reps)
  lsode_options ("relative tolerance", rtol);
  lsode_options ("absolute tolerance", rtol * [1e-4; 1e-10; 1e-2]);
  lsode_options ("integration method", "stiff");
  lsode_options ("maximum step size", -1);
  solve = @(q) lsode ({@(y, t) sens_rober(t, y, struct ("p", q)),
                       @(y, t) sens_rober_jac(t, y, [], struct ("p", q))}, [1; 0; 0], [0 tout]);
  times = zeros (1, reps);
  for r = 1:reps
    tic;
    [base, ~, ~] = solve (p);
    S = zeros (3, 3, numel (tout));
    for j = 1:3
      e = zeros (1, 3);
      e(j) = h * p(j);
      S(:, j, :) = reshape ((solve (p + e)(2:end, :) - solve (p - e)(2:end, :))' / (2 * e(j)), 3, 1, []);
    endfor
    times(r) = toc;
  endfor
  sec = median (times);
  nfe = NaN;  # lsode does not report its evaluations through this interface
  lsode_options ("relative tolerance", sqrt (eps));
  lsode_options ("absolute tolerance", sqrt (eps));
endfunction

function e = sens_error (S, ref, p)
  scaled = @(X) X .* reshape (p, 1, 3);
  d = abs (scaled (S) - scaled (ref));
  r = abs (scaled (ref));
  e = max (max (reshape (permute (d, [1 3 2]), 3, []), [], 2) ./ max (reshape (permute (r, [1 3 2]), 3, []), [], 2));
endfunction

p = [0.04 1e4 3e7];
tout = 0.4 * 10 .^ (0:4);
rtol = 1e-6;
reps = 7;
[~, ~, ref] = sens_halyxs (p, 1e-11, tout, @sens_rober_fs, "Staggered", 1);

[t_plain, st_plain] = sens_halyxs (p, rtol, tout, "none", "", reps);
printf ("Forward sensitivities, Robertson kinetics, Ns = 3, t to %g, RelTol %g, BDF/Newton, user Jacobian\n\n",
        tout(end), rtol);
printf ("| run | time [ms] | ratio to plain | steps | f evals | fS calls | f evals for DQ | error of p dy/dp |\n");
printf ("|---|---|---|---|---|---|---|---|\n");
printf ("| plain solve | %.1f | 1.00 | %d | %d | | | |\n", 1e3 * t_plain, st_plain.nst, st_plain.nfe);
worst = 0;
slowest = 0;
for method = {"Simultaneous", "Staggered"}
  for rhs = {"sensitivity function", "difference quotients"}
    fS = @sens_rober_fs;
    if (strcmp (rhs{1}, "difference quotients"))
      fS = [];
    endif
    [sec, st, yS] = sens_halyxs (p, rtol, tout, fS, method{1}, reps);
    e = sens_error (yS, ref, p);
    worst = max (worst, e);
    slowest = max (slowest, sec);
    printf ("| %s, %s | %.1f | %.2f | %d | %d | %d | %d | %.1e |\n", method{1}, rhs{1}, 1e3 * sec,
            sec / t_plain, st.nst, st.nfe, st.FSAInfo.nfSe, st.FSAInfo.nfeS, e);
  endfor
endfor

## The finite-difference alternative at the first lsode tolerance whose
## dy/dp is at least as accurate as the worst HALYXS run.
matched = false;
for ltol = 10 .^ (-6:-1:-12)
  h = ltol ^ (1/3);
  [sec, ~, S] = sens_fd_lsode (p, ltol, tout, h, 3);
  e = sens_error (S, ref, p);
  printf ("| finite differences, 7 lsode solves, rtol %g, step %.1e | %.1f | %.2f | | | | | %.1e |\n",
          ltol, h, 1e3 * sec, sec / t_plain, e);
  if (e <= worst)
    matched = true;
    break;
  endif
endfor
printf ("\nslowest sensitivity run: %.2f times the plain solve (target at most 2.5)\n", slowest / t_plain);
if (matched)
  printf ("finite differences at matched accuracy: %.1f ms, %.2f times the slowest sensitivity run\n",
          1e3 * sec, sec / slowest);
else
  printf ("finite differences did not reach the accuracy of the sensitivity runs down to rtol 1e-12\n");
endif
