#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

QString testOutputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("GANTRO_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::currentPath() + QStringLiteral("/test-output");
    const QString path = sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
    QDir().mkpath(path);
    return path;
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
