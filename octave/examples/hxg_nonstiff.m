## A non-stiff problem with the Adams methods and functional iteration: the
## Kepler two-body orbit of eccentricity e = 0.6,
##   q'' = -q / |q|^3,  q(0) = (1 - e, 0),  q'(0) = (0, sqrt((1 + e)/(1 - e))),
## whose solution has period 2*pi, so that after each period the state is
## the initial one again (Hairer, Norsett & Wanner, Solving Ordinary
## Differential Equations I, section II.10). Run it from Octave after
## halyxs_setup ().

1;  # a script file, not a function file

function ydot = kepler (t, y)
  r3 = (y(1)^2 + y(2)^2)^1.5;
  ydot = [y(3); y(4); -y(1)/r3; -y(2)/r3];
endfunction

e = 0.6;
y0 = [1 - e; 0; 0; sqrt((1 + e) / (1 - e))];
energy = @(y) 0.5 * (y(3, :).^2 + y(4, :).^2) - 1 ./ sqrt (y(1, :).^2 + y(2, :).^2);

printf ("Kepler orbit, e = %.1f: Adams methods, functional iteration\n\n", e);
printf ("%10s %8s %10s %14s %14s\n", "RelTol", "steps", "f evals", "error at 5T", "energy drift");
for rtol = [1e-4 1e-7 1e-10]
  opts = HalyxSetOptions ("RelTol", rtol, "AbsTol", 1e-3 * rtol, "MaxNumSteps", 1e5);
  HalyxInit (@kepler, "Adams", "Functional", 0, y0, opts);
  [status, t, y] = Halyx (2*pi*(1:5));
  stats = HalyxGetStats ();
  HalyxFree ();
  printf ("%10.0e %8d %10d %14.3e %14.3e\n", rtol, stats.nst, stats.nfe,
          norm (y(:, end) - y0), max (abs (energy (y) - energy (y0))));
endfor
