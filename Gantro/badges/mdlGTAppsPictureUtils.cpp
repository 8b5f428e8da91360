#include "Gantro/badges/mdlGTAppsPictureUtils.h"

#include "Gantro/badges/cDIBSection.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/os/NoFollowFolder.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace mdlGTAppsPictureUtils {

namespace {

const QString kVisitorDefault = QStringLiteral("DEF001.jpg");
const QString kCompanyDefault = QStringLiteral("DEF002.jpg");
const QString kVisitorStock = QStringLiteral("DEF101.jpg");
const QString kCompanyStock = QStringLiteral("DEF102.jpg");
const QString kJpg = QStringLiteral(".jpg");
const QString kBmp = QStringLiteral(".bmp");

bool reportedCompanyGet = false;
bool reportedVisitorGet = false;
bool reportedFormatGet = false;

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Every entry of the folder whose name equals the name but for letter case,
// the exact one first when it is there.
QStringList caseVariants(const QString& folder, const QString& name)
{
    QStringList found;
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry == name)
            found.prepend(withSlash(folder) + entry);
        else
            found.append(withSlash(folder) + entry);
    }
    return found;
}

// The path of the name in the folder: the exact name when it exists, else the
// first case variant that does, else the exact name.
QString resolveCase(const QString& folder, const QString& name)
{
    const QString exact = withSlash(folder) + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList variants = caseVariants(folder, name);
    return variants.isEmpty() ? exact : variants.first();
}

// The picture folder as it is stored: "Cache.PIC" or a case variant of it.
QString pictureFolder()
{
    QString folder = mdlGantroCommon::PicCacheDir();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    return withSlash(resolveCase(info.path(), info.fileName()));
}

QString sixDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 6, 10, QLatin1Char('0'));
}

// The file error a failed open of a folder level stands for; a link found
// where a folder should be is refused like a folder that cannot be written.
long folderError(int error)
{
    switch (error) {
    case ENOENT: return vb::errPathNotFound;
    case ENOSPC:
    case EDQUOT: return vb::errDiskFull;
    default: return vb::errPathFileAccess;
    }
}

// The four folder levels of an ID below the picture folder.
QStringList levelsOf(qint32 id)
{
    const QString t = sixDigits(id).right(6);
    QStringList levels;
    for (int i = 0; i < 4; ++i)
        levels << QString(t.at(i));
    return levels;
}

// Opens the ID's folder below the picture folder without following a link
// at any of its levels, making missing levels (and a missing picture
// folder). False when the picture folder could not be made (the file layer
// reported it); raises the file error when a level cannot be opened or made.
bool openIdFolder(qint32 id, os::NoFollowFolder& folder)
{
    const QString base = pictureFolder();
    // The picture folder itself is the keeper's: it may be a link elsewhere.
    if (!QFileInfo::exists(base) && !mdlWyBaseFileUtils::FileCreateDirectory(base))
        return false;
    if (!folder.open(base, levelsOf(id), true))
        throw vb::RuntimeError(folderError(folder.error()));
    return true;
}

// The entries of the folder whose names equal the name but for letter case,
// the exact one first when it is there.
QStringList caseVariantsIn(const os::NoFollowFolder& folder, const QString& name)
{
    QStringList found;
    for (const QString& entry : folder.entries()) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (entry == name)
            found.prepend(entry);
        else
            found.append(entry);
    }
    return found;
}

// A save never writes where a link stands at one of the names of the ID's
// two forms: such a name is refused like a file that cannot be written,
// and the pictures stay as they are.
void refuseLinks(const os::NoFollowFolder& folder, qint32 id)
{
    for (const QString& ext : {kJpg, kBmp})
        for (const QString& entry : caseVariantsIn(folder, PicFileBase(id) + ext))
            if (folder.entry(entry) == os::NoFollowFolder::Entry::Link)
                throw vb::RuntimeError(vb::errPathFileAccess);
}

// Erases every case variant of the name in the folder but the one kept; True
// when none of them is left.
bool eraseVariants(os::NoFollowFolder& folder, const QString& path, const QString& name,
                   const QString& keep = QString())
{
    bool allGone = true;
    for (const QString& entry : caseVariantsIn(folder, name)) {
        if (entry == keep)
            continue;
        mdlWyBaseFileUtils::FileEraseIn(folder, entry, withSlash(path) + entry);
        if (folder.entry(entry) != os::NoFollowFolder::Entry::None)
            allGone = false;
    }
    return allGone;
}

