// Feeds arbitrary bytes, in arbitrary chunks, through what the station does
// with the reader's input before any data is touched: bytes to text, the
// cutting into lines at CR LF with over-long lines refused, and the parsing
// of each line as a badge barcode. Any crash, sanitizer report or broken
// promise of the line buffer is a finding.

#include "GantroBC/ScanLines.h"
#include "platform/devices/SerialPort.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using mdlGantroBCMain::ScanLineBuffer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScanLineBuffer buffer;
    size_t at = 0;
    while (at < size) {
        // The first byte of each chunk gives its length, as a reader's
        // bytes arrive in chunks of any size.
        const size_t length = std::min<size_t>(size - at - 1, data[at] % 64 + 1);
        const QByteArray chunk(reinterpret_cast<const char*>(data + at + 1), qsizetype(length));
        at += length + 1;
        buffer.append(devices::serialBytesToText(chunk));
        // Within the limit, but for a CR that may begin the line end.
        const QString& pending = buffer.pending();
        const qsizetype kept = pending.size() - (pending.endsWith(QLatin1Char('\r')) ? 1 : 0);
        if (kept > ScanLineBuffer::kMaxScanLineLength || pending.contains(QChar(0)))
            std::abort();
        while (std::optional<mdlGantroBCMain::ScanLine> line = buffer.takeLine()) {
            if (!line->text.endsWith(QLatin1String("\r\n")))
                std::abort();
            if (line->overlong && line->text != QLatin1String("\r\n"))
                std::abort();
            const QString code = line->text.left(line->text.size() - 2);
            if (code.size() > ScanLineBuffer::kMaxScanLineLength || code.contains(QLatin1String("\r\n")))
                std::abort();
            const mdlGantroBCMain::BadgeBarcode b = mdlGantroBCMain::ParseBadgeBarcode(code);
            const bool prefixed = code.startsWith(QLatin1String("GTOB"), Qt::CaseInsensitive);
            if (b.Valid != prefixed || (!b.Valid && (b.BadgeID != 0 || b.SiteID != 0)))
                std::abort();
        }
    }
    return 0;
}
