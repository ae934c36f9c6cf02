## -*- texinfo -*-
## @deftypefn {} {[@dots{}] =} hxg (@var{mode}, @dots{})
## The HALYXS module entry: the compiled @file{hxg.mex}, which the front-end
## functions call with a mode number and its inputs; call those instead.
##
## Start with @code{help HalyxInit}: @code{HalyxSetOptions} builds the
## options, @code{HalyxInit} sets a problem up, @code{Halyx} integrates it,
## @code{HalyxGet} and @code{HalyxGetStats} read results back and
## @code{HalyxFree} releases it.  Derivatives dy/dp with respect to
## parameters: @code{HalyxSensInit} with @code{HalyxSetFSAOptions}.
## Gradients by the adjoint method:
## @code{HalyxAdjInit} before the forward solve, then @code{HalyxInitB} and
## @code{HalyxB}.  The example @file{hxg_tour.m} in
## @file{octave/examples} walks through all of them.
##
## Example, through the front end:
## @example
## HalyxInit (@@(t, y) -y, "BDF", "Newton", 0, 1);
## [status, t, y] = Halyx (1);
## HalyxFree ();
## @end example
##
## This file only documents the module: Octave runs @file{hxg.mex}, which
## it prefers to this file in the same folder, and the module itself
## cannot carry help text.
## @seealso{HalyxInit, HalyxSetOptions, Halyx, HalyxGet, HalyxGetStats, HalyxFree, HalyxSensInit, HalyxAdjInit, HalyxInitB, HalyxB}
## @end deftypefn
function varargout = hxg (varargin)
  error ("halyxs:hxg", "hxg: the compiled module hxg.mex is missing from %s; build it first",
         fileparts (mfilename ("fullpath")));
endfunction

%!test
%! ## The module runs, not this file, and this file gives the help.
%! assert (which ("hxg")(end-3:end), ".mex");
%! [text, format] = get_help_text ("hxg");
%! assert (format, "texinfo");
%! assert (! isempty (strfind (text, "The HALYXS module entry")));
