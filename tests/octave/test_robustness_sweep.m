## Every input of every direct call of the module, and every option field
## of the set-ups, one at a time, with each of a
## list of bad values (NaN, Inf, empty and wrongly shaped arrays, strings,
## logicals, integers, complex and sparse values, cells, structures,
## functions). Every call must either work or end with a clear error
## (hxg_corpus_check); a good set-up and solve made after the bad calls
## must give the reference results bit for bit. On failure the failing
## call is printed; HXG_CORPUS_VERBOSE=1 prints every call before it is
## made.

%!test
%! ## Every input; the calls that work on a problem get a new one. The
%! ## modes that this build does not provide check only the number of
%! ## their inputs, so a few values do for them.
%! ref = hxg_corpus_reference ();
%! templates = hxg_corpus_templates ();
%! templates = templates([templates.raw]);
%! [~, values] = hxg_corpus_values ();
%! state.none = true;
%! n = 0;
%! for j = 1:numel (templates)
%!   subset = 1:numel (values);
%!   if (strcmp (templates(j).group, "other"))
%!     subset = [1 9 15 20];
%!   endif
%!   for p = 2:numel (templates(j).args)
%!     for v = subset
%!       c = templates(j);
%!       c.args{p} = values{v};
%!       if (! strcmp (c.group, "init"))
%!         hxg_corpus_problem ();
%!         state.none = false;
%!       endif
%!       n++;
%!       state = hxg_corpus_check (c, state, sprintf ("inputs, call %d", n));
%!     endfor
%!   endfor
%!   state = hxg_corpus_reference (ref, mod (j, 2) == 0, state, sprintf ("inputs, after call %d", n));
%! endfor
%! printf ("robustness corpus: %d calls with a bad input\n", n);
%! hxg (40);

%!test
%! ## Every option field (and an unknown one) with each value, in the
%! ## set-ups and re-initializations in turn; what is accepted is solved.
%! ref = hxg_corpus_reference ();
%! templates = hxg_corpus_templates ();
%! templates = templates([templates.raw]);
%! setups = templates(ismember (cellfun (@(a) a{1}, {templates.args}), [1 11]));
%! names = [fieldnames(HalyxSetOptions ())', {"Foo"}];
%! [~, values] = hxg_corpus_values ();
%! solve = struct ("fn", @hxg, "name", "hxg", "args", {{20, 1, "Normal"}}, "nout", 3,
%!                 "raw", true, "group", "use");
%! state.none = true;
%! n = 0;
%! for f = 1:numel (names)
%!   for v = 1:numel (values)
%!     c = setups(1 + mod (f + v, numel (setups)));
%!     c.args{end}.(names{f}) = values{v};
%!     if (c.args{1} == 11)
%!       hxg_corpus_problem ();
%!       state.none = false;
%!     endif
%!     n += 2;
%!     state = hxg_corpus_check (c, state, sprintf ("options, call %d", n - 1));
%!     state = hxg_corpus_check (solve, state, sprintf ("options, call %d", n));
%!   endfor
%!   state = hxg_corpus_reference (ref, mod (f, 2) == 0, state, sprintf ("options, after call %d", n));
%! endfor
%! printf ("robustness corpus: %d calls with a bad option and a solve\n", n);
%! hxg (40);
