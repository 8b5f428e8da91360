// Compiles the lists tests for PostgreSQL, sharing one source so cases cannot drift apart.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/lists_test.cpp"
