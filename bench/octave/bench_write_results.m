## -*- texinfo -*-
## @deftypefn {} {} bench_write_results (@var{res}, @var{outdir})
## Write everything that @code{bench_run} produces from its result
## @var{res} into @var{outdir}: @file{results.mat} (the result itself, to
## redo the reports without rerunning), @file{results.csv},
## @file{report.md} and @file{work_precision.png}.
##
## Example, after changing a report function:
## @example
## load ("bench/results/results.mat");
## bench_write_results (res, "bench/results");
## @end example
## @end deftypefn
function bench_write_results (res, outdir)
  save ("-binary", fullfile (outdir, "results.mat"), "res");
  res.ratios = bench_ratios (res);
  bench_write_csv (res, fullfile (outdir, "results.csv"));
  bench_report (res, fullfile (outdir, "report.md"));
  bench_plot (res, fullfile (outdir, "work_precision.png"));
  printf ("bench_run: wrote %s\n", outdir);
endfunction
