// Compiles the client cursor tests with GANTRO_TEST_POSTGRESQL defined before their source is
// included.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/platform/ado/clientcursor/client_cursor_test.cpp"
