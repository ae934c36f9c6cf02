## -*- texinfo -*-
## @deftypefn {} {} hxg_corpus_problem ()
## Set up a good problem directly through the module (y' = -y, y(0) =
## [1; 2], BDF with Newton iteration, default options), so that a corpus
## call that works on a problem finds one.
## @end deftypefn
function hxg_corpus_problem ()
  assert (hxg (1, @(t, y) -y, "BDF", "Newton", 0, [1; 2], struct ()), 0);
endfunction
