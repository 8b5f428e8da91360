#include "Gantro/badges/mdlIJL.h"

#include "Gantro/badges/cDIBSection.h"
#include "Gantro/badges/mdlIJLHelpers.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QtGlobal>

namespace mdlIJL {

namespace {
bool jpegWriterPresent()
{
    return QImageWriter::supportedImageFormats().contains("jpeg");
}
} // namespace

QString IJLLibVersionGet()
{
    if (!jpegWriterPresent())
        return QString();
    return QStringLiteral("[") + QString::fromLatin1(qVersion()) + QStringLiteral("]");
}

qint32 IJLQualityFor(qint32 requested)
{
    return requested > 100 ? 75 : requested;
}

bool IJLSaveDIBAsJPG(const cDIBSection& section, const QString& fileName, qint32 quality)
{
    quality = IJLQualityFor(quality);
    if (!jpegWriterPresent()) {
        mdlIJLHelpers::IJLErrorShow(QStringLiteral("Failed to initialise the IJL library"),
                                    QImageWriter::UnsupportedFormatError);
        return false;
    }
    // The writer has no four-channel form: a 32-bit section loses its fourth byte.
    const QImage image = section.dib_channels() == 3 || section.image().isNull()
                             ? section.image()
                             : section.image().convertToFormat(QImage::Format_RGB888);

    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);
    qint32 code = QImageWriter::DeviceError;
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        QImageWriter writer(&file, "jpeg");
        writer.setQuality(quality);
        written = writer.write(image);
        if (!written) // a failed write to the file is the device's fault, whatever the plugin says
            code = file.error() != QFileDevice::NoError ? qint32(QImageWriter::DeviceError) : qint32(writer.error());
        else if (!file.commit()) // the rename over the old file failed
            written = false;
        if (!written)
            file.cancelWriting();
    }
    if (!written) {
        mdlIJLHelpers::IJLErrorShow(QStringLiteral("Failed to save to JPG"), code);
        return false;
    }
    return true;
}

} // namespace mdlIJL
