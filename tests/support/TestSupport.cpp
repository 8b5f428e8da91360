/*
 * Gives tests their output folders, reads back error logs and turns a folder tree into comparable
 * text lines. testCaseOutputDir builds a path from the running test's name and leaves creating it
 * to testOutputDir; errorLogLines filters the text that errorLogText has joined. GoogleTest calls
 * the PrintTo overloads itself when it prints a value.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // Parameterised tests carry slashes in their names, which would become nested folders:
    // Db/Print and Saves/0 give Db-Print-Saves-0.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return testOutputDir(area + QStringLiteral("/print/") + name);
}

namespace vb {
void PrintTo(const Value& v, std::ostream* os)
{
    *os << v.debugText().toStdString();
}
}

// GoogleTest finds PrintTo through the argument's namespace, so this overload must stand in
// QString's, which the macro opens if Qt was built with one.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

QStringList folderState(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st{};
        // lstat describes a link itself, where stat would follow it. An entry that vanishes before
        // this call is left out.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        // Stays empty for folders, other kinds and files that cannot be opened, so these share the
        // digest of zero bytes.
        QByteArray content;
        QString kind = QStringLiteral("other");
        if (S_ISLNK(st.st_mode)) {
            kind = QStringLiteral("link");
            content = QFile::encodeName(QFileInfo(path).symLinkTarget());
        } else if (S_ISDIR(st.st_mode)) {
            kind = QStringLiteral("folder");
        } else if (S_ISREG(st.st_mode)) {
            kind = QStringLiteral("file");
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                content = f.readAll();
        }
        // The mode is written as four octal digits: rw-r--r-- gives 0644.
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QDir(folder).relativeFilePath(path), kind)
                     .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                     .arg(qint64(st.st_size))
                     .arg(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    }
    // QDirIterator promises no order, so two lists can be compared only once sorted.
    lines.sort();
    return lines;
}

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

QStringList errorLogLines(const QString& folder, const QString& location)
{
    QStringList out;
    // The semicolons on both sides make the match exact: location Main does not find
    // ;Title=MainForm;.
    for (const QString& line : errorLogText(folder).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.contains(QStringLiteral(";Title=") + location + QLatin1Char(';'))
            || line.contains(QStringLiteral(";Title=\"") + location + QStringLiteral("\";")))
            out << line.trimmed();
    return out;
}
