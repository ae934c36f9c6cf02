## -*- texinfo -*-
## @deftypefn {} {} bench_report (@var{res}, @var{file})
## Write the Markdown report of @code{bench_run}'s result @var{res} to
## @var{file}: the targets with what was measured, the ratios at matched
## accuracy, one table of runs per problem and the cost of a bare call.
## @end deftypefn
function bench_report (res, file)
  fid = fopen (file, "w");
  if (fid < 0)
    error ("bench_report: cannot write %s", file);
  endif
  unwind_protect
    header (fid, res);
    targets (fid, res);
    ratios (fid, res);
    runs_tables (fid, res);
    bare_table (fid, res);
    notes (fid, res);
  unwind_protect_cleanup
    fclose (fid);
  end_unwind_protect
endfunction

function header (fid, res)
  o = res.options;
  fprintf (fid, "# HALYXS benchmarks against Octave's solvers\n\n");
  ## A report redone from saved results keeps the time of their run.
  started = datestr (now (), 31);
  if (isfield (res, "started"))
    started = res.started;
  endif
  fprintf (fid, "Run of %s on %s (%d cores), Octave %s.  ", started,
           cpu_model (), nproc (), version ());
  fprintf (fid, "Relative tolerances %s; absolute tolerances are the relative one times the problem's scale.  ",
           tol_list (o.tols));
  if (isfield (o, "peertols") && ! isempty (o.peertols))
    fprintf (fid, "The peers also run at %s, so that their lines reach the errors of this system's loosest runs.  ",
             tol_list (o.peertols));
  endif
  fprintf (fid, "Times are the fastest of up to %d timed runs%s.  ", o.reps,
           ifelse_str (o.quick, " (quick run)", ""));
  if (isfield (res, "load"))
    fprintf (fid, "Load average of the machine %.2f at the start, %.2f at the end (other work on the machine makes the times vary; the column \"spread\" gives the slowest over the fastest repetition).",
             res.load(1), res.load(2));
  endif
  fprintf (fid, "\n\n");
  if (! res.have_ours)
    fprintf (fid, "**HALYXS was not measured**: %s.  Only the peers are in this report.\n\n",
             res.why_not);
  endif
  fprintf (fid, "Plot: `work_precision.png` (error against time, one panel per problem).  Raw data: `results.csv`.\n\n");
endfunction

function targets (fid, res)
  fprintf (fid, "## Targets\n\n| target | measured | verdict |\n|---|---|---|\n");
  q = res.ratios;
  tuned = arrayfun (@(x) res.solvers(x.is).tuned, q);
  default_targets (fid, res, q(! tuned));
  tuned_targets (fid, res, q(tuned));
  fprintf (fid, "\nRatios are this system's value divided by the peer's at the same achieved error (interpolated along the peer's work-precision line in log-log); `<x` or `>x` is a bound where the peer's line does not reach that error.\n\n");
endfunction

