// Builds the shared ADO tests again, with the PostgreSQL switch set.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/platform/ado/ado_test.cpp"
