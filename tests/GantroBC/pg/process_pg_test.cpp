// Compiles the included process tests with the PostgreSQL switch set beforehand.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/GantroBC/process_test.cpp"
