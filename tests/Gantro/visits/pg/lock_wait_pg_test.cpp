// Compiles the lock wait tests with the PostgreSQL switch set ahead of them.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/visits/lock_wait_test.cpp"
