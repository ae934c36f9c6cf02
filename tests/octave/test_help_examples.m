## Every example in the help text of every function that users meet (the
## front end, the module entry and the dispatchers), and every example
## script, runs as written in a fresh Octave with only the front end and
## the module on the path, without errors or warnings.

%!function code = examples_of (name)
%!  ## The @example blocks of the help text, with Texinfo's escapes undone.
%!  text = get_help_text (name);
%!  code = regexp (text, '@example\n(.*?)@end example', "tokens");
%!  code = cellfun (@(c) c{1}, code, "UniformOutput", false);
%!  code = regexprep (code, '@dots\{\}', "...");
%!  code = regexprep (code, '@([@{}])', "$1");
%!endfunction

%!function [status, out] = run_fresh (code)
%!  ## The code in a new octave-cli, from a file, with the paths of this one.
%!  file = [tempname() ".m"];
%!  fid = fopen (file, "w");
%!  fputs (fid, code);
%!  fclose (fid);
%!  unwind_protect
%!    setup = sprintf ("addpath ('%s'); addpath ('%s'); source ('%s');",
%!                     fileparts (which ("HalyxInit")), fileparts (which ("hxg")), file);
%!    cmd = sprintf ('"%s" --norc -H --no-window-system --eval "%s" 2>&1',
%!                   fullfile (OCTAVE_HOME (), "bin", "octave-cli"), setup);
%!    [status, out] = system (cmd);
%!  unwind_protect_cleanup
%!    unlink (file);
%!  end_unwind_protect
%!endfunction

%!function ok = clean_run (status, out)
%!  ok = status == 0 && isempty (regexp (out, '(^|\n)(error|warning): ', "once"));
%!endfunction

%!test
%! names = {"HalyxSetOptions", "HalyxInit", "HalyxReInit", "Halyx", "HalyxGet", "HalyxSet", ...
%!          "HalyxGetStats", "HalyxFree", "halyxs_setup", "hxg", "hxg_rhs", "hxg_root", ...
%!          "hxg_djac", "hxg_bjac", "hxg_jtv", "hxg_pset", "hxg_psol", "hxg_monitor", ...
%!          "hxg_jtvB", "hxg_psetB", "hxg_psolB", "hxg_glocB", "hxg_gcomB", ...
%!          "HalyxQuadInitB", "HalyxQuadReInitB", "hxg_rhsB", "hxg_rhsQB", "hxg_monitorB", ...
%!          "HalyxSetFSAOptions", "HalyxSensInit", "HalyxSensReInit", "HalyxSensToggleOff", "hxg_rhsS"};
%! for k = 1:numel (names)
%!   code = examples_of (names{k});
%!   assert (! isempty (code), "%s: no example", names{k});
%!   for j = 1:numel (code)
%!     [status, out] = run_fresh (code{j});
%!     assert (clean_run (status, out), "%s, example %d:\n%s\n%s", names{k}, j, code{j}, out);
%!   endfor
%! endfor

%!test
%! scripts = dir (fullfile (fileparts (which ("HalyxInit")), "examples", "*.m"));
%! assert (numel (scripts) >= 5);
%! for k = 1:numel (scripts)
%!   file = fullfile (scripts(k).folder, scripts(k).name);
%!   [status, out] = run_fresh (sprintf ("run ('%s');\n", file));
%!   assert (clean_run (status, out), "%s:\n%s", scripts(k).name, out);
%! endfor

%!test
%! ## The examples that draw a picture take ("png", DIR) or nothing, and
%! ## say so before doing any work.
%! addpath (fullfile (fileparts (which ("HalyxInit")), "examples"));
%! for name = {"hxg_robertson", "hxg_events", "hxg_mol_band", "hxg_mol_krylov"}
%!   for args = {{"pdf", tempdir()}, {"png"}, {"png", 3}}
%!     try
%!       evalc ("feval (name{1}, args{1}{:})");
%!       msg = "no error";
%!     catch err
%!       msg = err.message;
%!     end_try_catch
%!     want = sprintf ('^%s: call it with no inputs, or as %s \\("png", DIR\\)', name{1}, name{1});
%!     assert (! isempty (regexp (msg, want, "once")), "%s: %s", name{1}, msg);
%!   endfor
%! endfor
