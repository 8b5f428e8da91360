// Builds the search criteria tests with the PostgreSQL-only test compiled in.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/UI/WyDialogs/search_criteria_db_test.cpp"
