## -*- texinfo -*-
## @deftypefn {} {} hxplot_save (@var{f}, @var{file})
## Write the figure @var{f} as an 800x600 PNG @var{file} without a display
## and close it.
## @end deftypefn
function hxplot_save (f, file)
  ## pngcairo is drawn by gnuplot; Ghostscript, which print asks for, is
  ## not used for it.
  ws = warning ("off", "print:nogs");
  print (f, file, "-dpngcairo", "-S800,600");
  warning (ws);
  close (f);
  printf ("wrote %s\n", file);
endfunction
