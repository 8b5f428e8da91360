// Builds the data failure tests for PostgreSQL; the define must precede the include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/data_failures_test.cpp"
