// The scanning station's scan pair against its bare writes on SQLite
// (StationScanBench.h): BENCH station_scan.

#include "StationScanBench.h"

int main(int argc, char** argv)
{
    return station_scan_bench::run(argc, argv, false, "station_scan");
}