## The targets of the default options.
function default_targets (fid, res, q)
  stiff = find (cellfun (@(p) p.stiff, res.probs));
  nonstiff = find (! cellfun (@(p) p.stiff, res.probs));
  ## 1. Stiff: time at most lsode's, at matched accuracy, on every problem.
  parts = {};
  verdicts = {};
  fewer = 0;
  measured = 0;
  nparts = {};
  for ip = stiff
    qi = q([q.ip] == ip);
    if (isempty (qi) || ! isfield (qi(1).vs, "lsode_bdf"))
      continue;
    endif
    t = arrayfun (@(x) x.vs.lsode_bdf.time, qi);
    n = arrayfun (@(x) x.vs.lsode_bdf.nfe, qi);
    parts{end+1} = sprintf ("%s %s", res.probs{ip}.name, range_str (t));
    verdicts{end+1} = verdict (t, @(v) v <= 1);
    nparts{end+1} = sprintf ("%s %s", res.probs{ip}.name, range_str (n));
    known = n(arrayfun (@(x) ! isempty (x.rel), n));
    if (! isempty (known))
      measured++;
      fewer += median ([known.value]) < 1;
    endif
  endfor
  row (fid, "Stiff problems: time at most lsode's at matched accuracy, on every stiff problem (HALYXS / lsode)",
       parts, combine (verdicts));
  if (measured == 0)
    v = "not measured";
  elseif (fewer > measured / 2)
    v = sprintf ("met (%d of %d problems)", fewer, measured);
  else
    v = sprintf ("missed (%d of %d problems)", fewer, measured);
  endif
  row (fid, "Stiff problems: fewer right-hand side evaluations than lsode on most (median ratio below 1)",
       nparts, v);
  ## 2. Non-stiff, tolerances 1e-8 and tighter: at most half of ode45's time.
  parts = {};
  verdicts = {};
  for ip = nonstiff
    qi = q([q.ip] == ip & [q.rtol] <= 1e-8 * (1 + 1e-9));
    if (isempty (qi) || ! isfield (qi(1).vs, "ode45"))
      continue;
    endif
    t = arrayfun (@(x) x.vs.ode45.time, qi);
    parts{end+1} = sprintf ("%s %s", res.probs{ip}.name, range_str (t));
    verdicts{end+1} = verdict (t, @(v) v <= 0.5);
  endfor
  row (fid, "Non-stiff problems, rtol 1e-8 and tighter: time at most half of ode45's (HALYXS / ode45)",
       parts, combine (verdicts));
  ## 3. Callback overhead on the small non-stiff problem.
  parts = {};
  v = "not measured";
  for ip = nonstiff
    qi = q([q.ip] == ip);
    if (isempty (qi))
      continue;
    endif
    ov = [qi.overhead];
    parts{end+1} = sprintf ("%s %.2f-%.2f", res.probs{ip}.name, min (ov), max (ov));
    bad = [qi(ov > 1.3).rtol];
    if (isempty (bad))
      v = "met at every tolerance";
    elseif (numel (bad) == numel (qi))
      v = "missed";
    else
      v = sprintf ("missed at rtol %s", strjoin (arrayfun (@(t) sprintf ("%.0e", t), bad, "uniformoutput", false), ", "));
    endif
  endfor
  row (fid, "Callback overhead at most 1.3 on a small non-stiff problem (solve time / (rhs evaluations x bare call))",
       parts, v);
  fixed_cost_row (fid, res);
  callback_cost_row (fid, res);
endfunction

## The targets of the tuned rows: time against lsode's at matched accuracy
## (stiff problems without a band Jacobian at most 0.9 times, the band
## problem at most 1/20, non-stiff ones at most 1 times lsode's Adams), and
## no failure on a stiff problem at any tolerance.
function tuned_targets (fid, res, q)
  has_band = cellfun (@(p) isfield (p, "jac_band"), res.probs);
  stiff = cellfun (@(p) p.stiff, res.probs);
  [parts, v] = time_target (res, q, find (stiff & ! has_band), "lsode_bdf", 0.9);
  row (fid, "Tuned, stiff dense problems: time at most 0.9 x lsode's at matched accuracy (HALYXS tuned / lsode)",
       parts, v);
  fitted_row (fid, res, find (stiff & ! has_band), "halyxs-bdf-tuned", "lsode-bdf", 0.9,
              "Tuned, stiff dense problems, fitted lines: time at most 0.9 x lsode's", "lsode");
  [parts, v] = time_target (res, q, find (stiff & has_band), "lsode_bdf", 0.05);
  row (fid, "Tuned, band problem: at least 20 times faster than lsode (HALYXS tuned / lsode)", parts, v);
  fitted_row (fid, res, find (stiff & has_band), "halyxs-bdf-tuned", "lsode-bdf", 0.05,
              "Tuned, band problem, fitted lines: at least 20 times faster than lsode", "lsode");
  [parts, v] = time_target (res, q, find (! stiff), "lsode_adams", 1);
  row (fid, "Tuned, non-stiff problems: time at most lsode's Adams time (HALYXS tuned / lsode Adams)",
       parts, v);
  fitted_row (fid, res, find (! stiff), "halyxs-adams-tuned", "lsode-adams", 1,
              "Tuned, non-stiff problems, fitted lines: time at most lsode's Adams time",
              "lsode Adams");
  parts = {};
  failed = 0;
  for is = find ([res.solvers.ours] & [res.solvers.stiff])
    mine = res.runs([res.runs.is] == is & ismember ([res.runs.ip], find (stiff)));
    bad = mine(! strcmp ({mine.status}, "ok"));
    parts{end+1} = sprintf ("%s: %d of %d runs not ok", res.solvers(is).name, numel (bad), numel (mine));
    if (res.solvers(is).tuned)
      failed += numel (bad);
    endif
  endfor
  row (fid, "Tuned: no failure at any tolerance on any stiff problem (default row for comparison)",
       parts, ifelse_str (failed == 0, "met", "missed"));
endfunction

