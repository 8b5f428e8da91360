// Runs the list statement tests' source under the PostgreSQL define, which must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/liststatement_test.cpp"
