// Builds the supersearch database tests with the PostgreSQL switch defined first.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/UI/WyDialogs/supersearch_db_test.cpp"