## The time ratios of q against one peer on the problems ips, and whether
## all are at most limit.
function [parts, v] = time_target (res, q, ips, peer, limit)
  parts = {};
  verdicts = {};
  for ip = ips
    qi = q([q.ip] == ip);
    if (isempty (qi) || ! isfield (qi(1).vs, peer))
      continue;
    endif
    t = arrayfun (@(x) x.vs.(peer).time, qi);
    parts{end+1} = sprintf ("%s %s", res.probs{ip}.name, range_str (t));
    verdicts{end+1} = verdict (t, @(x) x <= limit);
  endfor
  v = combine (verdicts);
endfunction

## The row of a fitted-lines target: what, then how the lines are read,
## with the peer as the ratio's denominator names it.
function fitted_row (fid, res, ips, ours, peer, limit, what, peer_label)
  [parts, v, n] = fitted_target (res, ips, ours, peer, limit);
  row (fid, sprintf (["%s, both read off least-squares work-precision lines through %d ", ...
                      "tolerances over the errors both reach (HALYXS tuned / %s; ", ...
                      "evaluations in brackets)"], what, n, peer_label), parts, v);
endfunction

## The ratio of two solvers' fitted work-precision lines (bench_fit_line)
## on each problem of ips, at the ends of the range of errors both reach:
## both lines are straight in log-log, so the ratio is largest at an end.
function [parts, v, ntols] = fitted_target (res, ips, ours, peer, limit)
  parts = {};
  verdicts = {};
  runs = res.runs;
  if (isfield (res, "fitted") && ! isempty (res.fitted))
    runs = res.fitted;
  endif
  ntols = numel (unique ([runs.rtol]));
  is = [find(strcmp ({res.solvers.name}, ours)), find(strcmp ({res.solvers.name}, peer))];
  if (numel (is) != 2)
    v = combine (verdicts);
    return;
  endif
  for ip = ips
    [t, range, n] = fitted_ratio (runs, ip, is);
    if (isempty (t))
      continue;
    endif
    parts{end+1} = sprintf ("%s %.2f (%.2f) at error %.1e, %.2f (%.2f) at %.1e",
                            res.probs{ip}.name, t(1), n(1), range(1), t(2), n(2), range(2));
    verdicts{end+1} = ifelse_str (all (t <= limit), "met", "missed");
  endfor
  v = combine (verdicts);
endfunction

## Time and evaluation ratios of the lines through the runs of solvers
## is(1) over is(2) on problem ip at the ends of the common range of
## errors; empty when a line or the common range is missing.
function [t, range, n] = fitted_ratio (runs, ip, is)
  t = [];
  n = [];
  range = [];
  lines = cell (2, 2);
  ranges = zeros (2, 2);
  for k = 1:2
    mine = runs([runs.ip] == ip & [runs.is] == is(k) & strcmp ({runs.status}, "ok"));
    [lines{k, 1}, r] = bench_fit_line ([mine.err], [mine.time]);
    lines{k, 2} = bench_fit_line ([mine.err], [mine.nfe]);
    if (isempty (r))
      return;
    endif
    ranges(k, :) = r;
  endfor
  range = [max(ranges(:, 1)), min(ranges(:, 2))];
  if (! (range(1) < range(2)))
    range = [];
    return;
  endif
  at = @(c) exp (polyval (c, log (range)));
  t = at (lines{1, 1}) ./ at (lines{2, 1});
  n = at (lines{1, 2}) ./ at (lines{2, 2});
endfunction

## 4. Fixed cost of a set-up with a typical option set (bench_fixed_cost).
function fixed_cost_row (fid, res)
  parts = {};
  v = "not measured";
  if (isfield (res, "fixed") && ! isempty (res.fixed))
    c = res.fixed;
    parts = {sprintf("%.3f ms (HalyxSetOptions %.3f, HalyxInit + HalyxFree %.3f)",
                     1e3 * [c.total, c.options, c.init_free])};
    v = ifelse_str (c.total < 0.2e-3, "met", "missed");
  endif
  row (fid, "Fixed cost: HalyxSetOptions + HalyxInit + HalyxFree below 0.2 ms (3 components, dense solver with a Jacobian)",
       parts, v);
endfunction

