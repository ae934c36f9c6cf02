## -*- texinfo -*-
## @deftypefn {} {@var{s} =} hxg_corpus_describe (@var{c})
## A one-line text of the corpus call @var{c}: outputs, function and each
## input by class, size and, when small, value.
## @end deftypefn
function s = hxg_corpus_describe (c)
  parts = cellfun (@describe_value, c.args, "UniformOutput", false);
  s = sprintf ("[%d outputs] = %s (%s)", c.nout, c.name, strjoin (parts, ", "));
endfunction

function s = describe_value (v)
  if (is_function_handle (v))
    s = func2str (v);
  elseif (ischar (v) && rows (v) <= 1 && columns (v) <= 20)
    s = ["\"" v "\""];
  elseif (isstruct (v) && isempty (v))
    s = sprintf ("struct%s", size_text (v));
  elseif (isstruct (v))
    f = fieldnames (v);
    shown = {};
    for k = 1:numel (f)
      if (numel (v) != 1 || ! isempty (v(1).(f{k})))
        shown{end+1} = sprintf ("%s=%s", f{k}, describe_value (v(1).(f{k})));
      endif
    endfor
    s = sprintf ("struct%s(%s)", size_text (v), strjoin (shown, ", "));
  elseif (iscell (v))
    s = sprintf ("{%s}", strjoin (cellfun (@describe_value, v(:)', "UniformOutput", false), ", "));
  elseif ((isnumeric (v) || islogical (v)) && numel (v) <= 4 && ismatrix (v) && ! issparse (v))
    s = sprintf ("%s%s", class (v), mat2str (v));
  else
    s = sprintf ("%s%s%s", ifelse_text (issparse (v), "sparse "), class (v), size_text (v));
  endif
endfunction

function s = size_text (v)
  s = sprintf ("[%s]", strjoin (arrayfun (@num2str, size (v), "UniformOutput", false), "x"));
endfunction

function s = ifelse_text (c, s)
  if (! c)
    s = "";
  endif
endfunction
