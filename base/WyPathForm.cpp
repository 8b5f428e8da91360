/*
 * Tells Windows-form paths from Linux-form ones and closes a path with the separator of its own
 * form.
 */
#include "base/WyPathForm.h"

namespace WyPathForm {

bool isWindowsForm(const QString& path)
{
    // Tested first, because a Linux file name may contain a backslash: "/a\b" stays in Linux form.
    if (path.startsWith(QLatin1Char('/')))
        return false;
    if (path.contains(QLatin1Char('\\')))
        return true;
    // The size test guards both at() calls, and the code limit admits ASCII drive letters alone.
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()
        && path.at(0).unicode() < 128;
}

QChar separatorFor(const QString& path)
{
    return isWindowsForm(path) ? QLatin1Char('\\') : QLatin1Char('/');
}

bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'));
}

QString trimBlanks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

QString addSeparator(const QString& path)
{
    // Trimming comes first so that a trailing blank cannot hide a separator; "C:" then becomes
    // "C:\".
    const QString p = trimBlanks(path);
    if (endsWithSeparator(p))
        return p;
    return p + separatorFor(p);
}

} // namespace WyPathForm
