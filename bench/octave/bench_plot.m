## -*- texinfo -*-
## @deftypefn {} {} bench_plot (@var{res}, @var{file})
## Draw the work-precision diagrams of @code{bench_run}'s result @var{res}
## into the PNG @var{file}: one panel per problem, achieved error against
## fastest wall time, one line per solver (a marker per tolerance), and the
## legend in a panel of its own when the grid has room.  Works without a
## display.
## @end deftypefn
function bench_plot (res, file)
  if (any (strcmp (available_graphics_toolkits (), "gnuplot")))
    ws = warning ("off", "Octave:gnuplot-graphics");
    graphics_toolkit ("gnuplot");
    warning (ws);
  endif
  ns = numel (res.solvers);
  style = arrayfun (@(is) solver_style (res.solvers, is), 1:ns);
  np = numel (res.probs);
  ncol = min (3, np + 1);
  nrow = ceil ((np + 1) / ncol);
  own_legend = (nrow * ncol > np);
  f = figure ("visible", "off");
  unwind_protect
    for ip = 1:np
      subplot (nrow, ncol, ip);
      hold on;
      names = {};
      for is = 1:ns
        mine = res.runs([res.runs.ip] == ip & [res.runs.is] == is);
        ok = isfinite ([mine.time]) & isfinite ([mine.err]) & [mine.err] > 0;
        if (any (ok))
          draw (style(is), [mine(ok).time], [mine(ok).err]);
          names{end+1} = res.solvers(is).label;
        endif
      endfor
      set (gca, "xscale", "log", "yscale", "log");
      grid on;
      title (res.probs{ip}.title);
      xlabel ("fastest wall time [s]");
      ylabel ("error");
      if (! own_legend && ! isempty (names))
        legend (names, "location", "southwest");
      endif
      hold off;
    endfor
    if (own_legend)
      subplot (nrow, ncol, np + 1);
      hold on;
      for is = 1:ns
        draw (style(is), NaN, NaN);
      endfor
      axis off;
      legend ({res.solvers.label}, "location", "west");
      hold off;
    endif
    ## The paper size sets the pixels at 100 dpi; "-S" would scale the fonts.
    set (f, "paperunits", "inches", "paperposition", [0, 0, 5 * ncol, 4.5 * nrow],
         "papersize", [5 * ncol, 4.5 * nrow]);
    ws = warning ("off", "print:nogs");
    print (f, file, "-dpngcairo", "-r100");
    warning (ws);
  unwind_protect_cleanup
    close (f);
  end_unwind_protect
endfunction

## This system's methods in red with thick lines (the tuned ones darker),
## lsode in blue, the other peers in their own colors; a marker per
## solver.
function s = solver_style (solvers, is)
  markers = {"o", "s", "^", "d", "v", "x", "+"};
  others = [0.47 0.67 0.19; 0.93 0.69 0.13; 0.49 0.18 0.56; 0.3 0.75 0.93; 0.5 0.5 0.5];
  name = solvers(is).name;
  if (solvers(is).ours && solvers(is).tuned)
    color = [0.5 0 0];
  elseif (solvers(is).ours)
    color = [0.85 0.1 0.1];
  elseif (strncmp (name, "lsode", 5))
    color = [0 0.45 0.74];
  else
    k = sum (! [solvers(1:is).ours] & ! strncmp ({solvers(1:is).name}, "lsode", 5));
    color = others(1 + mod (k - 1, rows (others)), :);
  endif
  s = struct ("marker", markers{1 + mod (is - 1, numel (markers))}, "color", color,
              "width", 1.2 + 1.3 * solvers(is).ours);
endfunction

function draw (s, x, y)
  plot (x, y, ["-" s.marker], "color", s.color, "linewidth", s.width, "markersize", 7);
endfunction
