// Reuses the desks test source; the macro must precede the include to reach it.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/reliability/desks_test.cpp"
