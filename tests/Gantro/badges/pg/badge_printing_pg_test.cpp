// Compiles the badge printing tests with the PostgreSQL switch defined first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/badges/badge_printing_test.cpp"
