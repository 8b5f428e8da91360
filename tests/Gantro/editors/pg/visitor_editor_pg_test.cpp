// Compiles the visitor editor tests for PostgreSQL from the shared source.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/editors/visitor_editor_test.cpp"
