## -*- texinfo -*-
## @deftypefn {} {@var{Jb} =} hxode_band_layout (@var{J}, @var{mu}, @var{ml})
## Store the band of the N-by-N matrix @var{J} (full or sparse) in the
## layout of the band solver: @code{@var{Jb}(mu+1+i-j, j) = J(i, j)} for
## rows j-mu to j+ml of each column j.  Entries outside the band are
## dropped, as the solver would not see them anyway.
## @end deftypefn
function Jb = hxode_band_layout (J, mu, ml)
  n = columns (J);
  Jb = zeros (mu + ml + 1, n);
  for d = -mu:ml
    ## Diagonal d (row - column = d) goes to row mu+1+d, aligned by column.
    cols = max (1, 1 - d):min (n, n - d);
    Jb(mu + 1 + d, cols) = full (J(sub2ind ([n n], cols + d, cols)));
  endfor
endfunction
