// The define comes before the include, so the included tests see it.
#define GANTRO_TEST_POSTGRESQL 1
#include "tests/platform/ui/datagrid_test.cpp"
