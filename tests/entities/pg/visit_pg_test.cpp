// Runs the visit tests on PostgreSQL; the define must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/entities/visit_test.cpp"