## 3. Cost of one user-function call through the module against a bare
## call of the same function (bench_callback_cost).
function callback_cost_row (fid, res)
  parts = {};
  v = "not measured";
  if (isfield (res, "callbacks") && ! isempty (res.callbacks))
    c = res.callbacks;
    names = {"rhs", "root", "jacobian"};
    ratio = cellfun (@(n) c.(n)(2) / c.(n)(1), names);
    parts = arrayfun (@(k) sprintf ("%s %.3f (%.2f us over %.2f us)", names{k}, ratio(k),
                                    1e6 * c.(names{k})([2 1])), 1:3, "uniformoutput", false);
    if (! c.same_steps)
      parts{end+1} = "rough: the solves compared took different steps";
    endif
    ## The root and Jacobian costs are differences of two solves' times: one
    ## at or below 0 says the machine's noise exceeded the difference.
    noise = ! (ratio > 0);
    if (any (noise))
      parts{end+1} = sprintf ("%s not measured: the difference of the solves was not above the machine's noise",
                              strjoin (names(noise), ", "));
    endif
    v = ifelse_str (all (ratio(! noise) <= 1.05), "met", "missed");
    if (any (noise) && strcmp (v, "met"))
      v = "not decided";
    endif
  endif
  row (fid, "Callback cost at most 1.05 times a bare call (3 components; right-hand side, root, Jacobian)",
       parts, v);
endfunction

function row (fid, what, parts, v)
  if (isempty (parts))
    parts = {"not measured"};
    v = "not measured";
  endif
  fprintf (fid, "| %s | %s | %s |\n", what, strjoin (parts, "; "), v);
endfunction

## Verdict on a list of ratios with relations: "met" when every ratio is
## known to pass, "missed" when one is known to fail.
function v = verdict (x, pass)
  state = zeros (1, numel (x));        # 1 pass, -1 fail, 0 unknown
  for i = 1:numel (x)
    switch (x(i).rel)
      case "="
        state(i) = ifelse_num (pass (x(i).value), 1, -1);
      case "<"
        state(i) = ifelse_num (pass (x(i).value), 1, 0);
      case ">"
        state(i) = ifelse_num (pass (x(i).value), 0, -1);
    endswitch
  endfor
  if (any (state < 0))
    v = "missed";
  elseif (! isempty (state) && all (state > 0))
    v = "met";
  else
    v = "not decided";
  endif
endfunction

function v = combine (verdicts)
  if (isempty (verdicts))
    v = "not measured";
  elseif (all (strcmp (verdicts, "met")))
    v = "met";
  elseif (any (strcmp (verdicts, "missed")))
    v = sprintf ("missed (%d of %d problems)", sum (strcmp (verdicts, "missed")), numel (verdicts));
  else
    v = "not decided";
  endif
endfunction

function s = range_str (x)
  known = x(arrayfun (@(y) ! isempty (y.rel), x));
  if (isempty (known))
    s = "n/a";
  elseif (numel (known) == 1)
    s = ratio_str (known);
  else
    [~, lo] = min ([known.value]);
    [~, hi] = max ([known.value]);
    s = sprintf ("%s to %s", ratio_str (known(lo)), ratio_str (known(hi)));
  endif
endfunction

function s = ratio_str (x)
  if (isempty (x.rel))
    s = "n/a";
  elseif (strcmp (x.rel, "="))
    s = sprintf ("%.2f", x.value);
  else
    s = sprintf ("%s%.2f", x.rel, x.value);
  endif
endfunction

function ratios (fid, res)
  q = res.ratios;
  if (isempty (q))
    return;
  endif
  fprintf (fid, "## Ratios at matched accuracy\n\n");
  fprintf (fid, "| problem | HALYXS | rtol | error | time [ms] | time / best peer | evals / best peer | time / lsode | evals / lsode | time / ode45 | overhead |\n");
  fprintf (fid, "|---|---|---|---|---|---|---|---|---|---|---|\n");
  for x = q
    lsode = ifelse_str (res.solvers(x.is).stiff, "lsode_bdf", "lsode_adams");
    fprintf (fid, "| %s | %s | %.0e | %.2e | %s | %s | %s | %s | %s | %s | %.2f |\n",
             res.probs{x.ip}.name, res.solvers(x.is).name, x.rtol, x.err,
             num ("%.3g", 1e3 * x.time), best_str (x.best_time), best_str (x.best_nfe),
             vs_str (x.vs, lsode, "time"), vs_str (x.vs, lsode, "nfe"),
             vs_str (x.vs, "ode45", "time"), x.overhead);
  endfor
  fprintf (fid, "\n");
endfunction

function s = best_str (b)
  if (isempty (b.name))
    s = "n/a";
  else
    s = sprintf ("%s (%s)", ratio_str (b), b.name);
  endif
endfunction

function s = vs_str (vs, name, what)
  if (isfield (vs, name))
    s = ratio_str (vs.(name).(what));
  else
    s = "";
  endif
endfunction

