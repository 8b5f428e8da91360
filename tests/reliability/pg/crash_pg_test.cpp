// Compiles the crash tests again with this macro defined before their first line.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/reliability/crash_test.cpp"
