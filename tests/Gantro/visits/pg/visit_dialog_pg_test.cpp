// Compiles the visit dialog tests with the PostgreSQL switch set ahead of them.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/visits/visit_dialog_test.cpp"