// Replaces the file at path (its folder followed as given, never a link at
// its name) with what write puts into the device.
bool replaceFile(const QString& path, const std::function<bool(QIODevice&)>& write, QString* why = nullptr)
{
    const QFileInfo info(path);
    os::NoFollowFolder folder;
    if (folder.open(info.absolutePath()) && folder.replace(info.fileName(), write))
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(folder.error()));
    return false;
}

// Everything the source holds, written to the target.
bool copyAll(QIODevice& in, QIODevice& out)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && out.write(buffer, n) != n))
            return false;
        if (n == 0)
            return true;
    }
}

// Copies the stock copy over the default picture. Both names stand in the
// shared picture folder, where any operator may plant a link: the stock copy
// is read, and the default replaced, only as the plain files of the folder
// itself (either name found in any letter case, the exact one first). A link
// at either name, dangling or not, refuses the reset and changes nothing.
bool defaultReset(const QString& stock, const QString& target)
{
    os::NoFollowFolder folder;
    if (!folder.open(pictureFolder()))
        return false;
    const QStringList sources = caseVariantsIn(folder, stock);
    if (sources.isEmpty())
        return false;
    const QStringList targets = caseVariantsIn(folder, target);
    const QString targetName = targets.isEmpty() ? target : targets.first();
    return folder.read(sources.first(), [&](QIODevice& in) {
        return folder.replace(targetName, [&](QIODevice& out) { return copyAll(in, out); });
    });
}

// A picture file as an image; raises "Invalid picture" for a file that is
// there but holds no picture we can read.
QImage loadPicture(const QString& path)
{
    QImage image;
    if (!image.load(path))
        throw vb::RuntimeError(vb::errInvalidPicture);
    return image;
}

QImage defaultGet(const QString& name, bool& reported, const QString& location)
{
    try {
        const QString path = resolveCase(pictureFolder(), name);
        if (QFileInfo(path).isFile())
            return loadPicture(path);
    } catch (const vb::RuntimeError& e) {
        if (!reported) {
            reported = true;
            mdlWyBaseErrorReport::ErrReport(e, location);
        }
    }
    return QImage();
}

bool sourceHasPicture(const QObject* source)
{
    return !ui::pictureOf(source).isNull();
}

void drawHeadAndShoulders(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 128, 140));
    QPainterPath shoulders;
    shoulders.moveTo(r.left() + r.width() * 0.18, r.bottom());
    shoulders.cubicTo(r.left() + r.width() * 0.20, r.top() + r.height() * 0.70,
                      r.left() + r.width() * 0.35, r.top() + r.height() * 0.66,
                      r.center().x(), r.top() + r.height() * 0.66);
    shoulders.cubicTo(r.left() + r.width() * 0.65, r.top() + r.height() * 0.66,
                      r.left() + r.width() * 0.80, r.top() + r.height() * 0.70,
                      r.left() + r.width() * 0.82, r.bottom());
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    const qreal headW = r.width() * 0.26;
    const qreal headH = r.height() * 0.46;
    p.drawEllipse(QRectF(r.center().x() - headW / 2, r.top() + r.height() * 0.14, headW, headH));
}

bool writeStockPicture(const QString& path, const QImage& image, QString* error)
{
    QString writerWhy, fileWhy;
    const bool written = replaceFile(
        path,
        [&](QIODevice& device) {
            QImageWriter writer(&device, "jpeg");
            writer.setQuality(100);
            if (writer.write(image))
                return true;
            writerWhy = writer.errorString();
            return false;
        },
        &fileWhy);
    if (!written)
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, writerWhy.isEmpty() ? fileWhy : writerWhy);
    return written;
}

} // namespace

QString PicFolderFor(qint32 id)
{
    if (id <= 0)
        return QString();
    const QString t = sixDigits(id).right(6);
    QString folder = pictureFolder();
    for (int i = 0; i < 4; ++i)
        folder += t.at(i) + QLatin1Char('/');
    return folder;
}

QString PicFileBase(qint32 id)
{
    return sixDigits(std::llabs(static_cast<qint64>(id)));
}

QString PicFilePath(qint32 id, const QString& extension)
{
    QString ext = extension.trimmed();
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return PicFolderFor(id) + PicFileBase(id) + ext;
}

QString PicFileFind(qint32 id, const QString& extension)
{
    if (id <= 0)
        return QString();
    const QFileInfo written(PicFilePath(id, extension));
    const QString found = resolveCase(written.path(), written.fileName());
    return QFileInfo(found).isFile() ? found : QString();
}

