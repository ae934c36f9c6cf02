## Robertson's chemical kinetics, the classic stiff test problem
## (H. H. Robertson, 1966; as posed in Hairer & Wanner, Solving Ordinary
## Differential Equations II, section IV.1):
##   y1' = -0.04 y1 + 1e4 y2 y3
##   y2' =  0.04 y1 - 1e4 y2 y3 - 3e7 y2^2
##   y3' =  3e7 y2^2
## from y = (1, 0, 0) at t = 0 to t = 4e10, with BDF, Newton iteration, the
## dense linear solver and the analytic Jacobian. Run it with
## scripts/demo.sh, or from Octave after halyxs_setup ():
##   hxg_robertson ()              prints the solution and the counters
##   hxg_robertson ("png", DIR)    also draws the concentrations on a
##                                 logarithmic time axis into
##                                 DIR/robertson.png, without a display

function hxg_robertson (varargin)
  file = hxplot_file ("hxg_robertson", varargin, "robertson");
  opts = HalyxSetOptions ("RelTol", 1e-4, "AbsTol", [1e-8; 1e-14; 1e-6],
                          "LinearSolver", "Dense", "JacobianFn", @robertson_jac);
  HalyxInit (@robertson_rhs, "BDF", "Newton", 0, [1; 0; 0], opts);
  tout = 0.4 * 10 .^ (0:11);
  [status, t, y] = Halyx (tout);
  stats = HalyxGetStats ();
  HalyxFree ();

  printf ("Robertson kinetics: BDF, Newton, dense solver, user Jacobian\n\n");
  printf ("%12s %14s %14s %14s %12s\n", "t", "y1", "y2", "y3", "sum - 1");
  for k = 1:numel (t)
    printf ("%12.4e %14.6e %14.6e %14.6e %12.2e\n", t(k), y(:, k), sum (y(:, k)) - 1);
  endfor
  printf ("\nstatus %d\n", status);
  printf ("steps %d, f evaluations %d, Jacobian evaluations %d, linear solver setups %d\n",
          stats.nst, stats.nfe, stats.LSInfo.njeD, stats.nsetups);
  printf ("Newton iterations %d, convergence failures %d, error test failures %d\n",
          stats.nni, stats.ncfn, stats.netf);
  printf ("last order %d, last step %.4e\n", stats.qlast, stats.hlast);
  if (! isempty (file))
    plot_concentrations (opts, file);
  endif
endfunction

## The same solve at 200 times spread evenly on the logarithmic axis, y2
## scaled by 1e4 as usual so that all three share one axis.
function plot_concentrations (opts, file)
  tplot = logspace (-6, log10 (4e10), 200);
  HalyxInit (@robertson_rhs, "BDF", "Newton", 0, [1; 0; 0], opts);
  [~, t, y] = Halyx (tplot);
  HalyxFree ();
  fig = hxplot_figure ();
  h = semilogx (t, y(1, :), "-", t, 1e4 * y(2, :), "--", t, y(3, :), "-.");
  set (h, "linewidth", 2);
  set (gca, "xtick", 10 .^ (-6:2:10), "fontsize", 11);
  xlim ([1e-6 4e10]);
  grid on;
  xlabel ("t");
  ylabel ("concentration");
  legend ("y_1", "10^4 y_2", "y_3", "location", "east");
  title ("Robertson's reaction, BDF");
  hxplot_save (fig, file);
endfunction

function ydot = robertson_rhs (t, y)
  ydot = [-0.04*y(1) + 1e4*y(2)*y(3);
           0.04*y(1) - 1e4*y(2)*y(3) - 3e7*y(2)^2;
           3e7*y(2)^2];
endfunction

function J = robertson_jac (t, y, fy)
  J = [-0.04,  1e4*y(3),            1e4*y(2);
        0.04, -1e4*y(3) - 6e7*y(2), -1e4*y(2);
        0,     6e7*y(2),             0];
endfunction
