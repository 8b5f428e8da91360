// Builds bound_reads_test.cpp with the PostgreSQL switch defined before its includes.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/base/bound_reads_test.cpp"
