// Compiles the dialog keys tests with the PostgreSQL switch defined before their include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/visits/dialog_keys_test.cpp"
