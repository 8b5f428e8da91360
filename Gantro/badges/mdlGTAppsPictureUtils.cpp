#include "Gantro/badges/mdlGTAppsPictureUtils.h"

#include "Gantro/badges/cDIBSection.h"
#include "Gantro/badges/mdlIJL.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cstdlib>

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

// The new entry takes the group-write bit of the folder it was made in.
void followGroupWrite(const QString& path)
{
    const QFileInfo parent(QFileInfo(path).absolutePath());
    QFile::Permissions perms = QFile::permissions(path);
    const bool groupMayWrite = parent.permissions().testFlag(QFile::WriteGroup);
    if (groupMayWrite == perms.testFlag(QFile::WriteGroup))
        return;
    perms.setFlag(QFile::WriteGroup, groupMayWrite);
    QFile::setPermissions(path, perms);
}

// Makes the folder with its missing parents; each new level follows its
// parent's group-write bit. Failures are reported by the file layer.
bool makeFolder(const QString& folder)
{
    QStringList missing;
    QString level = QDir::cleanPath(folder);
    while (!level.isEmpty() && !QFileInfo::exists(level)) {
        missing.prepend(level);
        const QString up = QFileInfo(level).path();
        if (up == level)
            break;
        level = up;
    }
    if (!mdlWyBaseFileUtils::FileCreateDirectory(folder))
        return false;
    for (const QString& made : missing)
        followGroupWrite(made);
    return QFileInfo(folder).isDir();
}

// Erases every case variant of the name in the folder but the one kept; True
// when none of them is left.
bool eraseVariants(const QString& folder, const QString& name, const QString& keep = QString())
{
    bool allGone = true;
    for (const QString& path : caseVariants(folder, name)) {
        if (path == keep)
            continue;
        mdlWyBaseFileUtils::FileErase(path);
        if (QFileInfo::exists(path))
            allGone = false;
    }
    return allGone;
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
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(100);
    if (!writer.write(image)) {
        file.cancelWriting();
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, writer.errorString());
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    followGroupWrite(path);
    return true;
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
        const QString folder = PicFolderFor(id);
        if (!makeFolder(folder))
            return false;
        const QString jpg = PicFilePath(id, kJpg);
        if (!mdlIJL::IJLSaveDIBAsJPG(section, jpg, 100))
            return false;
        followGroupWrite(jpg);
        // The JPEG is read first, so a bitmap left behind does no harm.
        eraseVariants(folder, PicFileBase(id) + kJpg, jpg);
        eraseVariants(folder, PicFileBase(id) + kBmp);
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
        const QString folder = PicFolderFor(id);
        if (!makeFolder(folder))
            return false;
        const QString bmp = PicFilePath(id, kBmp);
        QSaveFile file(bmp);
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly))
            throw vb::RuntimeError(vb::errPathFileAccess);
        if (!ui::pictureOf(source).save(&file, "BMP") || !file.commit()) {
            file.cancelWriting();
            throw vb::RuntimeError(vb::errPathFileAccess);
        }
        followGroupWrite(bmp);
        eraseVariants(folder, PicFileBase(id) + kBmp, bmp);
        // An old JPEG left behind would still be the picture shown.
        return eraseVariants(folder, PicFileBase(id) + kJpg);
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
        const QString folder = PicFolderFor(id);
        QDir dir(folder);
        if (!dir.exists())
            return true;
        // The ID's name with any extension, in any letter case.
        const QStringList files = dir.entryList({PicFileBase(id) + QStringLiteral(".*")},
                                                QDir::Files | QDir::Hidden | QDir::System);
        bool allGone = true;
        for (const QString& name : files) {
            const QString path = dir.filePath(name);
            mdlWyBaseFileUtils::FileErase(path);
            if (QFileInfo::exists(path))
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
    return PicVisitorDefaultSet(resolveCase(pictureFolder(), kVisitorStock));
}

bool PicCompanyDefaultReset()
{
    return PicCompanyDefaultSet(resolveCase(pictureFolder(), kCompanyStock));
}

bool FileCopyReplace(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const bool isNew = !QFileInfo::exists(target);
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    if (!out.commit())
        return false;
    if (isNew)
        followGroupWrite(target);
    return true;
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
        if (!QDir().mkdir(cache)) {
            *error = QStringLiteral("The picture folder \"%1\" cannot be made.").arg(cache);
            return false;
        }
        followGroupWrite(cache);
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
