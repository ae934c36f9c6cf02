## Cost of one right-hand side call through the HALYXS module against a
## bare call of the same Octave function, for a 10-component linear
## problem. Run from the top of the tree after a build:
##   octave-cli --norc -H --eval "addpath('octave'); halyxs_setup('build'); run('bench/hxg_callback_cost.m')"
## The module figure is the wall time of a whole solve divided by the
## number of right-hand side evaluations, so it also holds the
## integrator's own (small) share per evaluation. The bare figure is an
## interpreted loop of calls, loop included. Both are the best of many
## short runs, taken in turn, since the machine's noise is larger than
## the difference.

n = 10;
A = -diag (1:n) / n;
y0 = ones (n, 1);
reps = 15;
K = 4000;

fanon = @(t, y) A * y;
fdata = @(t, y, d) d.A * y;
fback = @(t, y, d) deal (d.A * y, 0, d);

function ydot = hxg_bench_rhs (t, y)
  ydot = -0.1 * (1:10)' .* y;
endfunction

## name, function given to the module, user data, outputs of the bare call
cases = {"anonymous", fanon, [], 1;
         "named function", @hxg_bench_rhs, [], 1;
         "anonymous with user data", fdata, struct("A", A), 1;
         "user data returned", {fback, 3}, struct("A", A), 3};

printf ("%-26s %10s %12s %11s %7s\n", "right-hand side", "bare (us)", "module (us)",
        "difference", "ratio");
for c = 1:rows (cases)
  [name, f, data, nout] = cases{c, :};
  fb = f;
  if (iscell (fb))
    fb = fb{1};
  endif
  best_bare = Inf;
  best_mod = Inf;
  for r = 1:reps
    tic;
    if (isempty (data))
      for k = 1:K
        yd = fb (0.1 * k, y0);
      endfor
    elseif (nout == 1)
      for k = 1:K
        yd = fb (0.1 * k, y0, data);
      endfor
    else
      for k = 1:K
        [yd, flag, d] = fb (0.1 * k, y0, data);
      endfor
    endif
    best_bare = min (best_bare, toc / K * 1e6);

    opts = HalyxSetOptions ("RelTol", 1e-10, "AbsTol", 1e-12, "MaxNumSteps", 1e6,
                            "UserData", data);
    HalyxInit (f, "Adams", "Functional", 0, y0, opts);
    tic;
    Halyx (40);
    elapsed = toc;
    st = HalyxGetStats ();
    HalyxFree ();
    best_mod = min (best_mod, elapsed / st.nfe * 1e6);
  endfor
  printf ("%-26s %10.2f %12.2f %11.2f %7.3f\n", name, best_bare, best_mod,
          best_mod - best_bare, best_mod / best_bare);
endfor
