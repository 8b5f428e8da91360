// The print server through libcups. Every call uses the thread's default
// connection (CUPS_HTTP_DEFAULT), so CUPS_SERVER, cupsSetServer and the
// client configuration choose the server as they do for lp and lpstat.

#include "platform/print/Printer.h"

#include <QByteArray>
#include <QSizeF>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

QByteArray keywordOf(ipp_attribute_t* attr)
{
    if (!attr || ippGetCount(attr) < 1)
        return QByteArray();
    switch (ippGetValueTag(attr)) {
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_NAMELANG:
        return QByteArray(ippGetString(attr, 0, nullptr));
    default:
        return QByteArray();
    }
}

// A paper in hundredths of a millimetre.
struct Paper {
    int width = 0, length = 0;
    QString name;
    bool known() const { return width > 0 && length > 0; }
    QPageSize pageSize() const
    {
        // A size within a hair of a standard one (a driver's A4 in whole
        // points) is that one.
        return QPageSize(QSizeF(width / 100.0, length / 100.0), QPageSize::Millimeter, name, QPageSize::FuzzyMatch);
    }
};

// The papers of one queue, as its server and its driver's description
// (PPD, read only when asked) name them. The PPD interface is the only way
// libcups reads a driver's own names for its papers; it is deprecated, not
// gone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class QueuePapers {
public:
    QueuePapers(cups_dest_t* dest, cups_dinfo_t* info) : dest_(dest), info_(info) {}
    ~QueuePapers()
    {
        if (ppd_)
            ppdClose(ppd_);
    }
    QueuePapers(const QueuePapers&) = delete;
    QueuePapers& operator=(const QueuePapers&) = delete;

    // The paper of a name as the queue or a driver names it: a PWG name
    // ("iso_a4_210x297mm"), a legacy one ("iso-a4"), a driver's own ("A4",
    // "w288h432", or whatever the description calls it).
    Paper named(const QByteArray& name)
    {
        Paper p;
        if (name.isEmpty())
            return p;
        cups_size_t size{};
        if (info_ && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest_, info_, name.constData(),
                                            CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            p = {size.width, size.length, QString::fromUtf8(size.media)};
            if (p.known())
                return p;
        }
        pwg_media_t* standard = pwgMediaForPWG(name.constData());
        if (!standard)
            standard = pwgMediaForLegacy(name.constData());
        if (!standard)
            standard = pwgMediaForPPD(name.constData());
        if (standard && standard->width > 0 && standard->length > 0)
            return {standard->width, standard->length, QString::fromUtf8(standard->pwg ? standard->pwg : name.constData())};
        return described(name.constData());
    }

    // The default paper of the queue's description; unknown without one.
    Paper describedDefault() { return described(nullptr); }

private:
    Paper described(const char* name)
    {
        if (!ppdRead_) {
            ppdRead_ = true;
            char file[1024] = "";
            time_t modified = 0;
            if (cupsGetPPD3(CUPS_HTTP_DEFAULT, dest_->name, &modified, file, sizeof file) == HTTP_STATUS_OK) {
                ppd_ = ppdOpenFile(file);
                if (ppd_)
                    ppdMarkDefaults(ppd_);
            }
            if (*file)
                ::unlink(file);
        }
        Paper p;
        if (ppd_) {
            if (ppd_size_t* size = ppdPageSize(ppd_, name)) {
                // Points to hundredths of a millimetre.
                p = {int(std::lround(size->width * 2540.0 / 72.0)), int(std::lround(size->length * 2540.0 / 72.0)),
                     QString::fromUtf8(size->name)};
            }
        }
        return p;
    }

    cups_dest_t* dest_;
    cups_dinfo_t* info_;
    bool ppdRead_ = false;
    ppd_file_t* ppd_ = nullptr;
};
#pragma GCC diagnostic pop

// The paper size of a media-col value.
Paper mediaColPaper(ipp_attribute_t* attr)
{
    Paper p;
    if (!attr || ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION)
        return p;
    ipp_attribute_t* sizeAttr = ippFindAttribute(ippGetCollection(attr, 0), "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* sizeCol = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    if (!sizeCol)
        return p;
    ipp_attribute_t* x = ippFindAttribute(sizeCol, "x-dimension", IPP_TAG_INTEGER);
    ipp_attribute_t* y = ippFindAttribute(sizeCol, "y-dimension", IPP_TAG_INTEGER);
    p.width = x ? ippGetInteger(x, 0) : 0;
    p.length = y ? ippGetInteger(y, 0) : 0;
    return p;
}

// The message the printer's administrator left when making the queue refuse
// jobs; empty while it takes jobs, or when none was given ("Rejecting Jobs"
// is the server's own word for that).
QString refusalMessage(cups_dest_t* dest)
{
    const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    if (!uri || !*uri)
        return QString();
    static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString message;
    if (response) {
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        ipp_attribute_t* text = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
        if (accepting && !ippGetBoolean(accepting, 0) && text)
            message = QString::fromUtf8(ippGetString(text, 0, nullptr)).trimmed();
        ippDelete(response);
    }
    if (message.compare(QStringLiteral("Rejecting Jobs"), Qt::CaseInsensitive) == 0)
        return QString();
    return message;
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
        QueuePapers papers(dest.get(), info.get());
        // The operator's own choice for the queue (lpoptions, or the
        // instance's options: a media or a driver's page size) first.
        for (const char* option : {"media", "PageSize"}) {
            const Paper chosen = papers.named(cupsGetOption(option, dest->num_options, dest->options));
            if (chosen.known())
                return chosen.pageSize();
        }
        // Then the paper the queue states as its default. (libcups's own
        // "media default" answers Letter, or the first size listed, for a
        // queue whose default is another: the server then scales the page
        // to the paper, and the badge with it.)
        if (info) {
            const Paper stated = papers.named(keywordOf(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media")));
            if (stated.known())
                return stated.pageSize();
        }
        // Then what the queue's description gives.
        if (const Paper described = papers.describedDefault(); described.known())
            return described.pageSize();
        if (info) {
            const Paper described = mediaColPaper(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-col"));
            if (described.known())
                return described.pageSize();
        }
        return QPageSize();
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
            // The server's own words say only that the queue refuses jobs;
            // whoever set it so may have said why (cupsreject -r).
            const QString why = refusalMessage(dest.get());
            if (!why.isEmpty())
                answer.reason += QStringLiteral("\r\nReason given: ") + why;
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
