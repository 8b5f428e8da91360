// Builds the shared window-text tests with GANTRO_TEST_POSTGRESQL defined before their headers.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/screens/textfit_test.cpp"
