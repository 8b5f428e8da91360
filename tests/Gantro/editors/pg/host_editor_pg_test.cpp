// Runs the host editor tests on PostgreSQL through the same source.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/editors/host_editor_test.cpp"
