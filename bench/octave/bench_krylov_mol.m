## -*- texinfo -*-
## @deftypefn  {} {@var{res} =} bench_krylov_mol ()
## @deftypefnx {} {@var{res} =} bench_krylov_mol (@var{mxs}, @var{builddir})
## Time the 2-D Brusselator of @file{octave/examples/hxg_mol_krylov.m}
## (@file{hxg_brusselator2d.m})
## from Octave with the band direct solver and with GMRES and three
## preconditioners: the band-block-diagonal one of the local part of the
## right-hand side (the reactions and the diffusion along x; bands 2), a
## block-diagonal one written in Octave (the 2-by-2 reaction Jacobian of
## each point plus the diagonal of the diffusion) and the band one.
##
## Each grid of @var{mxs} (default 71 and 100: N = 10,082 and 20,000) is
## solved to t = 1 by BDF at rtol 1e-6, atol 1e-8; the error is that of
## the final state against the band solver at rtol 1e-10, atol 1e-12.
## Prints steps, right-hand side calls (those of the Octave function),
## Krylov counters, seconds and the error, and returns them in @var{res}.
## @code{lsode} takes part only as far as it can: Octave's @code{lsode}
## has no banded Jacobian option, so its stiff method forms and factors
## an N-by-N dense Jacobian (by N differences, or from a user function),
## which at 10,000 unknowns is 800 MB and O(N^3) per factorization; it is
## run with the exact sparse Jacobian returned as a full matrix on the
## smaller grids only (N <= 2,000), to show the trend.
## @end deftypefn
function res = bench_krylov_mol (mxs = [71 100], builddir = "")
  here = fileparts (mfilename ("fullpath"));
  if (isempty (builddir))
    builddir = fullfile (fileparts (fileparts (here)), "build");
  endif
  [ok, why] = bench_halyxs_available (builddir);
  if (! ok)
    error ("bench_krylov_mol: %s", why);
  endif
  addpath (fullfile (fileparts (fileparts (here)), "octave", "examples"));
  res = struct ("mx", {}, "N", {}, "solver", {}, "nst", {}, "nfe", {}, "nli", {},
                "seconds", {}, "error", {});
  printf ("2-D Brusselator from Octave, BDF to t = 1, rtol 1e-6, atol 1e-8\n\n");
  printf ("%-24s %7s %6s %7s %6s %9s %10s\n", "solver", "N", "steps", "f calls", "nli",
          "seconds", "error");
  for mx = [30 mxs]
    p = problem (mx);
    N = numel (p.y0);
    yref = solve (p, band_options (p), 1e-10, 1e-12);
    for c = cases (p)'
      [name, opts] = c{:};
      [y, st, seconds, nfe] = solve (p, opts, 1e-6, 1e-8);
      res(end + 1) = row (mx, N, name, st, nfe, seconds, norm (y - yref, Inf));
    endfor
    if (N <= 2000)
      [y, seconds, nfe] = with_lsode (p);
      res(end + 1) = struct ("mx", mx, "N", N, "solver", "lsode (dense Jacobian)", "nst", NaN,
                             "nfe", nfe, "nli", 0, "seconds", seconds,
                             "error", norm (y - yref, Inf));
      print_row (res(end));
    endif
  endfor
endfunction

function r = row (mx, N, name, st, nfe, seconds, err)
  nli = 0;
  if (isfield (st.LSInfo, "nli"))
    nli = st.LSInfo.nli;
  endif
  r = struct ("mx", mx, "N", N, "solver", name, "nst", st.nst, "nfe", nfe, "nli", nli,
              "seconds", seconds, "error", err);
  print_row (r);
endfunction

function print_row (r)
  printf ("%-24s %7d %6d %7d %6d %9.3f %10.2e\n", r.solver, r.N, r.nst, r.nfe, r.nli,
          r.seconds, r.error);
endfunction

function p = problem (mx)
  p = hxg_brusselator2d (mx, 0.02);
endfunction

function opts = band_options (p)
  opts = {"LinearSolver", "Band", "UpperBwidth", 2 * p.mx, "LowerBwidth", 2 * p.mx};
endfunction

function c = cases (p)
  gmres = {"LinearSolver", "GMRES", "PrecType", "Left"};
  c = {
    "Band (direct)", band_options(p)
    "GMRES + BBDPre", [gmres, {"PrecModule", "BBDPre", "UpperBwidthDQ", 2, "LowerBwidthDQ", 2, ...
                               "UpperBwidth", 2, "LowerBwidth", 2, "GlocalFn", p.local}]
    "GMRES + block diagonal", [gmres, {"PrecSetupFn", p.pset, "PrecSolveFn", p.psol}]
    "GMRES + BandPre", [gmres, {"PrecModule", "BandPre", "UpperBwidth", 2 * p.mx, ...
                                "LowerBwidth", 2 * p.mx}]
  };
endfunction

function [y, st, seconds, nfe] = solve (p, opts, rtol, atol)
  global BENCH_KRYLOV_CALLS
  BENCH_KRYLOV_CALLS = 0;
  f = @(t, y, p) counted (t, y, p);
  HalyxInit (f, "BDF", "Newton", 0, p.y0,
             HalyxSetOptions ("RelTol", rtol, "AbsTol", atol, "UserData", p,
                              "MaxNumSteps", 100000, opts{:}));
  tic;
  [status, t, y] = Halyx (1);
  seconds = toc;
  st = HalyxGetStats ();
  HalyxFree ();
  nfe = BENCH_KRYLOV_CALLS;
  if (status < 0)
    y = NaN (size (p.y0));
  endif
endfunction

function yd = counted (t, y, p)
  global BENCH_KRYLOV_CALLS
  BENCH_KRYLOV_CALLS++;
  yd = p.rhs (t, y, p);
endfunction

function J = jacobian (y, p)
  u = y(1:2:end);
  v = y(2:2:end);
  n = numel (y);
  iu = (1:2:n)';
  R = sparse ([iu; iu; iu + 1; iu + 1], [iu; iu + 1; iu; iu + 1],
              [-(p.b + 1) + 2 * u .* v; u.^2; p.b - 2 * u .* v; -u.^2], n, n);
  J = R + kron (p.lap, speye (2));
endfunction

function [y, seconds, nfe] = with_lsode (p)
  global BENCH_KRYLOV_CALLS
  BENCH_KRYLOV_CALLS = 0;
  lsode_options ("relative tolerance", 1e-6);
  lsode_options ("absolute tolerance", 1e-8);
  lsode_options ("integration method", "stiff");
  fcn = {@(y, t) counted (t, y, p), @(y, t) full (jacobian (y, p))};
  tic;
  Y = lsode (fcn, p.y0, [0 1]);
  seconds = toc;
  y = Y(end, :)';
  nfe = BENCH_KRYLOV_CALLS;
endfunction
