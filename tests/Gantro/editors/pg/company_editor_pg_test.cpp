// Compiles the company editor tests for PostgreSQL; the define must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/editors/company_editor_test.cpp"
