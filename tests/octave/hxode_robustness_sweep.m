## Every input of each call of hxode and every field of its option
## structures, one at a time, with each of the bad values of the
## robustness sweep: every call must either work or end with a clear error
## (hxg_corpus_check), and a good set-up and solve made after the bad calls
## must give the reference results bit for bit. Run against the plain
## module only: under the sanitizer build the interpreted step loop of
## these thousands of solves takes too long, and hxode's bad calls meet
## the instrumented module in the random sequences of
## test_robustness_corpus.

%!function c = with_input (c, p, v)
%!  c.args{p} = v;
%!endfunction

%!function c = with_option (c, p, name, v)
%!  c.args{p}.(name) = v;
%!endfunction

%!test
%! ## Every input of each call of hxode, and every field of its option
%! ## structures (odeset's, hxode's own and an unknown one), with each
%! ## value; every other call finds a problem set up, which hxode replaces
%! ## once it sets up its own.
%! ref = hxg_corpus_reference ();
%! templates = hxg_corpus_templates ();
%! templates = templates(strcmp ({templates.name}, "hxode"));
%! [~, values] = hxg_corpus_values ();
%! ## hxode turns its inputs and the vectors among its options into full
%! ## arrays as a front-end function does: a sparse value with 1e15
%! ## elements goes only to the module (see hxg_corpus_mutate).
%! values = values(! cellfun (@(v) issparse (v) && numel (v) > 1e6, values));
%! names = [fieldnames(odeset ())', hxode_only_options(), {"Foo"}];
%! state.none = true;
%! n = 0;
%! for j = 1:numel (templates)
%!   c = templates(j);
%!   calls = {};
%!   for p = 1:numel (c.args)
%!     calls = [calls, cellfun(@(v) with_input (c, p, v), values, "UniformOutput", false)];
%!   endfor
%!   p = find (cellfun (@(a) isstruct (a) && ! isfield (a, "solver"), c.args), 1);
%!   for f = 1:numel (names) * ! isempty (p)
%!     calls = [calls, cellfun(@(v) with_option (c, p, names{f}, v), values, "UniformOutput", false)];
%!   endfor
%!   for k = 1:numel (calls)
%!     if (mod (k, 2) == 0)
%!       hxg_corpus_problem ();
%!       state.none = false;
%!     endif
%!     n++;
%!     state = hxg_corpus_check (calls{k}, state, sprintf ("hxode, call %d", n));
%!   endfor
%!   state = hxg_corpus_reference (ref, mod (j, 2) == 0, state, sprintf ("hxode, after call %d", n));
%! endfor
%! printf ("robustness corpus: %d calls of hxode with a bad input or option\n", n);
%! hxg (40);
