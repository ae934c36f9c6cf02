## -*- texinfo -*-
## @deftypefn  {} {@var{res} =} bench_adjoint ()
## @deftypefnx {} {@var{res} =} bench_adjoint (@var{m})
## Time and memory of a gradient from Octave by the adjoint method (a
## checkpointed forward pass, one backward problem with a backward
## quadrature) against forward sensitivities (one per parameter, with a
## sensitivity function) and central finite differences (two forward
## solves per parameter), for Robertson's kinetics with its three rate
## constants and
## for the reaction-diffusion line u_t = d u_xx - k(x) u on @var{m}
## interior points (default 100) with one coefficient per point.
##
## Printed per problem and method: the wall time, the growth of the peak
## resident size of this Octave process (VmHWM; 0 when an earlier run
## already reached it), the number of checkpoints and the largest error of
## the gradient against the adjoint gradient at rtol 1e-10.  The same
## comparison with compiled functions is @file{bench/bench_adjoint.cpp}.
## Run from the repository root after
## @code{addpath ("octave"); addpath ("build/mex"); addpath ("bench/octave")}.
## @end deftypefn
function res = bench_adjoint (m = 100)
  res = struct ("problem", {}, "method", {}, "rtol", {}, "seconds", {}, "peak_kb", {},
                "checkpoints", {}, "error", {});
  for pb = {robertson(), line_problem(m)}
    p = pb{1};
    ref = adjoint_gradient (p, 1e-10);
    printf ("\n%s: N = %d, %d parameters\n", p.name, numel (p.y0), numel (p.k));
    printf ("%-22s %8s %10s %12s %6s %10s\n", "method", "rtol", "time [s]", "peak +[MB]",
            "ckpts", "grad. err");
    for rtol = p.tols
      for method = {"adjoint", "forward sensitivities", "finite differences"}
        before = peak_kb ();
        tic;
        nck = 0;
        switch (method{1})
          case "adjoint"
            [g, nck] = adjoint_gradient (p, rtol);
          case "forward sensitivities"
            g = sensitivity_gradient (p, rtol);
          otherwise
            g = difference_gradient (p, rtol);
        endswitch
        seconds = toc;
        grow = peak_kb () - before;
        err = max (abs (g - ref)) / max (abs (ref));
        printf ("%-22s %8.0e %10.3f %12.1f %6d %10.2e\n", method{1}, rtol, seconds, grow / 1024,
                nck, err);
        res(end+1) = struct ("problem", p.name, "method", method{1}, "rtol", rtol,
                             "seconds", seconds, "peak_kb", grow, "checkpoints", nck,
                             "error", err);
      endfor
    endfor
  endfor
endfunction

function kb = peak_kb ()
  status = fileread ("/proc/self/status");
  kb = str2double (regexp (status, 'VmHWM:\s*(\d+)', "tokens", "once"){1});
endfunction

function p = robertson ()
  p.name = "Robertson";
  p.k = [0.04; 1e4; 3e7];
  p.y0 = [1; 0; 0];
  p.T = 4;
  p.c = [1; 0; 0];
  p.f = @(t, y, k) [-k(1)*y(1) + k(2)*y(2)*y(3); k(1)*y(1) - k(2)*y(2)*y(3) - k(3)*y(2)^2; k(3)*y(2)^2];
  p.J = @(y, k) [-k(1), k(2)*y(3), k(2)*y(2); k(1), -k(2)*y(3) - 2*k(3)*y(2), -k(2)*y(2); 0, 2*k(3)*y(2), 0];
  p.fpT_lambda = @(y, l) [(l(2) - l(1)) * y(1); (l(1) - l(2)) * y(2) * y(3); (l(3) - l(2)) * y(2)^2];
  p.fp = @(y) [-y(1), y(2)*y(3), 0; y(1), -y(2)*y(3), -y(2)^2; 0, 0, y(2)^2];
  p.solver = {};
  p.tols = [1e-6, 1e-8];
endfunction

function p = line_problem (m)
  h = 1 / (m + 1);
  x = (1:m)' * h;
  p.name = "reaction-diffusion";
  p.k = 1 + 0.5 * sin (2 * pi * x);
  p.y0 = sin (pi * x);
  p.T = 1;
  p.c = h * ones (m, 1);
  a = 0.1 / h^2;
  L = a * spdiags (ones (m, 1) * [1 -2 1], -1:1, m, m);
  p.f = @(t, u, k) L * u - k .* u;
  p.J = @(u, k) L - spdiags (k, 0, m, m);
  p.fpT_lambda = @(u, l) -u .* l;
  p.fp = @(u) -spdiags (u, 0, m, m);
  p.solver = {"LinearSolver", "Band", "UpperBwidth", 1, "LowerBwidth", 1};
  p.tols = [1e-5, 1e-7];
endfunction

function [g, nck] = adjoint_gradient (p, rtol)
  opts = HalyxSetOptions ("RelTol", rtol, "AbsTol", rtol * 1e-4, "MaxNumSteps", 1e6, p.solver{:});
  HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, opts);
  HalyxAdjInit (100, "Hermite");
  Halyx (p.T);
  nck = numel (HalyxGet ("CheckPoints"));
  idxB = HalyxInitB (@(t, y, yB) -(p.J (y, p.k)' * yB), "BDF", "Newton", p.T, p.c, opts);
  ## qB' = (df/dk)' yB from 0 at T ends at -dG/dk.
  HalyxQuadInitB (idxB, @(t, y, yB) p.fpT_lambda (y, yB), zeros (numel (p.k), 1));
  [~, ~, ~, q] = HalyxB (0);
  HalyxFree ();
  g = -q;
endfunction

function g = sensitivity_gradient (p, rtol)
  opts = HalyxSetOptions ("RelTol", rtol, "AbsTol", rtol * 1e-4, "MaxNumSteps", 1e6, p.solver{:});
  HalyxInit (@(t, y) p.f (t, y, p.k), "BDF", "Newton", 0, p.y0, opts);
  np = numel (p.k);
  HalyxSensInit (np, @(t, y, yd, yS) full (p.J (y, p.k) * yS + p.fp (y)), zeros (numel (p.y0), np),
                 HalyxSetFSAOptions ("ParamScales", p.k(:)'));
  [~, ~, ~, yS] = Halyx (p.T);
  HalyxFree ();
  g = (p.c' * yS)';
endfunction

function g = difference_gradient (p, rtol)
  opts = HalyxSetOptions ("RelTol", rtol, "AbsTol", rtol * 1e-4, "MaxNumSteps", 1e6, p.solver{:});
  g = zeros (numel (p.k), 1);
  for i = 1:numel (p.k)
    d = zeros (size (p.k));
    d(i) = 1e-4 * p.k(i);
    G = zeros (1, 2);
    for s = [1 2]
      HalyxInit (@(t, y) p.f (t, y, p.k + (3 - 2 * s) * d), "BDF", "Newton", 0, p.y0, opts);
      [~, ~, y] = Halyx (p.T);
      G(s) = p.c' * y;
    endfor
    g(i) = (G(1) - G(2)) / (2 * d(i));
  endfor
  HalyxFree ();
endfunction
