#pragma once
// The pool every worker of a reliability run draws from: the visitors the
// driver made, each with the badge she started with (0: none) and her company,
// and the host and function a desk's sign-in names. One text file the driver
// writes and each worker reads:
//
//   host H
//   function F
//   visitor V C B        (visitor, company, starting badge)
//
// All workers look at the same few visitors at the same moment: the "hot"
// window moves on through the pool with the clock since the run's start, so
// desks and stations meet on one visitor on purpose.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <random>
#include <vector>

struct ReliabilityPool {
    struct Visitor {
        qint32 visitorId = 0;
        qint32 companyId = 0;
        qint32 badgeId = 0;
    };

    qint32 hostId = 0;
    qint32 functionId = 0;
    std::vector<Visitor> visitors;
    qint64 epochMs = 0;

    // How many visitors are hot at once, and how long the window stays.
    static constexpr int kWindow = 8;
    static constexpr qint64 kStepMs = 150;

    bool save(const QString& path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        QTextStream out(&f);
        out << "host " << hostId << "\nfunction " << functionId << "\n";
        for (const Visitor& v : visitors)
            out << "visitor " << v.visitorId << ' ' << v.companyId << ' ' << v.badgeId << "\n";
        return out.status() == QTextStream::Ok;
    }

    bool load(const QString& path, QString* error)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("the pool %1 cannot be read").arg(path);
            return false;
        }
        while (!f.atEnd()) {
            const QStringList w = QString::fromUtf8(f.readLine()).simplified().split(QLatin1Char(' '));
            if (w.size() == 2 && w[0] == QLatin1String("host"))
                hostId = w[1].toInt();
            else if (w.size() == 2 && w[0] == QLatin1String("function"))
                functionId = w[1].toInt();
            else if (w.size() == 4 && w[0] == QLatin1String("visitor"))
                visitors.push_back({w[1].toInt(), w[2].toInt(), w[3].toInt()});
        }
        if (visitors.empty() || hostId <= 0) {
            *error = QStringLiteral("the pool %1 holds no visitors").arg(path);
            return false;
        }
        return true;
    }

    // The first visitor of the window in force now.
    std::size_t windowStart() const
    {
        const qint64 step = (QDateTime::currentMSecsSinceEpoch() - epochMs) / kStepMs;
        return std::size_t(step < 0 ? 0 : step) % visitors.size();
    }
    // A visitor of the window in force now.
    const Visitor& hot(std::mt19937& rng) const
    {
        const std::size_t offset = std::uniform_int_distribution<std::size_t>(0, kWindow - 1)(rng);
        return visitors[(windowStart() + offset) % visitors.size()];
    }
};
