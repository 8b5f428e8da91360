// Runs the empsecurity tests on PostgreSQL; the define must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/entities/empsecurity_test.cpp"
