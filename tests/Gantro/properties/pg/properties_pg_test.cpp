// Runs the shared properties tests in a build where the PostgreSQL switch is set, which has to be
// defined ahead of the include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/properties/properties_test.cpp"
