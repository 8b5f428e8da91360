// The print server through libcups. Every call uses the thread's default
// connection (CUPS_HTTP_DEFAULT), so CUPS_SERVER, cupsSetServer and the
// client configuration choose the server as they do for lp and lpstat.

#include "platform/print/Printer.h"

#include <QSizeF>

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace print {

namespace {

struct DestDeleter {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoDeleter {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;
using InfoPtr = std::unique_ptr<cups_dinfo_t, InfoDeleter>;

QString lastError()
{
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("The print server gave no reason.");
}

DestPtr namedDest(const QString& queue)
{
    const qsizetype slash = queue.indexOf(QLatin1Char('/'));
    const QByteArray name = (slash < 0 ? queue : queue.left(slash)).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : queue.mid(slash + 1).toUtf8();
    if (name.isEmpty())
        return DestPtr();
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData()));
}

int dotsPerInch(ipp_attribute_t* attr, int index)
{
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION)
        return 0;
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int xres = ippGetResolution(attr, index, &yres, &units);
    // The bars run across, so the horizontal figure is the one that counts.
    return units == IPP_RES_PER_CM ? int(xres * 2.54 + 0.5) : xres;
}

class CupsPrintServer : public PrintServer {
public:
    QStringList queueNames() override
    {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        QStringList names;
        for (int i = 0; i < n; ++i) {
            QString name = QString::fromUtf8(dests[i].name);
            if (dests[i].instance)
                name += QLatin1Char('/') + QString::fromUtf8(dests[i].instance);
            names << name;
        }
        cupsFreeDests(n, dests);
        return names;
    }

    QString defaultQueue() override
    {
        DestPtr dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
        if (!dest)
            return QString();
        QString name = QString::fromUtf8(dest->name);
        if (dest->instance)
            name += QLatin1Char('/') + QString::fromUtf8(dest->instance);
        return name;
    }

    int resolution(const QString& queue) override
    {
        DestPtr dest = namedDest(queue);
        if (!dest)
            return 0;
        InfoPtr info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
        if (!info)
            return 0;
        // The queue's default is what it prints at, as no job here asks for
        // another; without one, the coarsest it offers, where a barcode that
        // fits fits at every other.
        if (const int dpi = dotsPerInch(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(),
                                                            "printer-resolution"), 0); dpi > 0)
            return dpi;
        ipp_attribute_t* supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "printer-resolution");
        int coarsest = 0;
        for (int i = 0; supported && i < ippGetCount(supported); ++i) {
            const int dpi = dotsPerInch(supported, i);
            if (dpi > 0 && (coarsest == 0 || dpi < coarsest))
                coarsest = dpi;
        }
        return coarsest;
    }

    QPageSize paper(const QString& queue) override
    {
        DestPtr dest = namedDest(queue);
        if (!dest)
            return QPageSize();
        InfoPtr info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
        cups_size_t size{};
        if (!info || !cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), 0, &size)
            || size.width <= 0 || size.length <= 0)
            return QPageSize();
        // Hundredths of a millimetre.
        return QPageSize(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter,
                         QString::fromUtf8(size.media), QPageSize::FuzzyMatch);
    }

    JobAnswer submit(const QString& queue, const QString& pdfFile, const QString& title,
                     const std::vector<std::pair<QByteArray, QByteArray>>& options) override
    {
        JobAnswer answer;
        DestPtr dest = namedDest(queue);
        if (!dest) {
            answer.reason = lastError();
            return answer;
        }
        // The instance's own options first (as lp takes them), the job's over them.
        cups_option_t* opts = nullptr;
        int count = 0;
        for (int i = 0; i < dest->num_options; ++i)
            count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &opts);
        for (const auto& [name, value] : options)
            count = cupsAddOption(name.constData(), value.constData(), count, &opts);
        count = cupsAddOption("document-format", "application/pdf", count, &opts);
        const QByteArray file = pdfFile.toLocal8Bit();
        const QByteArray jobTitle = (title.isEmpty() ? QStringLiteral("Document") : title).toUtf8();
        answer.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, file.constData(), jobTitle.constData(), count, opts);
        cupsFreeOptions(count, opts);
        if (answer.jobId <= 0) {
            answer.jobId = 0;
            answer.reason = lastError();
        }
        return answer;
    }
};

} // namespace

PrintServer& cupsPrintServer()
{
    static CupsPrintServer server;
    return server;
}

} // namespace print
