// Builds the MainDBOpen tests for PostgreSQL; the define must precede the include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/common/maindbopen_test.cpp"
