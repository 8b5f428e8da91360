// Compiles the station scan tests again with GANTRO_TEST_POSTGRESQL defined before the include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/GantroBC/station_test.cpp"
