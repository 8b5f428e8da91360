// Compiles the menu tests for PostgreSQL; a change to them belongs in the included source.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/menus_test.cpp"
