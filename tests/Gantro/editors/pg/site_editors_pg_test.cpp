// Builds the site editor tests with PostgreSQL as their engine.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/editors/site_editors_test.cpp"
