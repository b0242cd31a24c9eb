// The page's sinl, in double precision: the intro's sine tables need far less (no
// product of theirs comes within 0.004 of a rounding edge), and the maths library's
// 128-bit sine would cost the page 4 KB.
#include <math.h>

extern "C" long double sinl(long double x) { return sin(static_cast<double>(x)); }