function runs_tables (fid, res)
  fprintf (fid, "## Runs\n\n");
  for ip = 1:numel (res.probs)
    p = res.probs{ip};
    fprintf (fid, "### %s\n\n%d unknowns, t = %g to %.10g; %s; reference: %s.\n\n",
             p.title, numel (p.y0), p.t0, p.tf,
             ifelse_str (p.stiff, "stiff", "non-stiff"), p.ref_source);
    fprintf (fid, "| solver | rtol | error | time [ms] | runs | spread | rhs evals | Jacobian evals | steps | overhead | status |\n");
    fprintf (fid, "|---|---|---|---|---|---|---|---|---|---|---|\n");
    for r = res.runs([res.runs.ip] == ip)
      spread = NaN;
      if (! isempty (r.times))
        spread = max (r.times) / min (r.times);
      endif
      fprintf (fid, "| %s | %.0e | %s | %s | %d | %s | %s | %s | %s | %s | %s |\n",
               res.solvers(r.is).label, r.rtol, num ("%.2e", r.err),
               num ("%.3g", 1e3 * r.time), numel (r.times), num ("%.2f", spread),
               num ("%d", r.nfe), num ("%d", r.nje), num ("%d", r.nst),
               num ("%.2f", r.overhead), r.status);
    endfor
    fprintf (fid, "\n");
  endfor
endfunction

function bare_table (fid, res)
  fprintf (fid, "## Cost of one bare right-hand side call\n\n");
  fprintf (fid, "| problem | unknowns | f (t, y) [us] | f (y, t), as lsode calls it [us] |\n|---|---|---|---|\n");
  for ip = 1:numel (res.probs)
    fprintf (fid, "| %s | %d | %.2f | %.2f |\n", res.probs{ip}.name,
             numel (res.probs{ip}.y0), 1e6 * res.bare(ip, 1), 1e6 * res.bare(ip, 2));
  endfor
  fprintf (fid, "\n");
endfunction

function notes (fid, res)
  fprintf (fid, "## How the numbers are made\n\n");
  fprintf (fid, "- Error: max over the components of |y - ref| / (|ref| + scale), scale = absolute tolerance / relative tolerance, at the end time.\n");
  fprintf (fid, "- Each run is made once with counting copies of the user functions (error and counts; lsode and ode45/ode23/ode23s report no counts of their own, HALYXS's come from `HalyxGetStats`), then timed with the bare functions, the solvers taking turns.\n");
  fprintf (fid, "- Time covers set-up and integration (for HALYXS `HalyxInit` and `Halyx`).  Steps: accepted steps; lsode does not report them.\n");
  fprintf (fid, "- Overhead: time / (rhs evaluations x cost of one bare call of the same function in an interpreted loop), each repetition against the bare cost measured in its own round, median over the repetitions.  On stiff problems the time also holds Jacobians and linear algebra.  Below 1 means the solver calls the function more cheaply than an interpreted loop does.\n");
  fprintf (fid, "- Matched accuracy: a peer's time and evaluations are read off its work-precision line at the error of each of this system's runs, the line joining the peer's runs that no more accurate run beats.  Where the error jumps about from one tolerance to the next (the orbit's error after one period changes tenfold between neighbouring tolerances), this compares each run's luck with the peer's best runs (on the stiff problems lsode's own runs lie up to a quarter above or below the line through its neighbouring runs); the fitted-lines rows compare least-squares lines of log cost on log error through the runs of either solver instead, taken from a denser sweep of tolerances (`help bench_run`, option \"fittols\"), since a line through 7 runs still moves by about 10%% with that luck.  A single run's time carries the machine's slow phases too: they last minutes, so all the repetitions of a run can fall into one, and with the same counts a run's time ratio can differ by a factor of 2 between two benchmark runs.  The lines through 25 runs of either solver average both.\n");
  fprintf (fid, "- A solver that needs more than %g s for one run on a problem is not run at tighter tolerances there.\n\n",
           res.options.budget);
endfunction

function s = cpu_model ()
  s = "unknown CPU";
  [st, out] = system ("grep -m1 'model name' /proc/cpuinfo 2>/dev/null");
  if (st == 0)
    s = strtrim (regexprep (out, '^[^:]*:', ''));
  endif
endfunction

## The tolerances t as "1e-04, 1e-05, ...".
function s = tol_list (t)
  s = strjoin (arrayfun (@(x) sprintf ("%.0e", x), t, "uniformoutput", false), ", ");
endfunction

## x in format f, or "" for a value that is not known (NaN).
function s = num (f, x)
  s = "";
  if (isfinite (x))
    s = sprintf (f, x);
  endif
endfunction

function s = ifelse_str (c, a, b)
  if (c)
    s = a;
  else
    s = b;
  endif
endfunction

function v = ifelse_num (c, a, b)
  if (c)
    v = a;
  else
    v = b;
  endif
endfunction
