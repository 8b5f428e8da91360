// Builds the employee editor tests for PostgreSQL, chosen by the define.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/editors/employee_editor_test.cpp"
