#pragma once
// What the reader sends, before any data is touched: the cutting of received
// characters into lines at CR LF, and the badge barcode parsed from a line.
//
// A badge barcode is "GTOB" (any case), the badge number, "-" and the
// installation number: GTOB000042-000001.

#include <QString>

#include <deque>
#include <optional>

namespace mdlGantroBCMain {

struct BadgeBarcode {
    bool Valid = false;  // the text began with the badge prefix
    qint32 BadgeID = 0;  // 0 when missing, not a number or outside 32 bits
    qint32 SiteID = 0;   // the installation number, likewise
};

BadgeBarcode BadgeBarcodeBlank();
// Never raises. A number part is digits only: any other character in it (a
// blank, a sign, a letter) gives 0, and so does a number that does not fit
// 32 bits.
BadgeBarcode ParseBadgeBarcode(const QString& text);

// One line cut off the received characters.
struct ScanLine {
    QString text;          // the line with its CR LF ("\r\n" alone for an over-long line)
    bool overlong = false; // longer than kMaxScanLineLength: its characters were dropped
};

// Received characters waiting to be handed on as lines. A reader's line is a
// few dozen characters; text that runs past kMaxScanLineLength without a
// line end is noise (a reader set to CR alone, a wrong baud rate), so its
// characters are dropped as they come and the line it belongs to is handed
// on, at the next CR LF, marked over-long: it is answered like any other
// line and memory never grows with it.
//
// At most kMaxWaitingLines complete lines wait to be handed on (the station
// takes one at a time). A line completed while that many wait is not kept:
// it is counted as refused, for the station to answer NAK at once, so a
// flood of line ends neither grows memory nor keeps the station answering
// noise long after it stopped, and every line still gets one reply.
class ScanLineBuffer {
public:
    static constexpr int kMaxScanLineLength = 256;
    static constexpr int kMaxWaitingLines = 64;

    void append(const QString& chars);
    // The oldest complete line, or nothing when no CR LF has arrived yet.
    std::optional<ScanLine> takeLine();
    bool hasLine() const { return !ready_.empty(); }
    // The characters after the last CR LF (kept while within the limit; a
    // CR at the end, which may begin the line end, does not count).
    const QString& pending() const { return tail_; }
    // Whether the unfinished line has run past the limit.
    bool overflowing() const { return tailOverlong_; }
    // The lines refused since the last call, and the count back to 0.
    int takeRefused();
    void clear();

private:
    std::deque<ScanLine> ready_;
    int refused_ = 0;
    QString tail_;
    bool tailOverlong_ = false;
};

} // namespace mdlGantroBCMain
