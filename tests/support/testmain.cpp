#include <QApplication>
#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char** argv)
{
    // Every test runs offscreen, in a zone with daylight saving (so that a
    // date that moves with the zone shows up), and writes its pictures for
    // review into the build folder — unless the caller chose otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    if (qEnvironmentVariableIsEmpty("GANTRO_TEST_OUTPUT"))
        qputenv("GANTRO_TEST_OUTPUT", GANTRO_TEST_OUTPUT_DEFAULT);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
