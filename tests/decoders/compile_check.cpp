// The same program as C++11.
#include "compile_check.c"
