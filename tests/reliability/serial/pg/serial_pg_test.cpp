// Builds the serial line runs with the macro visible to their fixture headers.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/reliability/serial/serial_test.cpp"
