#include "platform/ui/InterfaceFont.h"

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
    // A child run that must not find some of Qt's plugins (a missing image
    // format, say) is given its own plugin folders; the platform plugin is
    // still found through QT_QPA_PLATFORM_PLUGIN_PATH.
    if (qEnvironmentVariableIsSet("GANTRO_TEST_QT_LIBRARY_PATHS"))
        QCoreApplication::setLibraryPaths(
            qEnvironmentVariable("GANTRO_TEST_QT_LIBRARY_PATHS").split(QLatin1Char(':'), Qt::SkipEmptyParts));
    QApplication app(argc, argv);
    // The programs' interface font, so that pictures and measurements see
    // what the operator sees.
    ui::applyInterfaceFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
