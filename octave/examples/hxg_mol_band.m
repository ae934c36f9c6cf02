## A banded problem from the method of lines: the heat equation
##   u_t = u_xx on 0 < x < 1, u(0, t) = u(1, t) = 0, u(x, 0) = sin(pi x),
## discretized by central differences on N interior points. Its Jacobian is
## tridiagonal, so the band solver with half-bandwidths 1 needs a 3-by-N
## band instead of an N-by-N matrix. The exact solution of the
## semi-discrete system is exp(-lambda t) sin(pi x) with
## lambda = 4 sin(pi dx / 2)^2 / dx^2. Run it from Octave after
## halyxs_setup ():
##   hxg_mol_band ()              prints the counters and errors of both
##                                Jacobians
##   hxg_mol_band ("png", DIR)    also draws the computed profiles at the
##                                output times against the exact ones into
##                                DIR/mol_band.png, without a display

function hxg_mol_band (varargin)
  file = hxplot_file ("hxg_mol_band", varargin, "mol_band");
  N = 100;
  dx = 1 / (N + 1);
  x = (1:N)' * dx;
  lambda = 4 * sin (pi * dx / 2)^2 / dx^2;

  heat = @(t, u) ([u(2:end); 0] - 2*u + [0; u(1:end-1)]) / dx^2;
  ## Band layout: row 1 the super-diagonal, row 2 the diagonal, row 3 the
  ## sub-diagonal, each entry in the column of the Jacobian it belongs to.
  band_jac = @(t, u, fu) repmat ([1; -2; 1] / dx^2, 1, N);

  tout = [0.01 0.05 0.1 0.2 0.5];
  printf ("Heat equation, %d points, BDF with the band solver (mu = ml = 1)\n\n", N);
  printf ("%-22s %8s %8s %10s %12s %14s\n", "Jacobian", "steps", "f evals", "J evals",
          "f for DQ J", "max error");
  for jac = {[], band_jac}
    opts = HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10, "LinearSolver", "Band",
                            "UpperBwidth", 1, "LowerBwidth", 1, "JacobianFn", jac{1});
    HalyxInit (heat, "BDF", "Newton", 0, sin (pi * x), opts);
    [status, t, u] = Halyx (tout);
    stats = HalyxGetStats ();
    HalyxFree ();
    err = max (max (abs (u - sin (pi * x) * exp (-lambda * t))));
    name = "difference quotients";
    if (! isempty (jac{1}))
      name = "user band Jacobian";
    endif
    printf ("%-22s %8d %8d %10d %12d %14.3e\n", name, stats.nst, stats.nfe,
            stats.LSInfo.njeB, stats.LSInfo.nfeB, err);
  endfor
  if (! isempty (file))
    plot_profiles (x, t, u, lambda, file);
  endif
endfunction

## The profiles u(x, t) of the last solve at the output times T, with the
## exact solution of the semi-discrete system as markers.
function plot_profiles (x, t, u, lambda, file)
  fig = hxplot_figure ();
  every = 1:5:numel (x);
  exact = sin (pi * x(every)) * exp (-lambda * t);
  plot (x, u, "-", "linewidth", 1.5);
  hold on;
  plot (x(every), exact, "ko", "markersize", 4);
  hold off;
  set (gca, "fontsize", 11);
  grid on;
  xlabel ("x");
  ylabel ("u");
  legend ([arrayfun(@(tk) sprintf ("t = %g", tk), t, "UniformOutput", false), {"exact"}],
          "location", "eastoutside");
  title (sprintf ("Heat equation, %d points, band solver", numel (x)));
  hxplot_save (fig, file);
endfunction
