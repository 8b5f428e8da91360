// Runs the included lock-wait tests on PostgreSQL; the define must come first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/GantroBC/lock_wait_station_test.cpp"
