// Runs the schema tests on PostgreSQL; the define must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/entities/schema_test.cpp"
