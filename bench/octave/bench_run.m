## -*- texinfo -*-
## @deftypefn  {} {@var{res} =} bench_run ()
## @deftypefnx {} {@var{res} =} bench_run (@var{name}, @var{value}, @dots{})
## Run the Octave benchmarks: every problem with every solver of its class
## over a range of tolerances, then write the table, the ratios and the
## work-precision plot.
##
## Options:
## @table @asis
## @item "quick"
## @code{true}: tolerances 1e-4, 1e-6, 1e-8, one timed run each and a
## budget of 5 s.
## @item "tols"
## Relative tolerances (default 1e-4, 1e-5, @dots{}, 1e-10).
## @item "peertols"
## Further relative tolerances at which only the peers run (default
## 1e-3): this system's loosest runs can be less accurate than a peer's
## at the same tolerance, and a peer's line that does not reach their
## error gives only a bound there.
## @item "fittols"
## Relative tolerances of the denser sweep of the tuned rows and lsode's
## method of their class (Adams on the non-stiff problems, BDF on the
## stiff ones), whose work-precision lines the report fits (default 4 per
## decade from 1e-4 to 1e-10; empty: no sweep, the lines are fitted to
## the main runs).
## @item "reps"
## Timed repetitions per run (default 5; long runs get fewer, at least
## one, so that the repetitions of one run take about "repbudget" seconds).
## @item "budget"
## Seconds one run may take (default 20); a solver that needs more on a
## problem is not run at tighter tolerances on that problem.
## @item "repbudget"
## Seconds the timed repetitions of one run may take together (default 10).
## @item "outdir"
## Where the results go (default @file{bench/results}).
## @item "builddir"
## Build folder of the HALYXS module (default @file{build}); HALYXS is
## left out, with a note in the report, when its module does not load.
## @item "problems", "solvers"
## Cells of names to restrict the run to.
## @end table
##
## Method: for every problem and tolerance, each solver runs once with
## counting copies of the user functions (this run gives the error and
## the counts, and is not timed); then the timed repetitions follow, with
## the bare functions, in rounds: in each round the solvers run one after
## the other on each problem and tolerance, starting with a different
## solver each round, so that a change in the machine's load affects all
## solvers alike.  The reported time is the fastest of the repetitions:
## the speed of a shared machine can change by a factor of 2 between
## rounds, and the fastest repetition is the one least disturbed, while a
## median can fall into a fast round for one solver and a slow one for
## another.  The fixed cost of a set-up (@code{bench_fixed_cost}) is
## measured three times, at the start, after the main rounds and at the
## end, and the fastest is kept; the callback costs
## (@code{bench_callback_cost}) are ratios within rounds.
## @end deftypefn
function res = bench_run (varargin)
  o = options (varargin{:});
  if (! exist (o.outdir, "dir"))
    mkdir (o.outdir);
  endif
  probs = bench_problems ();
  if (! isempty (o.problems))
    probs = probs(cellfun (@(p) any (strcmp (p.name, o.problems)), probs));
  endif
  solvers = bench_solvers ();
  if (! isempty (o.solvers))
    solvers = solvers(ismember ({solvers.name}, o.solvers));
  endif
  [have_ours, why_not] = bench_halyxs_available (o.builddir);
  if (! have_ours)
    printf ("bench_run: HALYXS left out: %s\n", why_not);
    solvers = solvers(! [solvers.ours]);
  endif

  started = datestr (now (), 31);
  load_before = load_average ();
  runs = plan_runs (probs, solvers, o.tols, o.peertols);
  printf ("bench_run: %d problems, %d solvers, %d runs\n", numel (probs),
          numel (solvers), numel (runs));
  ## The fixed cost is an absolute time: measured before, between and after
  ## the long parts, its fastest is the one in the machine's fast phase.
  fixed = fastest_fixed_cost ([], have_ours);
  runs = counting_pass (runs, probs, solvers, o);
  [runs, bare] = timed_rounds (runs, probs, solvers, o);
  fixed = fastest_fixed_cost (fixed, have_ours);
  fitted = dense_sweep (probs, solvers, o);
  fixed = fastest_fixed_cost (fixed, have_ours);
  callbacks = [];
  if (have_ours)
    ## A quick run takes fewer rounds of the short solves.
    callbacks = bench_callback_cost (15 - 10 * o.quick);
  endif

  res = struct ("runs", runs, "probs", {probs}, "solvers", solvers,
                "options", o, "have_ours", have_ours, "why_not", why_not,
                "bare", bare, "fitted", fitted, "fixed", fixed, "callbacks", callbacks,
                "load", [load_before, load_average()], "started", started);
  bench_write_results (res, o.outdir);
