// Takes in the list print tests whole, with PostgreSQL chosen ahead of them.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/Gantro/shell/listprint_test.cpp"
