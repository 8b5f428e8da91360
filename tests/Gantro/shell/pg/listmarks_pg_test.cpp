// Builds the list mark tests with the PostgreSQL switch set before their source is read.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/listmarks_test.cpp"
