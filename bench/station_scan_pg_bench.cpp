// The scanning station's scan pair against its bare writes on PostgreSQL
// (StationScanBench.h): BENCH station_scan_pg.

#include "StationScanBench.h"

int main(int argc, char** argv)
{
    return station_scan_bench::run(argc, argv, true, "station_scan_pg");
}
