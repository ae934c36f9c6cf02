## -*- texinfo -*-
## @deftypefn {} {} hxg_list_options (@var{title}, @var{rows})
## Print the options of @var{rows} (rows of the module's option table) with
## their defaults under @var{title}.
## @end deftypefn
function hxg_list_options (title, rows)
  printf ("%s\n", title);
  for r = rows
    d = r.default;
    if (isempty (d))
      printf ("  %s\n", r.name);
    elseif (ischar (d))
      printf ("  %-16s default \"%s\"\n", r.name, d);
    elseif (islogical (d))
      printf ("  %-16s default %s\n", r.name, {"false", "true"}{d + 1});
    else
      printf ("  %-16s default %g\n", r.name, d);
    endif
  endfor
endfunction
