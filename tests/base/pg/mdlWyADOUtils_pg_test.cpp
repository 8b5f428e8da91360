// Builds mdlWyADOUtils_test.cpp with the PostgreSQL switch, which must precede the include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/base/mdlWyADOUtils_test.cpp"
