#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

QString testOutputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("GANTRO_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::currentPath() + QStringLiteral("/test-output");
    const QString path = sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
}

QString testCaseOutputDir(const QString& area)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = info ? QString::fromUtf8(info->test_suite_name()) + QLatin1Char('-') + QString::fromUtf8(info->name())
                        : QStringLiteral("no-test");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return testOutputDir(area + QStringLiteral("/print/") + name);
}

namespace vb {
void PrintTo(const Value& v, std::ostream* os)
{
    *os << v.debugText().toStdString();
}
}

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

QString errorLogText(const QString& folder)
{
    QString all;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("Err-*.log")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromLocal8Bit(f.readAll());
    }
    return all;
}
