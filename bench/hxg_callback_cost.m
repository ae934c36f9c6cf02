## Cost of one right-hand side call through the HALYXS module against a
## bare call of the same Octave function, for a 10-component linear
## problem. Run from the top of the tree after a build:
##   octave-cli --norc -H --eval "addpath('octave'); halyxs_setup('build'); run('bench/hxg_callback_cost.m')"
## The module figure is the wall time of a whole solve divided by the
## number of right-hand side evaluations, so it also holds the
## integrator's own (small) share per evaluation.

n = 10;
A = -diag (1:n) / n;
y0 = ones (n, 1);
reps = 5;

fanon = @(t, y) A * y;
fdata = @(t, y, d) d.A * y;

function ydot = hxg_bench_rhs (t, y)
  ydot = -0.1 * (1:10)' .* y;
endfunction

cases = {"anonymous", fanon, [];
         "named function", @hxg_bench_rhs, [];
         "anonymous with user data", fdata, struct("A", A)};

printf ("%-26s %12s %12s %12s\n", "right-hand side", "bare (us)", "module (us)", "difference");
for c = 1:rows (cases)
  [name, f, data] = cases{c, :};
  best_bare = Inf;
  best_mod = Inf;
  for r = 1:reps
    K = 20000;
    tic;
    if (isempty (data))
      for k = 1:K
        yd = f (0.1 * k, y0);
      endfor
    else
      for k = 1:K
        yd = f (0.1 * k, y0, data);
      endfor
    endif
    best_bare = min (best_bare, toc / K * 1e6);

    opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "MaxNumSteps", 1e6,
                            "UserData", data);
    HalyxInit (f, "Adams", "Functional", 0, y0, opts);
    tic;
    Halyx (200);
    elapsed = toc;
    st = HalyxGetStats ();
    HalyxFree ();
    best_mod = min (best_mod, elapsed / st.nfe * 1e6);
  endfor
  printf ("%-26s %12.2f %12.2f %12.2f\n", name, best_bare, best_mod, best_mod - best_bare);
endfor
