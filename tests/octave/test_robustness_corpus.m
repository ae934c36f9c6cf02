## A generated corpus of bad calls of every mode of the module, made
## directly and through the front-end functions: calls in every order of
## modes, and random sequences of calls with one to three bad changes each
## (missing and extra inputs, values of every class, shape and size, NaN,
## Inf and empty values, option structures with bad and unknown fields,
## other numbers of outputs). Every call must either work or end with a
## clear error (hxg_corpus_check); a good set-up and solve made after the
## bad calls must give the reference results bit for bit. A crash, a hang
## or a sanitizer report ends the whole run. On failure the seed and the
## failing call are printed; HXG_CORPUS_VERBOSE=1 prints every call before
## it is made. hxode is called among them, with its own bad inputs and
## failing user functions. Every input and option field with each bad
## value in turn: test_robustness_sweep.m.

%!test
%! ## Calls in every order: each well-formed direct call, one per mode and
%! ## unknown modes among them, before any problem exists, then each pair
%! ## of them after a problem was set up (with mode 40 first, the pair
%! ## comes after a release).
%! ref = hxg_corpus_reference ();
%! templates = hxg_corpus_templates ();
%! templates = templates([templates.raw]);
%! modes = cellfun (@(a) a{1}, {templates.args});
%! [~, first] = unique (modes, "first");
%! templates = templates(sort (first));
%! state.none = true;
%! n = 0;
%! for c = templates
%!   n++;
%!   state = hxg_corpus_check (c, state, sprintf ("orders, call %d", n));
%!   if (! state.none)
%!     hxg (40);
%!     state.none = true;
%!   endif
%! endfor
%! for a = 1:numel (templates)
%!   for b = 1:numel (templates)
%!     hxg_corpus_problem ();
%!     state.none = false;
%!     for c = templates([a b])
%!       n++;
%!       state = hxg_corpus_check (c, state, sprintf ("orders, call %d", n));
%!     endfor
%!   endfor
%!   state = hxg_corpus_reference (ref, mod (a, 2) == 0, state, sprintf ("orders, after call %d", n));
%! endfor
%! printf ("robustness corpus: %d calls in pairs of modes\n", n);
%! hxg (40);

%!function c = next_call (templates, values, previous)
%!  ## After a first initialization (good or bad) mostly calls that work on
%!  ## the problem, otherwise any call; one bad change, sometimes two or
%!  ## three.
%!  group = {templates.group};
%!  if (any (strcmp (previous, {"init", "use"})) && rand () < 0.7)
%!    pool = find (strcmp (group, "use"));
%!  elseif (rand () < 0.35)
%!    pool = find (strcmp (group, "init"));
%!  else
%!    pool = 1:numel (templates);
%!  endif
%!  c = templates(pool(1 + floor (rand () * numel (pool))));
%!  for n = 1:1 + (rand () < 0.3) + (rand () < 0.1)
%!    c = hxg_corpus_mutate (c, values);
%!  endfor
%!endfunction

%!function random_sequence (seed, ncalls, hxode_share)
%!  ## NCALLS random calls from the seed; a share of them hxode's (none
%!  ## leaves the sequence of a seed as it always was).
%!  ref = hxg_corpus_reference ();
%!  rand ("state", seed);
%!  values = hxg_corpus_values ();
%!  templates = hxg_corpus_templates ();
%!  ode = templates(strcmp ({templates.name}, "hxode"));
%!  state.none = true;
%!  previous = "";
%!  for k = 1:ncalls
%!    if (hxode_share > 0 && rand () < hxode_share)
%!      c = hxg_corpus_mutate (ode(1 + floor (rand () * numel (ode))), values);
%!    else
%!      c = next_call (templates, values, previous);
%!    endif
%!    previous = c.group;
%!    where = sprintf ("seed %d, call %d", seed, k);
%!    state = hxg_corpus_check (c, state, where);
%!    if (mod (k, 50) == 0)
%!      state = hxg_corpus_reference (ref, mod (k, 100) == 0, state, where);
%!    endif
%!  endfor
%!  try, hxg (40); end_try_catch
%!endfunction

%!test
%! ## Random sequences of bad calls, direct and through the front end.
%! seed = 20241207;
%! ncalls = 1000;
%! printf ("robustness corpus: seed %d, %d random calls\n", seed, ncalls);
%! random_sequence (seed, ncalls, 0);

%!test
%! ## hxode takes turns with the module's calls: it replaces the module's
%! ## problem when it gets as far as setting up its own, and the calls after
%! ## it must find the module as it left it.
%! seed = 20261221;
%! ncalls = 400;
%! printf ("robustness corpus: seed %d, %d random calls, half of them hxode\n", seed, ncalls);
%! random_sequence (seed, ncalls, 0.5);

%!function msg = error_of (varargin)
%!  msg = hxg_error_of (@() hxg (varargin{:}));
%!endfunction

