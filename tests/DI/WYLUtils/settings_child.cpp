// A second program for the settings tests: reads or writes one setting
// through its own RegistryUtils, the way the scanning station does beside the
// main program.
//
//   settings_child <machine root> <user root> [--drop-privileges] get <app> <section> <key> <default> <hive>
//   settings_child <machine root> <user root> [--drop-privileges] set <app> <section> <key> <value> <hive>
//
// "get" prints the setting, "set" prints True or False. --drop-privileges
// runs as the account "nobody" when started by root, so a test run as root
// can still check what an operator without write access sees.

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/WylSettingsStore.h"

#include <cstdio>
#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    int i = 1;
    if (argc < 3)
        return 2;
    WylSettingsStore::setRootFolder(1, QString::fromLocal8Bit(argv[i++]));
    WylSettingsStore::setRootFolder(0, QString::fromLocal8Bit(argv[i++]));
    if (i < argc && QByteArray(argv[i]) == "--drop-privileges") {
        ++i;
        if (geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                return 3;
        }
    }
    if (argc - i != 6)
        return 2;
    const QByteArray command = argv[i++];
    const QString app = QString::fromUtf8(argv[i++]);
    const QString section = QString::fromUtf8(argv[i++]);
    const QString key = QString::fromUtf8(argv[i++]);
    const QString text = QString::fromUtf8(argv[i++]);
    const qint32 hive = QByteArray(argv[i++]).toInt();

    RegistryUtils reg;
    QString out;
    if (command == "get")
        out = reg.GetREGSetting(vb::Value(app), vb::Value(section), key, text, hive);
    else if (command == "set")
        out = reg.SetREGSetting(vb::Value(app), vb::Value(section), key, text, hive) ? QStringLiteral("True")
                                                                                    : QStringLiteral("False");
    else
        return 2;
    std::fputs(out.toUtf8().constData(), stdout);
    return 0;
}
