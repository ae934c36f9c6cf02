## A 2-D reaction-diffusion system by the method of lines, solved with the
## Krylov solvers: the Brusselator of hxg_brusselator2d.m,
##   u_t = a - (b + 1) u + u^2 v + d lap u,  v_t = b u - u^2 v + d lap v
## on the unit square with zero-flux boundaries, on an mx-by-mx grid with
## the two species of a grid point next to each other (N = 2 mx^2 unknowns,
## half-bandwidth 2 mx). It compares the band direct solver with GMRES and
## the band preconditioner, the band-block-diagonal preconditioner of the
## local part of the right-hand side (the reactions and the diffusion
## along x), and a block-diagonal preconditioner written in Octave (the
## 2-by-2 reaction Jacobian of each point plus the diagonal of the
## diffusion), and prints the Krylov statistics. Set mx = 71 for about
## 10,000 unknowns. Run it from Octave after halyxs_setup ():
##   hxg_mol_krylov ()              prints the statistics of the four
##                                  linear solvers
##   hxg_mol_krylov ("png", DIR)    also draws the final fields u and v
##                                  into DIR/mol_krylov.png, without a
##                                  display

function hxg_mol_krylov (varargin)
  file = hxplot_file ("hxg_mol_krylov", varargin, "mol_krylov");
  mx = 30;
  p = hxg_brusselator2d (mx, 0.02);
  N = numel (p.y0);

  base = {"RelTol", 1e-6, "AbsTol", 1e-8, "UserData", p, "MaxNumSteps", 5000};
  gmres = {"LinearSolver", "GMRES", "PrecType", "Left"};
  cases = {
    "Band (direct)", {"LinearSolver", "Band", "UpperBwidth", 2 * mx, "LowerBwidth", 2 * mx}
    "GMRES + BandPre", [gmres, {"PrecModule", "BandPre", "UpperBwidth", 2 * mx, ...
                                "LowerBwidth", 2 * mx}]
    "GMRES + BBDPre", [gmres, {"PrecModule", "BBDPre", "UpperBwidthDQ", 2, "LowerBwidthDQ", 2, ...
                               "UpperBwidth", 2, "LowerBwidth", 2, "GlocalFn", p.local}]
    "GMRES + block diagonal", [gmres, {"PrecSetupFn", p.pset, "PrecSolveFn", p.psol}]
  };
  printf ("2-D Brusselator, %d-by-%d grid, N = %d, BDF to t = 1\n\n", mx, mx, N);
  printf ("%-24s %6s %7s %6s %6s %6s %6s %9s %10s\n", "linear solver", "steps", "f evals",
          "nli", "npe", "nps", "ncfl", "seconds", "max diff");
  yref = [];
  for k = 1:rows (cases)
    HalyxInit (p.rhs, "BDF", "Newton", 0, p.y0, HalyxSetOptions (base{:}, cases{k, 2}{:}));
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
    [x, yy] = ndgrid (linspace (0, 1, mx));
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
