#pragma once
// The desk workers' reports read back (see desk_worker.cpp for the lines),
// and the checks of a run that need only the reports and the data file.

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace reliability {

struct DeskSignIn {
    int desk = 0;
    qint32 visitId = 0;
    qint32 badgeId = 0;
    qint32 visitorId = 0;
    qint32 bookingId = 0;
    bool leavePast = false;
    qint64 at = 0; // ms since 1970
};
struct DeskBookout {
    int desk = 0;
    qint32 visitId = 0;
    QString mode;
    qint64 at = 0;
};
struct DeskRefusal {
    int desk = 0;
    bool signIn = false;  // else a booking-out
    qint32 id = 0;        // the visitor (sign-in) or the visit (booking-out)
    qint32 bookingId = 0; // sign-in: the booking it was turned from
};

struct DeskReports {
    std::vector<DeskSignIn> signIns;
    std::vector<DeskBookout> bookouts;
    std::vector<DeskRefusal> refusals;
    QStringList boxes; // "desk N: title|text"
    int housekeeping = 0;
    int preprints = 0;      // badges pre-printed (the data work done)
    int preprintsFailed = 0;
    int unavailable = 0;   // operations that found the server away
    QStringList awayBoxes; // the boxes of those operations
    QStringList unreadable;

    static qint32 field(const QString& line, const char* name)
    {
        const QRegularExpression re(QStringLiteral("\\b%1=(\\d+)").arg(QLatin1String(name)));
        const auto m = re.match(line);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    static qint64 moment(const QString& line)
    {
        static const QRegularExpression re(QStringLiteral("\\bat=(\\d+)"));
        const auto m = re.match(line);
        return m.hasMatch() ? m.captured(1).toLongLong() : 0;
    }

    void read(const QString& path, int desk)
    {
        QSet<qint32> away; // this desk's operations that found the server away
        qint32 bookingGoneOp = -1; // the operation whose booking another place took
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            unreadable << path;
            return;
        }
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("signin "))) {
                signIns.push_back({desk, field(line, "visit"), field(line, "badge"), field(line, "visitor"),
                                   field(line, "booking"), line.contains(QLatin1String("leave=past")), moment(line)});
            } else if (line.startsWith(QLatin1String("bookout "))) {
                bookouts.push_back({desk, field(line, "visit"), line.section(QLatin1String("mode="), 1).left(1), moment(line)});
            } else if (line.startsWith(QLatin1String("signin-refused "))) {
                refusals.push_back({desk, true, field(line, "visitor"), field(line, "booking")});
            } else if (line.startsWith(QLatin1String("bookout-refused "))) {
                refusals.push_back({desk, false, field(line, "visit"), 0});
            } else if (line.startsWith(QLatin1String("preprint "))) {
                (field(line, "done") > 0 ? preprints : preprintsFailed) += 1;
            } else if (line.startsWith(QLatin1String("unavailable "))) {
                ++unavailable;
                away.insert(field(line, "op"));
            } else if (line == QLatin1String("housekeeping")) {
                ++housekeeping;
            } else if (line.startsWith(QLatin1String("box "))) {
                const qint32 op = field(line, "op");
                if (line.contains(QLatin1String("Cannot find booking!")))
                    bookingGoneOp = op;
                // The booking's dialog left empty by that: its checks say so.
                if (op == bookingGoneOp && line.contains(QLatin1String("Invalid Visit Record|Please select a ")))
                    continue;
                (away.contains(op) ? awayBoxes : boxes)
                    << QStringLiteral("desk %1: %2").arg(desk).arg(line.section(QLatin1Char(' '), 2));
            } else {
                unreadable << QStringLiteral("desk %1: %2").arg(desk).arg(line);
            }
        }
    }
};

// The boxes an operator meets in a busy reception and that do not mean a
// fault: the question after a save, the refusals when another desk or a
// station was quicker, the notice of a replaced badge.
inline bool expectedBox(const QString& box)
{
    const QString text = box.section(QLatin1String(": "), 1);
    // Another place signed the visitor in first.
    if (text.startsWith(QLatin1String("Invalid Visit Record|")))
        return text.contains(QLatin1String("Visitor is already logged as being in site"));
    static const char* const expected[] = {
        "Print Badge|Print Badge?",
        "Data Save|Save failed - please try again or contact system adminstrator of the problem persists",
        "|Visit not found (maybe already booked out?)",
        "|Failed to bookout visit",
        "|WARNING: / Cannot find booking!",
        // The pre-print of a booking another place turned into a visit since.
        "|Cannot find booking details",
    };
    for (const char* e : expected)
        if (text.startsWith(QLatin1String(e)))
            return true;
    return false;
}

} // namespace reliability