qint32 PicFormatGet(qint32 id)
{
    try {
        if (id <= 0)
            return -1;
        const QString folder = PicFolderFor(id);
        // A folder we may not look into cannot tell whether a picture is there.
        if (QFileInfo::exists(folder) && !QFileInfo(folder).isReadable())
            throw vb::RuntimeError(vb::errPermissionDenied);
        if (!PicFileFind(id, kJpg).isEmpty())
            return 2;
        if (!PicFileFind(id, kBmp).isEmpty())
            return 1;
        return 0;
    } catch (const vb::RuntimeError& e) {
        if (!reportedFormatGet) {
            reportedFormatGet = true;
            mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("Evaluate Picture Format"));
        }
        return -1;
    }
}

void GantliteVisitorPictureLoad(qint32 id, QObject* target, bool blank)
{
    try {
        if (!ui::setPictureOf(target, PicVisitorDefaultGet(blank)))
            throw vb::RuntimeError(target ? vb::errNoSuchMember : vb::errObjectRequired);
        if (id <= 0)
            return;
        for (const QString& ext : {kJpg, kBmp}) {
            const QString path = PicFileFind(id, ext);
            if (!path.isEmpty()) {
                ui::setPictureOf(target, loadPicture(path));
                return;
            }
        }
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("GantliteVisitorPictureLoad"));
    }
}

bool GantliteVisitorPictureSave(qint32 id, const QObject* source)
{
    if (id <= 0 || !sourceHasPicture(source))
        return false;
    if (GantliteVisitorPictureSaveAsJPG(id, source))
        return true;
    if (GantliteVisitorPictureSaveAsBMP(id, source))
        return true;
    ui::MsgBox(QStringLiteral("Failed to save the Picture!"), ui::vbExclamation);
    return false;
}

bool GantliteVisitorPictureSaveAsJPG(qint32 id, const QObject* source)
{
    try {
        if (id <= 0 || !sourceHasPicture(source) || mdlIJL::IJLLibVersionGet().isEmpty())
            return false;
        // The picture goes to the section in memory: no bitmap file is
        // written on the way.
        cDIBSection section;
        if (!section.LoadPicture(ui::pictureOf(source)))
            return false;
        os::NoFollowFolder folder;
        if (!openIdFolder(id, folder))
            return false;
        refuseLinks(folder, id);
        const QString path = PicFolderFor(id);
        const QString jpg = PicFileBase(id) + kJpg;
        if (!mdlIJL::IJLSaveDIBAsJPG(section, folder, jpg, 100))
            return false;
        // The JPEG is read first, so a bitmap left behind does no harm.
        eraseVariants(folder, path, jpg, jpg);
        eraseVariants(folder, path, PicFileBase(id) + kBmp);
        return true;
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("GantliteVisitorPictureSaveAsJPG"));
        return false;
    }
}

bool GantliteVisitorPictureSaveAsBMP(qint32 id, const QObject* source)
{
    try {
        if (id <= 0 || !sourceHasPicture(source))
            return false;
        os::NoFollowFolder folder;
        if (!openIdFolder(id, folder))
            return false;
        refuseLinks(folder, id);
        const QString path = PicFolderFor(id);
        const QString bmp = PicFileBase(id) + kBmp;
        const QImage picture = ui::pictureOf(source);
        if (!folder.replace(bmp, [&](QIODevice& device) { return picture.save(&device, "BMP"); }))
            throw vb::RuntimeError(vb::errPathFileAccess);
        eraseVariants(folder, path, bmp, bmp);
        // An old JPEG left behind would still be the picture shown.
        return eraseVariants(folder, path, PicFileBase(id) + kJpg);
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("GantliteVisitorPictureSaveAsBMP"));
        return false;
    }
}

bool GantliteVisitorPictureDelete(qint32 id)
{
    try {
        if (id <= 0)
            return false;
        os::NoFollowFolder folder;
        if (!folder.open(pictureFolder(), levelsOf(id))) {
            if (folder.error() == ENOENT)
                return true; // nothing stored is nothing to fail
            throw vb::RuntimeError(folderError(folder.error()));
        }
        // The ID's name with any extension, in any letter case; a link of
        // that name goes itself, never what it points to.
        const QString path = PicFolderFor(id);
        const QString head = PicFileBase(id) + QLatin1Char('.');
        bool allGone = true;
        for (const QString& name : folder.entries()) {
            if (!name.startsWith(head, Qt::CaseInsensitive))
                continue;
            const auto kind = folder.entry(name);
            if (kind != os::NoFollowFolder::Entry::File && kind != os::NoFollowFolder::Entry::Link)
                continue;
            mdlWyBaseFileUtils::FileEraseIn(folder, name, path + name);
            if (folder.entry(name) != os::NoFollowFolder::Entry::None)
                allGone = false;
        }
        return allGone;
    } catch (const vb::RuntimeError& e) {
        mdlWyBaseErrorReport::ErrReport(e, QStringLiteral("GantliteVisitorPictureDelete"));
        return false;
    }
}