endfunction

## bench_fixed_cost, each figure the fastest of this and the earlier
## measurement c ([] for none); [] without the module.
function c = fastest_fixed_cost (c, have_ours)
  if (! have_ours)
    return;
  endif
  now = bench_fixed_cost ();
  if (! isempty (c))
    for name = fieldnames (now)'
      now.(name{1}) = min (now.(name{1}), c.(name{1}));
    endfor
  endif
  c = now;
endfunction

function o = options (varargin)
  root = fileparts (fileparts (fileparts (mfilename ("fullpath"))));
  o = struct ("quick", false, "tols", 10 .^ -(4:10), "peertols", 1e-3,
              "fittols", 10 .^ -(4:0.25:10),
              "reps", 5, "budget", 20,
              "repbudget", 10, "outdir", fullfile (root, "bench", "results"),
              "builddir", fullfile (root, "build"), "problems", {{}},
              "solvers", {{}});
  o = parse_options (o, varargin{:});
  if (o.quick)
    ## Quick defaults; options given explicitly still win.
    o.tols = [1e-4, 1e-6, 1e-8];
    o.fittols = [];
    o.reps = 1;
    o.budget = 5;
    o = parse_options (o, varargin{:});
  endif
endfunction

function o = parse_options (o, varargin)
  if (mod (numel (varargin), 2) != 0)
    error ("bench_run: options come as NAME, VALUE pairs");
  endif
  for k = 1:2:numel (varargin)
    if (! isfield (o, varargin{k}))
      error ("bench_run: unknown option '%s'", varargin{k});
    endif
    o.(varargin{k}) = varargin{k+1};
  endfor
endfunction

## The runs of the denser sweep (option "fittols"), counted and timed as
## the main runs, with indices into probs and solvers: each tuned row with
## lsode's method of its class, on every problem of that class.  On the
## band problem lsode's time hardly changes from 1e-3 to 1e-5 (its dense
## factorizations dominate), so which of its loose runs is fastest is the
## machine's noise, and a run that a more accurate one beats leaves the
## per-run line short of this system's loosest error.  On an orbit the error
## after one period jumps tenfold between neighbouring tolerances, and on
## the stiff problems lsode's own runs lie up to 25% off the line through
## its other runs: a line through 7 runs of each solver still moves by
## about 10% with that luck, through 25 by a few per cent.
function runs = dense_sweep (probs, solvers, o)
  runs = [];
  pairs = {"halyxs-adams-tuned", "lsode-adams"; "halyxs-bdf-tuned", "lsode-bdf"};
  is = [];
  stiff = [];
  for k = 1:rows (pairs)
    pair = find (ismember ({solvers.name}, pairs(k, :)));
    if (numel (pair) == 2)
      is = [is, pair];
      stiff(end+1) = solvers(pair(1)).stiff;
    endif
  endfor
  ips = find (cellfun (@(p) any (p.stiff == stiff), probs));
  if (isempty (ips) || isempty (o.fittols))
    return;
  endif
  printf ("bench_run: denser sweep for the fitted lines\n");
  runs = plan_runs (probs(ips), solvers(is), o.fittols);
  runs = counting_pass (runs, probs(ips), solvers(is), o);
  runs = timed_rounds (runs, probs(ips), solvers(is), o);
  for k = 1:numel (runs)
    runs(k).ip = ips(runs(k).ip);
    runs(k).is = is(runs(k).is);
  endfor
endfunction

## One record per problem, solver (of the problem's class) and tolerance,
## loose to tight; the peers also run at peertols.
function runs = plan_runs (probs, solvers, tols, peertols = [])
  runs = struct ("ip", {}, "is", {}, "rtol", {}, "err", {}, "nfe", {},
                 "nje", {}, "nst", {}, "status", {}, "count_time", {},
                 "times", {}, "bares", {}, "reps", {}, "time", {}, "bare", {},
                 "overhead", {});
  for ip = 1:numel (probs)
    for is = find ([solvers.stiff] == probs{ip}.stiff)
      mine = tols;
      if (! solvers(is).ours)
        mine = [peertols, tols];
      endif
      for rtol = sort (unique (mine), "descend")
        runs(end+1) = struct ("ip", ip, "is", is, "rtol", rtol, "err", NaN,
                              "nfe", NaN, "nje", NaN, "nst", NaN,
                              "status", "", "count_time", NaN, "times", [],
                              "bares", [], "reps", 0, "time", NaN, "bare", NaN,
                              "overhead", NaN);
      endfor
    endfor
  endfor
