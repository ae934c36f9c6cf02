## Module entry as a user calls it: loading, the report before any problem
## exists, unknown and fractional modes, and the module lock.

%!function msg = entry_error (varargin)
%!  msg = hxg_error_of (@() hxg (varargin{:}));
%!endfunction

%!function hxg_make_registry ()
%!  assert (hxg (1, @(t, y) -y, "BDF", "Newton", 0, 1, struct ()), 0);
%!endfunction

%!test
%! assert (exist ("hxg"), 3);

%!test
%! entry_error (40);  # release any registry left by an earlier block
%! want = "hxg: HALYXS - Illegal attempt to call before HalyxInit.";
%! assert (entry_error (40), want);
%! assert (entry_error (20, 1, "Normal"), want);
%! assert (entry_error (30), want);
%! assert (entry_error (7), want);
%! assert (mislocked ("hxg"), false);

%!test
%! ## Bad mode values get a clear error and never read past the inputs.
%! assert (entry_error (), "hxg: Error using ==> hxg\nThe mode (first input) is missing.");
%! bad = "hxg: Error using ==> hxg\nThe mode (first input) must be a real numeric scalar.";
%! assert (entry_error ("x"), bad);
%! assert (entry_error ([1 2]), bad);
%! assert (entry_error ([]), bad);
%! assert (entry_error ({1}), bad);
%! assert (entry_error (1+2i), bad);

%!test
%! ## An aborted call leaves the registry in place and the module unlocked;
%! ## a completed call of any other mode locks it again; mode 40 unlocks it.
%! hxg_make_registry ();
%! assert (mislocked ("hxg"), true);
%! entry_error (20);
%! assert (mislocked ("hxg"), false);
%! hxg (7);
%! assert (mislocked ("hxg"), true);
%! hxg (40);
%! assert (mislocked ("hxg"), false);
%! assert (entry_error (20, 1, "Normal"),
%!         "hxg: HALYXS - Illegal attempt to call before HalyxInit.");

%!test
%! ## Unknown modes with a registry: no outputs, nothing changed, locked.
%! hxg_make_registry ();
%! for mode = [0 7 10 17 19 22 29 35 39 41 99 -1 -20.5 NaN Inf 1e12]
%!   hxg (mode);
%!   assert (mislocked ("hxg"), true);
%! endfor
%! fail ("x = hxg (7);", "value on right hand side of assignment|undefined");
%! hxg (40);

%!test
%! ## Modes are truncated toward zero: 40.9 is mode 40 and releases the
%! ## registry; 20.9 is mode 20.
%! hxg_make_registry ();
%! assert (entry_error (20.9), "hxg: Error using ==> Halyx\nToo few input arguments (0 given, 2 expected).");
%! hxg (40.9);
%! assert (mislocked ("hxg"), false);
%! assert (entry_error (33), "hxg: HALYXS - Illegal attempt to call before HalyxInit.");

%!test
%! ## Mode 34 is reserved and accepted without effect; a new mode 1 replaces
%! ## the registry.
%! hxg_make_registry ();
%! hxg (34);
%! assert (mislocked ("hxg"), true);
%! hxg_make_registry ();
%! hxg (34);
%! hxg (40);
%! assert (mislocked ("hxg"), false);

%!test
%! ## A thousand registry cycles, with aborted calls in between, leave the
%! ## module working.
%! for k = 1:1000
%!   hxg_make_registry ();
%!   entry_error (20);
%!   hxg (7);
%! endfor
%! hxg (40);
%! assert (entry_error (40), "hxg: HALYXS - Illegal attempt to call before HalyxInit.");

%!test
%! ## Option structures that lack fields are read as if those were empty.
%! assert (entry_error (1, @(t, y) -y, "BDF", "Newton", 0, 1, struct ("MaxOrder", 6)),
%!         "hxg: Error using ==> HalyxInit/HalyxReInit\nMaxOrder is too large for the Method specified.");
%! assert (hxg (1, @(t, y) -y, "Adams", "Newton", 0, 1, struct ("MaxOrder", 12)), 0);
%! [s, t, y] = hxg (20, 1, "Normal");
%! assert ([s, t], [0, 1]);
%! assert (y, exp (-1), 1e-2);
%! hxg (40);
