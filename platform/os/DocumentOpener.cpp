#include "platform/os/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace os {

namespace {
DocumentOpener& opener()
{
    static DocumentOpener o;
    return o;
}
} // namespace

bool openDocument(const QString& path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDocumentOpener(DocumentOpener o)
{
    opener() = std::move(o);
}

DocumentOpenRecorder::DocumentOpenRecorder()
{
    setDocumentOpener([this](const QString& path) {
        opened_.append(path);
        return accept_;
    });
}

DocumentOpenRecorder::~DocumentOpenRecorder()
{
    setDocumentOpener({});
}

} // namespace os
