## -*- texinfo -*-
## @deftypefn {} {@var{file} =} hxplot_file (@var{example}, @var{args}, @var{name})
## The PNG file that the call of the example @var{example} with the inputs
## @var{args} asks for: @file{@var{dir}/@var{name}.png} for the inputs
## @code{"png", @var{dir}}, empty without inputs.  The folder is made when
## it does not exist yet.
## @end deftypefn
function file = hxplot_file (example, args, name)
  file = "";
  if (isempty (args))
    return;
  endif
  if (numel (args) != 2 || ! ischar (args{1}) || ! strcmpi (args{1}, "png")
      || ! ischar (args{2}) || ! isrow (args{2}))
    error ("%s: call it with no inputs, or as %s (\"png\", DIR) to write DIR/%s.png",
           example, example, name);
  endif
  if (! isfolder (args{2}) && ! mkdir (args{2}))
    error ("%s: cannot make the folder %s", example, args{2});
  endif
  file = fullfile (args{2}, [name ".png"]);
endfunction
