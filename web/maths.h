// The page's own sine and power of two, which stand in for the maths library's in
// the page's program (maths.cpp says why).
#pragma once

// sin x, for |x| up to 10^5.
double PageSine(double x);
// 2^x, for results from 2^-1000 to 2^1000.
double PagePowerOfTwo(double x);
