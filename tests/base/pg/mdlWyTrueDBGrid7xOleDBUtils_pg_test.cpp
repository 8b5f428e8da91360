// Builds mdlWyTrueDBGrid7xOleDBUtils_test.cpp with the PostgreSQL switch already defined.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/base/mdlWyTrueDBGrid7xOleDBUtils_test.cpp"
