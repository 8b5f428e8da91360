// Compiles the visitor race tests with the PostgreSQL switch set ahead of them.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/visits/visitor_race_test.cpp"
