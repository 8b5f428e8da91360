// Builds the booking dialog tests for PostgreSQL; the define must precede the include.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/visits/booking_dialog_test.cpp"
