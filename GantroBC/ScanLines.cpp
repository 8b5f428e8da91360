#include "GantroBC/ScanLines.h"

#include <limits>

namespace mdlGantroBCMain {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// A number part is digits only: a blank, a sign, a letter or any other
// character gives 0, and so does a number too large for 32 bits (no badge of
// ours, and the scan must not stop the station).
qint32 numberPart(const QString& text)
{
    if (text.isEmpty())
        return 0;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return qint32(value);
}

} // namespace

BadgeBarcode BadgeBarcodeBlank()
{
    return BadgeBarcode{};
}

BadgeBarcode ParseBadgeBarcode(const QString& text)
{
    BadgeBarcode result = BadgeBarcodeBlank();
    if (text.left(4).compare(QLatin1String("GTOB"), Qt::CaseInsensitive) != 0)
        return result;
    result.Valid = true;
    const QString rest = text.mid(4);
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        result.BadgeID = numberPart(rest.left(dash));
        result.SiteID = numberPart(rest.mid(dash + 1));
    } else {
        result.BadgeID = numberPart(rest);
    }
    return result;
}

void ScanLineBuffer::append(const QString& chars)
{
    if (chars.isEmpty())
        return;
    const QString work = tail_ + chars;
    tail_.clear();
    qsizetype start = 0;
    for (qsizetype pos = work.indexOf(kCRLF, start); pos >= 0; pos = work.indexOf(kCRLF, start)) {
        const qsizetype length = pos - start;
        const bool overlong = tailOverlong_ || length > kMaxScanLineLength;
        if (ready_.size() < size_t(kMaxWaitingLines))
            ready_.push_back(ScanLine{overlong ? kCRLF : work.mid(start, length + 2), overlong});
        else
            ++refused_;
        tailOverlong_ = false;
        start = pos + 2;
    }
    tail_ = work.mid(start);
    // A CR at the end may be the first half of the line end: it is not yet
    // part of the line, whose length it must not push over the limit.
    const qsizetype length = tail_.size() - (tail_.endsWith(QLatin1Char('\r')) ? 1 : 0);
    if (tailOverlong_ || length > kMaxScanLineLength) {
        tailOverlong_ = true;
        // A CR at the end may be the first half of the line end.
        tail_ = tail_.endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
    }
}

std::optional<ScanLine> ScanLineBuffer::takeLine()
{
    if (ready_.empty())
        return std::nullopt;
    ScanLine line = std::move(ready_.front());
    ready_.pop_front();
    return line;
}

int ScanLineBuffer::takeRefused()
{
    const int n = refused_;
    refused_ = 0;
    return n;
}

void ScanLineBuffer::clear()
{
    ready_.clear();
    refused_ = 0;
    tail_.clear();
    tailOverlong_ = false;
}

} // namespace mdlGantroBCMain
