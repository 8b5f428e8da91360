// Runs the company tests on PostgreSQL; the define must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/entities/company_test.cpp"