%!test
%! ## Faults that the corpus found, each pinned by its sequence of calls:
%! ## {set-up options, calls before, the call, its outputs, its message
%! ## (empty: it works)}. Each sequence ends with a good set-up and solve.
%! f = @(t, y) -y;
%! roots1 = struct ("NumRoots", 1, "RootsFn", @(t, y) y(1) - 0.5);
%! roots3 = struct ("NumRoots", 3, "RootsFn", @(t, y) [y; y(1)] - 0.5);
%! ## A re-initialization that fails after reading more root functions than
%! ## the integrator has (MinStep above MaxStep fails in the integrator).
%! more_roots = setfield (setfield (roots3, "MinStep", 2), "MaxStep", 1);
%! fewer_roots = setfield (setfield (roots1, "MinStep", 2), "MaxStep", 1);
%! not_ready = "hxg: Error using ==> Halyx\nThe last initialization failed; call HalyxReInit or HalyxInit before Halyx.";
%! cases = {
%!   ## the root wrapper copied 3 values into room for 1 (heap overflow)
%!   roots1, {{20, 0.1, "Normal"}, {11, 0, [1; 2], more_roots}}, {20, 1, "Normal"}, 3, not_ready
%!   ## the statistics wrote 3 root flags into room for 1 (heap overflow)
%!   roots3, {{20, 0.1, "Normal"}, {11, 0, [1; 2], fewer_roots}}, {30}, 1, ""
%!   ## a NaN MaxStep made the step size NaN and the solve never ended
%!   struct(), {}, {11, 0, [1; 2], struct("MaxStep", NaN)}, 1, "hxg: Error using ==> HalyxInit/HalyxReInit\nMaxStep is NaN."
%!   struct(), {}, {11, 0, [1; 2], struct("AbsTol", [1; NaN])}, 1, "hxg: Error using ==> HalyxInit/HalyxReInit\nAbsTol has a NaN component."
%!   ## a monitored solve steps one at a time, past the integrator's count
%!   ## of steps per output time: a tiny step size stepped on for ever
%!   struct("MaxStep", 1e-300, "MonitorFn", @(varargin) [], "MonitorData", 1), {}, {20, 1, "Normal"}, 3, "hxg: Error using ==> Halyx\nAt t = 5e-298, mxstep steps taken before reaching tout\\."
%!   ## a NaN output time: steps grew until h overflowed, then the Newton
%!   ## iteration retried with the same Jacobian for ever
%!   struct(), {{20, 1, "Normal"}}, {20, [2 NaN], "Normal"}, 3, "hxg: Error using ==> Halyx\nIllegal value of tout."
%!   ## (an infinite one makes the state infinite or NaN, which the
%!   ## right-hand side then returns: that is the report)
%!   struct(), {{20, 1, "Normal"}}, {20, Inf, "Normal"}, 3, "hxg: Error using ==> Halyx\nThe right-hand side function returned (NaN|-?Inf) in component 1 at t = inf\\.\nAt t = \\S+ repeated recoverable right-hand side function errors\\."
%!   ## y0 with rows and no columns: N values read from an empty array
%!   struct(), {}, {1, f, "BDF", "Newton", 0, zeros(3, 0), struct()}, 1, "hxg: Error using ==> HalyxInit\ny0 has no elements."
%!   struct(), {}, {11, 0, zeros(2, 0), struct()}, 1, "hxg: Error using ==> HalyxReInit\ny0 has no elements."
%!   ## a buffer sized by the elements of a huge sparse option (bad_alloc)
%!   struct(), {}, {11, 0, [1; 2], struct("LinearSolver", sparse(1e15, 1))}, 1, "hxg: Error using ==> HalyxInit/HalyxReInit\nCannot parse LinearSolver."
%!   ## 2^31 root functions took all the memory there was
%!   struct(), {}, {11, 0, [1; 2], setfield(roots1, "NumRoots", 1e12)}, 1, "hxg: Error using ==> HalyxInit/HalyxReInit\nNumRoots is too large \\(more than 1000000\\)\\."
%!   ## keys and orders beyond the int range were converted with undefined
%!   ## behaviour
%!   struct(), {{20, 1, "Normal"}}, {32, NaN}, 0, ""
%!   struct(), {{20, 1, "Normal"}}, {32, 1, 1, 1e30}, 1, "hxg: Error using ==> HalyxGetDky\nIllegal value for k."
%!   struct(), {}, {1, f, "BDF", "Newton", Inf, [1; 2], struct()}, 1, "hxg: Error using ==> HalyxInit\nt0 is not finite."
%! };
%! ref = hxg_corpus_reference ();
%! for k = 1:rows (cases)
%!   [opts, before, call, nout, want] = cases{k, :};
%!   assert (hxg (1, f, "BDF", "Newton", 0, [1; 2], opts), 0);
%!   for j = 1:numel (before)
%!     error_of (before{j}{:});
%!   endfor
%!   msg = "";
%!   try
%!     out = cell (1, nout);
%!     [out{:}] = hxg (call{:});
%!   catch err
%!     msg = err.message;
%!   end_try_catch
%!   if (isempty (want))
%!     assert (msg, "", sprintf ("case %d", k));
%!   else
%!     assert (regexp (msg, ["^" want "$"], "once"), 1, sprintf ("case %d: %s", k, msg));
%!   endif
%!   hxg_corpus_reference (ref, true, struct ("none", false), sprintf ("pinned case %d", k));
%! endfor
%! hxg (40);
