// Compiles the startup tests for PostgreSQL from the included source, adding no cases here.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/startup_test.cpp"