QImage PicVisitorDefaultGet(bool blank)
{
    if (blank)
        return QImage();
    return defaultGet(kVisitorDefault, reportedVisitorGet, QStringLiteral("Get Default Picture"));
}

QImage PicCompanyDefaultGet()
{
    return defaultGet(kCompanyDefault, reportedCompanyGet, QStringLiteral("Get Company Picture"));
}

bool PicVisitorDefaultSet(const QString& file)
{
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return false;
    return FileCopyReplace(file, resolveCase(pictureFolder(), kVisitorDefault));
}

bool PicCompanyDefaultSet(const QString& file)
{
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return false;
    return FileCopyReplace(file, resolveCase(pictureFolder(), kCompanyDefault));
}

bool PicVisitorDefaultReset()
{
    return defaultReset(kVisitorStock, kVisitorDefault);
}

bool PicCompanyDefaultReset()
{
    return defaultReset(kCompanyStock, kCompanyDefault);
}

bool FileCopyReplace(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return replaceFile(target, [&](QIODevice& out) { return copyAll(in, out); });
}

QImage PicStockVisitorPicture()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(226, 230, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawHeadAndShoulders(p, QRectF(0, 0, 160, 120));
    return image;
}

QImage PicStockCompanyPicture()
{
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A mark at the left and three bars standing for a name.
    p.setBrush(QColor(32, 84, 150));
    p.drawEllipse(QRectF(10, 10, 40, 40));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(20, 20, 20, 20));
    p.setBrush(QColor(32, 84, 150));
    p.drawRoundedRect(QRectF(62, 14, 120, 12), 3, 3);
    p.setBrush(QColor(110, 140, 180));
    p.drawRoundedRect(QRectF(62, 32, 90, 7), 2, 2);
    p.drawRoundedRect(QRectF(62, 43, 70, 7), 2, 2);
    return image;
}

bool PicStockPicturesCreate(const QString& dataFolder, QStringList* made, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (!QFileInfo(dataFolder).isDir()) {
        *error = QStringLiteral("The data folder \"%1\" does not exist.").arg(dataFolder);
        return false;
    }
    const QString cache = resolveCase(dataFolder, QStringLiteral("Cache.PIC"));
    if (!QFileInfo::exists(cache)) {
        os::NoFollowFolder made;
        if (!made.open(dataFolder, {QFileInfo(cache).fileName()}, true)) {
            *error = QStringLiteral("The picture folder \"%1\" cannot be made.").arg(cache);
            return false;
        }
    } else if (!QFileInfo(cache).isDir()) {
        *error = QStringLiteral("\"%1\" is not a folder.").arg(cache);
        return false;
    }
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        *error = QStringLiteral("No JPEG writer is installed (Qt's image format plugins): the stock "
                                "pictures cannot be written.");
        return false;
    }
    const struct {
        QString name;
        QImage image;
    } stock[] = {
        {kVisitorDefault, PicStockVisitorPicture()},
        {kCompanyDefault, PicStockCompanyPicture()},
        {kVisitorStock, PicStockVisitorPicture()},
        {kCompanyStock, PicStockCompanyPicture()},
    };
    for (const auto& s : stock) {
        if (!caseVariants(cache, s.name).isEmpty())
            continue; // never replaces a picture the installation has
        const QString path = withSlash(cache) + s.name;
        if (!writeStockPicture(path, s.image, error))
            return false;
        if (made)
            made->append(path);
    }
    return true;
}

QString PicCacheFolderFind(const QString& dataFolder)
{
    const QString cache = resolveCase(dataFolder, QStringLiteral("Cache.PIC"));
    return QFileInfo(cache).isDir() ? cache : QString();
}

void PicReportFlagsResetForTesting()
{
    reportedCompanyGet = false;
    reportedVisitorGet = false;
    reportedFormatGet = false;
}

} // namespace mdlGTAppsPictureUtils
