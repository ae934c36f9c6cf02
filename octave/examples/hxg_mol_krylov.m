## A 2-D reaction-diffusion system by the method of lines, solved with the
## Krylov solvers: the Brusselator
##   u_t = a - (b + 1) u + u^2 v + d lap u,  v_t = b u - u^2 v + d lap v
## on the unit square with zero-flux boundaries, on an mx-by-mx grid with
## the two species of a grid point next to each other (N = 2 mx^2 unknowns,
## half-bandwidth 2 mx). It compares the band direct solver with GMRES and
## the band preconditioner, and with a block-diagonal preconditioner
## written in Octave (the 2-by-2 reaction Jacobian of each point plus the
## diagonal of the diffusion), and prints the Krylov statistics. Set
## mx = 71 for about 10,000 unknowns. Run it from Octave after
## halyxs_setup ():
##   hxg_mol_krylov ()              prints the statistics of the three
##                                  linear solvers
##   hxg_mol_krylov ("png", DIR)    also draws the final fields u and v
##                                  into DIR/mol_krylov.png, without a
##                                  display

function hxg_mol_krylov (varargin)
  file = hxplot_file ("hxg_mol_krylov", varargin, "mol_krylov");
  mx = 30;
  p.a = 1;
  p.b = 3;
  e = ones (mx, 1);
  L1 = spdiags ([e, -2 * e, e], -1:1, mx, mx);
  L1(1, 1) = -1;
  L1(end, end) = -1;
  p.lap = 0.02 * (mx - 1)^2 * (kron (speye (mx), L1) + kron (L1, speye (mx)));
  p.lapdiag = full (diag (p.lap));
  p.P = [];
  [x, yy] = ndgrid (linspace (0, 1, mx));
  u0 = p.a + 0.5 * sin (pi * x) .* cos (pi * yy);
  v0 = p.b / p.a + 0.3 * x .* yy;
  y0 = reshape ([u0(:)'; v0(:)'], [], 1);
  N = numel (y0);

  base = {"RelTol", 1e-6, "AbsTol", 1e-8, "UserData", p, "MaxNumSteps", 5000};
  cases = {
    "Band (direct)", {"LinearSolver", "Band", "UpperBwidth", 2 * mx, "LowerBwidth", 2 * mx}
    "GMRES + BandPre", {"LinearSolver", "GMRES", "PrecType", "Left", "PrecModule", "BandPre", ...
                        "UpperBwidth", 2 * mx, "LowerBwidth", 2 * mx}
    "GMRES + block diagonal", {"LinearSolver", "GMRES", "PrecType", "Left", ...
                               "PrecSetupFn", @block_pset, "PrecSolveFn", @block_psol}
  };
  printf ("2-D Brusselator, %d-by-%d grid, N = %d, BDF to t = 1\n\n", mx, mx, N);
  printf ("%-24s %6s %7s %6s %6s %6s %6s %9s %10s\n", "linear solver", "steps", "f evals",
          "nli", "npe", "nps", "ncfl", "seconds", "max diff");
  yref = [];
  for k = 1:rows (cases)
    HalyxInit (@brusselator, "BDF", "Newton", 0, y0, HalyxSetOptions (base{:}, cases{k, 2}{:}));
    tic;
    [status, t, y] = Halyx (1);
    seconds = toc;
    st = HalyxGetStats ();
    HalyxFree ();
    if (isempty (yref))
      yref = y;
    endif
    ls = st.LSInfo;
    if (isfield (ls, "nli"))
      counts = [ls.nli, ls.npe, ls.nps, ls.ncfl];
    else
      counts = [0 0 0 0];
    endif
    printf ("%-24s %6d %7d %6d %6d %6d %6d %9.3f %10.2e\n", cases{k, 1}, st.nst, st.nfe,
            counts, seconds, max (abs (y - yref)));
  endfor
  if (! isempty (file))
    plot_fields (x, yy, yref, t, file);
  endif
endfunction

## The two species at the end, u and v side by side on the grid.
function plot_fields (x, yy, y, t, file)
  fig = hxplot_figure ();
  names = {"u", "v"};
  for s = 1:2
    subplot (1, 2, s);
    imagesc (x(:, 1), yy(1, :), reshape (y(s:2:end), size (x)).');
    axis xy equal tight;
    colorbar ();
    set (gca, "fontsize", 10, "xtick", 0:0.5:1, "ytick", 0:0.5:1);
    xlabel ("x");
    ylabel ("y");
    title (sprintf ("%s at t = %g", names{s}, t));
  endfor
  hxplot_save (fig, file);
endfunction

function [jcur, flag, p] = block_pset (t, y, fy, jok, gamma, p)
  ## P = I - gamma (reaction Jacobian + diagonal of the diffusion), kept in
  ## the user data as the four entries of each 2-by-2 block.
  u = y(1:2:end);
  v = y(2:2:end);
  p.P = [1 - gamma * (-(p.b + 1) + 2 * u .* v + p.lapdiag), -gamma * u.^2, ...
         -gamma * (p.b - 2 * u .* v), 1 - gamma * (-u.^2 + p.lapdiag)];
  jcur = true;
  flag = 0;
endfunction

function z = block_psol (t, y, fy, r, p)
  P = p.P;
  det = P(:, 1) .* P(:, 4) - P(:, 2) .* P(:, 3);
  z = zeros (size (r));
  z(1:2:end) = (P(:, 4) .* r(1:2:end) - P(:, 2) .* r(2:2:end)) ./ det;
  z(2:2:end) = (P(:, 1) .* r(2:2:end) - P(:, 3) .* r(1:2:end)) ./ det;
endfunction

function yd = brusselator (t, y, p)
  u = y(1:2:end);
  v = y(2:2:end);
  yd = zeros (size (y));
  yd(1:2:end) = p.a - (p.b + 1) * u + u.^2 .* v + p.lap * u;
  yd(2:2:end) = p.b * u - u.^2 .* v + p.lap * v;
endfunction