endfunction

## Error and counts, loose to tight; a solver that goes over the budget
## on a problem is not run at tighter tolerances there.
function runs = counting_pass (runs, probs, solvers, o)
  started = tic ();
  over = false (numel (probs), numel (solvers));
  for k = 1:numel (runs)
    r = runs(k);
    p = probs{r.ip};
    if (over(r.ip, r.is))
      runs(k).status = "skipped: a looser run took too long";
      continue;
    endif
    res1 = guarded (solvers(r.is).run, p, r.rtol, true, o.budget);
    runs(k) = store_count (runs(k), res1, p);
    over(r.ip, r.is) = res1.over || res1.time > o.budget;
    printf ("  %-10s %-13s rtol %.0e  err %9.2e  nfe %7d  %s\n", p.name,
            solvers(r.is).name, r.rtol, runs(k).err, runs(k).nfe, runs(k).status);
    fflush (stdout);
  endfor
  printf ("bench_run: counting pass done in %.0f s\n", toc (started));
endfunction

## The timed repetitions, and the bare cost of one right-hand side call
## (columns: f (t, y), and f (y, t) as lsode calls it), measured in every
## round beside the solves so that it sees the same load of the machine.
function [runs, bare] = timed_rounds (runs, probs, solvers, o)
  started = tic ();
  for k = 1:numel (runs)
    if (strcmp (runs(k).status, "ok"))
      runs(k).reps = min (o.reps, max (1, floor (o.repbudget / runs(k).count_time)));
    endif
  endfor
  samples = zeros (numel (probs), 2, o.reps);
  for rep = 1:o.reps
    for ip = 1:numel (probs)
      p = probs{ip};
      samples(ip, :, rep) = [bench_bare_call(p.f, p.t0, p.y0), ...
                             bench_bare_call(p.f_yt, p.y0, p.t0)];
      for rtol = sort (unique ([runs.rtol]), "descend")
        idx = find ([runs.ip] == ip & [runs.rtol] == rtol & [runs.reps] >= rep);
        for k = circshift (idx, rep - 1)
          res1 = guarded (solvers(runs(k).is).run, p, rtol, false, Inf);
          if (res1.ok)
            runs(k).times(end+1) = res1.time;
            runs(k).bares(end+1) = samples(ip, 1 + lsode_order (solvers(runs(k).is)), rep);
          endif
        endfor
      endfor
    endfor
    printf ("  round %d of %d done\n", rep, o.reps);
    fflush (stdout);
  endfor
  bare = median (samples, 3);
  for k = 1:numel (runs)
    runs(k).bare = bare(runs(k).ip, 1 + lsode_order (solvers(runs(k).is)));
    if (! isempty (runs(k).times))
      runs(k).time = min (runs(k).times);
      ## Each time against the bare cost of its own round.
      runs(k).overhead = median (runs(k).times ./ runs(k).bares) / runs(k).nfe;
    endif
  endfor
  printf ("bench_run: timing done in %.0f s\n", toc (started));
endfunction

## Whether the solver calls the right-hand side as f (y, t).
function yt = lsode_order (solver)
  yt = strncmp (solver.name, "lsode", 5);
endfunction

## A solver that raises an error gives a failed result instead.
function r = guarded (run, p, rtol, count, budget)
  try
    r = run (p, rtol, count, budget);
  catch err
    r = bench_result ();
    r.msg = strtrim (strsplit (err.message, "\n"){1});
  end_try_catch
endfunction

function run = store_count (run, r, p)
  run.count_time = r.time;
  run.nfe = r.nfe;
  run.nje = r.nje;
  run.nst = r.nst;
  if (r.ok)
    run.err = bench_error (p, r.y);
    run.status = "ok";
    if (isnan (run.err))
      run.status = "failed: no finite solution";
    endif
  elseif (r.over)
    run.status = ["over budget: " r.msg];
  else
    run.status = ["failed: " r.msg];
  endif
endfunction

## The 1-minute load average of the machine, NaN where it is unknown.
function l = load_average ()
  l = NaN;
  fid = fopen ("/proc/loadavg", "r");
  if (fid >= 0)
    l = fscanf (fid, "%f", 1);
    fclose (fid);
  endif
endfunction
