## -*- texinfo -*-
## @deftypefn  {} {} halyxs_setup ()
## @deftypefnx {} {} halyxs_setup (@var{builddir})
## Put the HALYXS module and its Octave functions on the path.
##
## Adds this folder (the front-end functions) and the folder of the
## compiled module @file{hxg.mex} and its dispatchers to Octave's path.  @var{builddir}
## is the CMake build folder; it defaults to @file{build} beside this
## folder.
##
## Example, after @code{addpath} of this folder:
## @example
## halyxs_setup ();                 # the module of the build folder beside it
## which hxg
## @end example
## @end deftypefn
function halyxs_setup (builddir)
  here = fileparts (mfilename ("fullpath"));
  if (nargin < 1 || isempty (builddir))
    builddir = fullfile (fileparts (here), "build");
  endif
  ## An absolute path survives a later change of the working folder.
  mexdir = make_absolute_filename (fullfile (builddir, "mex"));
  if (! exist (fullfile (mexdir, "hxg.mex"), "file")
      || ! exist (fullfile (mexdir, "hxg_rhs.oct"), "file"))
    hxg_fail ("halyxs_setup", "no hxg.mex or dispatchers in %s; build the module first (scripts/build.sh)",
           mexdir);
  endif
  addpath (here);
  addpath (mexdir);
endfunction

%!test
%! ## The module folder goes first on the path; the path is restored after.
%! old = path ();
%! unwind_protect
%!   builddir = fileparts (fileparts (which ("hxg")));
%!   halyxs_setup (builddir);
%!   dirs = strsplit (path (), pathsep ());
%!   mex = find (strcmp (dirs, make_absolute_filename (fullfile (builddir, "mex"))));
%!   here = find (strcmp (dirs, fileparts (which ("halyxs_setup"))));
%!   assert (! isempty (mex) && ! isempty (here) && mex(1) < here(1));
%! unwind_protect_cleanup
%!   path (old);
%! end_unwind_protect

%!error <halyxs_setup: no hxg.mex or dispatchers in> halyxs_setup (tempname ())
