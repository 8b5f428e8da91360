/*
 * Encodes an image section as JPEG through Qt's image plugins. The path form splits the file name
 * into folder and name, opens the folder without following links and hands both to the folder
 * form, which encodes inside the folder's replace step. Either way a failure ends in one error box
 * and False.
 */
#include "Gantro/badges/mdlIJL.h"

#include "Gantro/badges/cDIBSection.h"
#include "Gantro/badges/mdlIJLHelpers.h"

#include "platform/os/NoFollowFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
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
    // 100 stays 100 and 101 becomes 75; zero and negative values pass through unchanged.
    return requested > 100 ? 75 : requested;
}

bool IJLSaveDIBAsJPG(const cDIBSection& section, const QString& fileName, qint32 quality)
{
    // A relative name is resolved against the current directory here, since the folder is opened
    // by its absolute path.
    const QFileInfo file(fileName);
    os::NoFollowFolder folder;
    if (!folder.open(file.absolutePath())) {
        mdlIJLHelpers::IJLErrorShow(QStringLiteral("Failed to save to JPG"), QImageWriter::DeviceError);
        return false;
    }
    return IJLSaveDIBAsJPG(section, folder, file.fileName(), quality);
}

bool IJLSaveDIBAsJPG(const cDIBSection& section, os::NoFollowFolder& folder, const QString& name, qint32 quality)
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

    // A failed write to the file is the device's fault, whatever the plugin
    // says; so is a refusal (a link at the name) and a failed rename.
    qint32 code = QImageWriter::DeviceError;
    const bool written = folder.replace(name, [&](QIODevice& device) {
        QImageWriter writer(&device, "jpeg");
        writer.setQuality(quality);
        if (writer.write(image))
            return true;
        // A device with an error of its own keeps the code at DeviceError, so a full disk is not
        // reported as an encoder's fault; otherwise the writer's number replaces it.
        const auto* file = qobject_cast<const QFileDevice*>(&device);
        if (!file || file->error() == QFileDevice::NoError)
            code = qint32(writer.error());
        return false;
    });
    if (!written) {
        mdlIJLHelpers::IJLErrorShow(QStringLiteral("Failed to save to JPG"), code);
        return false;
    }
    return true;
}

} // namespace mdlIJL
