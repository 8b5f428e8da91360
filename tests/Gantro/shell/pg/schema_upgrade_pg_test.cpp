// Builds the schema upgrade tests for PostgreSQL, the switch set before any header is read.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/schema_upgrade_test.cpp"
