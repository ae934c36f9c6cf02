## The option builder and the checks of the front-end functions, before
## anything reaches the module.

%!function names = documented_options ()
%!  ## The quoted names of the @item and @itemx lines of the help text.
%!  items = regexp (get_help_text ("HalyxSetOptions"), '@itemx? ([^\n]*)', "tokens");
%!  names = regexp (strjoin (cellfun (@(c) c{1}, items, "UniformOutput", false), " "),
%!                  '"(\w+)"', "tokens");
%!  names = cellfun (@(c) c{1}, names, "UniformOutput", false);
%!endfunction

%!test
%! ## The structure holds exactly the documented options, in their order,
%! ## all unset; each one is set under its own name, in any case, and kept
%! ## when the structure is passed back.
%! o = HalyxSetOptions ();
%! names = documented_options ();
%! assert (fieldnames (o)', names);
%! assert (all (structfun (@isempty, o)));
%! for k = 1:numel (names)
%!   v = {k, "text", @sin}{mod (k, 3) + 1};
%!   set = HalyxSetOptions (lower (names{k}), v);
%!   assert (set.(names{k}), v);
%!   assert (HalyxSetOptions (set), set);
%!   assert (sum (! structfun (@isempty, set)), 1);
%! endfor

%!test
%! ## Without input and output the options are listed, one a line, each
%! ## with the module's default when it has one.
%! lines = strsplit (evalc ("HalyxSetOptions ()"), "\n");
%! t = hxg (50);
%! t = t(ismember ({t.structure}, {"integrator", "linear solver"}));
%! assert (lines{1}, "HALYXS options:");
%! for k = 1:numel (t)
%!   words = strsplit (strtrim (lines{k+1}));
%!   assert (words{1}, t(k).name);
%!   assert (numel (words) == 3, ! isempty (t(k).default));
%! endfor

%!test
%! o = HalyxSetOptions ("reltol", 1e-6, "ABSTOL", [1 2]);
%! assert (o.RelTol, 1e-6);
%! assert (o.AbsTol, [1 2]);
%! o = HalyxSetOptions (o, "RelTol", 1e-8, "MaxOrder", 3);
%! assert ([o.RelTol, o.MaxOrder, o.AbsTol], [1e-8, 3, 1 2]);

%!test
%! o = HalyxSetOptions (struct ("maxstep", 0.5));
%! assert (o.MaxStep, 0.5);
%! assert (isempty (o.RelTol));

%!error <unknown option 'RelTolerance'; valid options are:\n  UserData, RelTol, AbsTol> HalyxSetOptions ("RelTolerance", 1)
%!error <unknown option 'Foo'> HalyxSetOptions (struct ("Foo", 1))
%!error <NAME, VALUE pairs> HalyxSetOptions ("RelTol")
%!error <option names must be strings> HalyxSetOptions (3, 4)

%!test
%! ## Options given as a partial structure with other cases reach the module
%! ## under their own names.
%! HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, struct ("reltol", 1e-10, "ABSTOL", 1e-12));
%! [~, t, y] = Halyx (1);
%! assert (y, exp (-1), 1e-8);
%! HalyxFree ();

%!error <OPTIONS must be a structure> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, 5)
%!error <JacobianFn must be a function handle or the name of a function> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, HalyxSetOptions ("JacobianFn", 5))
%!error <MonitorFn given as a cell must be \{fun, nout\}> HalyxInit (@(t, y) -y, "BDF", "Newton", 0, 1, HalyxSetOptions ("MonitorFn", {@sin}))
%!error <T0 must be a real scalar> HalyxInit (@(t, y) -y, "BDF", "Newton", [0 1], 1)
%!error <Invalid call to HalyxInit> HalyxInit (@(t, y) -y, "BDF")
%!error <Invalid call to Halyx> Halyx ()
%!error <TOUT must be real> Halyx (1i)

%!test
%! ## An anonymous wrapper around a named function with a flag output passes
%! ## the flag on: the solve stops where the function says so.
%! d = tempname (); mkdir (d);
%! unwind_protect
%!   fid = fopen (fullfile (d, "hxg_flagged_decay.m"), "w");
%!   fprintf (fid, "function [yd, flag, nd] = hxg_flagged_decay (t, y, p)\n");
%!   fprintf (fid, "  yd = -p * y; flag = -(t > 0.5); nd = [];\nendfunction\n");
%!   fclose (fid);
%!   addpath (d);
%!   HalyxInit (@(t, y) hxg_flagged_decay (t, y, 2), "BDF", "Newton", 0, 1,
%!              HalyxSetOptions ("ErrorMessages", false));
%!   status = Halyx (1);
%!   assert (status, -1);
%!   HalyxInit (@(t, y) -2 * y, "BDF", "Newton", 0, 1,
%!              HalyxSetOptions ("RelTol", 1e-8, "AbsTol", 1e-10));
%!   [status, t, y] = Halyx (1);
%!   assert (status, 0);
%!   assert (y, exp (-2), 1e-6);
%! unwind_protect_cleanup
%!   HalyxFree ();
%!   rmpath (d);
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (d, "s");
%! end_unwind_protect
