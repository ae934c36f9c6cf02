## -*- texinfo -*-
## @deftypefn {} {@var{f} =} hxplot_figure ()
## Open an invisible figure with gnuplot, which draws without a display.
## @end deftypefn
function f = hxplot_figure ()
  if (any (strcmp (available_graphics_toolkits (), "gnuplot")))
    ws = warning ("off", "Octave:gnuplot-graphics");
    graphics_toolkit ("gnuplot");
    warning (ws);
  endif
  f = figure ("visible", "off");
endfunction
