## -*- texinfo -*-
## @deftypefn {} {@var{r} =} hxg_corpus_run (@var{c})
## Make the corpus call @var{c} and report how it ended: a structure with
## "ok" (true when it returned), "message" and "identifier" (of the error
## otherwise) and "out" (the outputs).
## @end deftypefn
function r = hxg_corpus_run (c)
  r = struct ("ok", true, "message", "", "identifier", "", "out", {cell(1, c.nout)});
  try
    if (c.nout == 0)
      c.fn (c.args{:});
    else
      [r.out{:}] = c.fn (c.args{:});
    endif
  catch err
    r.ok = false;
    r.message = err.message;
    r.identifier = err.identifier;
  end_try_catch
endfunction
