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

const QString kPictureFolder = QStringLiteral("Cache.PIC");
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

// The data folder the store is pointed at, and the picture folder's name in it.
void splitPictureFolder(QString* dataFolder, QString* name)
{
    QString folder = mdlGantroCommon::PicCacheDir();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QFileInfo info(folder);
    *dataFolder = info.path();
    *name = info.fileName();
}

// Opens the picture folder of the data folder, and the levels below it. The
// data folder is opened as given (links in its own path are the keeper's);
// from there on every step is taken without following a link, the picture
// folder included, for any operator may write in the data folder and plant
// one there. With make, a missing picture folder and missing levels are
// made. False, with the reason in folder.error(), when a step is a link or
// no folder, or cannot be opened or made; *name (when given) is the picture
// folder's name as found.
bool openPictureFolderIn(os::NoFollowFolder& folder, const QString& dataFolder, const QString& pictureName,
                         const QStringList& levels, bool make, QString* name = nullptr)
{
    if (!folder.open(dataFolder))
        return false;
    const QString found = folder.folderName(pictureName);
    if (name)
        *name = found;
    return folder.descend(QStringList{found} + levels, make);
}

// The same for the picture folder the store is pointed at.
bool openPictureFolder(os::NoFollowFolder& folder, const QStringList& levels = {}, bool make = false)
{
    QString dataFolder, name;
    splitPictureFolder(&dataFolder, &name);
    return openPictureFolderIn(folder, dataFolder, name, levels, make);
}

// The picture folder's path as it is stored ("Cache.PIC" or a case variant
// of it), for the paths the store names.
QString pictureFolder()
{
    QString dataFolder, name;
    splitPictureFolder(&dataFolder, &name);
    os::NoFollowFolder folder;
    if (folder.open(dataFolder))
        name = folder.folderName(name);
    return withSlash(withSlash(dataFolder) + name);
}

// Opens the ID's folder for a save, making the picture folder and the levels
// that are missing; raises the file error when a step is a link or cannot
// be opened or made.
void openIdFolder(qint32 id, os::NoFollowFolder& folder)
{
    if (!openPictureFolder(folder, levelsOf(id), true))
        throw vb::RuntimeError(folderError(folder.error()));
}

// What stands at the name in the folder, in any letter case: the plain file
// (the exact name first) when there is one, else a link when there is one.
enum class Stored { None, File, Link };
Stored storedEntry(const os::NoFollowFolder& folder, const QString& name, QString* found)
{
    Stored stored = Stored::None;
    for (const QString& entry : folder.caseVariants(name)) {
        const auto kind = folder.entry(entry);
        if (kind == os::NoFollowFolder::Entry::File) {
            *found = entry;
            return Stored::File;
        }
        if (kind == os::NoFollowFolder::Entry::Link)
            stored = Stored::Link;
    }
    return stored;
}

// The picture in the plain file of that name in the folder. False when there
// is no plain file to read there (a link put there meanwhile included); a file
// that holds no picture we can read raises "Invalid picture".
bool readPicture(os::NoFollowFolder& folder, const QString& name, QImage* picture)
{
    QImage image;
    if (folder.read(name, [&](QIODevice& in) { return image.load(&in, nullptr); })) {
        *picture = image;
        return true;
    }
    switch (folder.error()) {
    case ELOOP:
    case ENOENT:
    case EINVAL:
        return false;
    default:
        throw vb::RuntimeError(vb::errInvalidPicture);
    }
}

// The ID's stored picture of that form (extension with its "."), found in
// its folder without following a link: the plain file in any letter case,
// read into *picture when that is given. False when there is none: nothing
// stored, or only something reached through a link, which is no picture. With
// askedFolder, a folder there that may not be looked into raises "Permission
// denied" (it cannot tell whether a picture is there); else it holds none.
bool storedPicture(qint32 id, const QString& extension, QString* name, QImage* picture, bool askedFolder = false)
{
    os::NoFollowFolder folder;
    if (!openPictureFolder(folder, levelsOf(id))) {
        if (askedFolder && (folder.error() == EACCES || folder.error() == EPERM))
            throw vb::RuntimeError(vb::errPermissionDenied);
        return false;
    }
    QString found;
    if (storedEntry(folder, PicFileBase(id) + extension, &found) != Stored::File)
        return false;
    if (name)
        *name = found;
    return !picture || readPicture(folder, found, picture);
}

// Copies what the device holds over the default picture of that name in the
// picture folder (replaced under the letter case it has), never through a
// link: a link at the name, or at the picture folder, refuses the copy.
bool replaceDefault(os::NoFollowFolder& folder, const QString& target, QIODevice& in)
{
    const QStringList targets = folder.caseVariants(target);
    const QString name = targets.isEmpty() ? target : targets.first();
    return folder.replace(name, [&](QIODevice& out) { return copyAll(in, out); });
}

// A save never writes where a link stands at one of the names of the ID's
// two forms: such a name is refused like a file that cannot be written,
// and the pictures stay as they are.
void refuseLinks(const os::NoFollowFolder& folder, qint32 id)
{
    for (const QString& ext : {kJpg, kBmp})
        for (const QString& entry : folder.caseVariants(PicFileBase(id) + ext))
            if (folder.entry(entry) == os::NoFollowFolder::Entry::Link)
                throw vb::RuntimeError(vb::errPathFileAccess);
}

// Erases every case variant of the name in the folder but the one kept; True
// when none of them is left.
bool eraseVariants(os::NoFollowFolder& folder, const QString& path, const QString& name,
                   const QString& keep = QString())
{
    bool allGone = true;
    for (const QString& entry : folder.caseVariants(name)) {
        if (entry == keep)
            continue;
        mdlWyBaseFileUtils::FileEraseIn(folder, entry, withSlash(path) + entry);
        if (folder.entry(entry) != os::NoFollowFolder::Entry::None)
            allGone = false;
    }
    return allGone;
}

// Copies the stock copy over the default picture. Both names stand in the
// shared picture folder, where any operator may plant a link: the stock copy
// is read, and the default replaced, only as the plain files of the folder
// itself (either name found in any letter case, the exact one first). A link
// at either name, or at the picture folder, dangling or not, refuses the
// reset and changes nothing.
bool defaultReset(const QString& stock, const QString& target)
{
    os::NoFollowFolder folder;
    if (!openPictureFolder(folder))
        return false;
    const QStringList sources = folder.caseVariants(stock);
    if (sources.isEmpty())
        return false;
    return folder.read(sources.first(), [&](QIODevice& in) { return replaceDefault(folder, target, in); });
}

// Copies the file over the default picture of that name (see replaceDefault).
bool defaultSet(const QString& file, const QString& target)
{
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    os::NoFollowFolder folder;
    return openPictureFolder(folder) && replaceDefault(folder, target, in);
}

// A default picture of the picture folder, read without following a link.
// No picture folder, or no default of that name, is no picture; a link at
// either (dangling or not) is no picture either, and is reported like a file
// that cannot be read, with the default's own once-a-run report.
QImage defaultGet(const QString& name, bool& reported, const QString& location)
{
    try {
        os::NoFollowFolder folder;
        if (!openPictureFolder(folder)) {
            if (folder.error() == ENOENT || folder.error() == ENOTDIR)
                return QImage();
            throw vb::RuntimeError(folderError(folder.error()));
        }
        QString found;
        QImage picture;
        switch (storedEntry(folder, name, &found)) {
        case Stored::None:
            return QImage();
        case Stored::Link:
            throw vb::RuntimeError(vb::errPathFileAccess);
        case Stored::File:
            if (!readPicture(folder, found, &picture))
                throw vb::RuntimeError(vb::errPathFileAccess);
            return picture;
        }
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

// Why the picture folder at that path takes no stock pictures: the reason a
// step to it failed (error).
QString pictureFolderRefused(const QString& cache, int error)
{
    switch (error) {
    case ELOOP:
        return QStringLiteral("The picture folder \"%1\" is a symbolic link: nothing is written through it.").arg(cache);
    case ENOTDIR:
        return QStringLiteral("\"%1\" is not a folder.").arg(cache);
    default:
        return QStringLiteral("The picture folder \"%1\" cannot be made.").arg(cache);
    }
}

// Writes the picture as a JPEG of that name into the (picture) folder; path
// names it in the message.
bool writeStockPicture(os::NoFollowFolder& folder, const QString& name, const QString& path, const QImage& image,
                       QString* error)
{
    QString writerWhy;
    const bool written = folder.replace(name, [&](QIODevice& device) {
        QImageWriter writer(&device, "jpeg");
        writer.setQuality(100);
        if (writer.write(image))
            return true;
        writerWhy = writer.errorString();
        return false;
    });
    if (!written)
        *error = QStringLiteral("\"%1\" cannot be written: %2")
                     .arg(path, writerWhy.isEmpty() ? QString::fromLocal8Bit(std::strerror(folder.error())) : writerWhy);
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
    const QString written = QFileInfo(PicFilePath(id, extension)).fileName();
    QString name;
    try {
        if (storedPicture(id, written.mid(PicFileBase(id).size()), &name, nullptr))
            return PicFolderFor(id) + name;
    } catch (const vb::RuntimeError&) {
    }
    return QString();
}

qint32 PicFormatGet(qint32 id)
{
    try {
        if (id <= 0)
            return -1;
        // A folder we may not look into cannot tell whether a picture is
        // there (storedPicture raises); one reached only through a link holds
        // none.
        if (storedPicture(id, kJpg, nullptr, nullptr, true))
            return 2;
        if (storedPicture(id, kBmp, nullptr, nullptr, true))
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
            QImage picture;
            if (storedPicture(id, ext, nullptr, &picture)) {
                ui::setPictureOf(target, picture);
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
        openIdFolder(id, folder);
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
        openIdFolder(id, folder);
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
        if (!openPictureFolder(folder, levelsOf(id))) {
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
    return defaultSet(file, kVisitorDefault);
}

bool PicCompanyDefaultSet(const QString& file)
{
    return defaultSet(file, kCompanyDefault);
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
    // The target's folder is followed as given, never a link at its name.
    const QFileInfo info(target);
    os::NoFollowFolder folder;
    return folder.open(info.absolutePath())
        && folder.replace(info.fileName(), [&](QIODevice& out) { return copyAll(in, out); });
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
    // The picture folder is made, or found, without following a link: any
    // operator may have planted one in the data folder.
    os::NoFollowFolder folder;
    QString name;
    if (!openPictureFolderIn(folder, dataFolder, kPictureFolder, {}, true, &name)) {
        *error = pictureFolderRefused(withSlash(dataFolder) + name, folder.error());
        return false;
    }
    const QString cache = withSlash(dataFolder) + name;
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
        if (!folder.caseVariants(s.name).isEmpty())
            continue; // never replaces a picture the installation has
        const QString path = withSlash(cache) + s.name;
        if (!writeStockPicture(folder, s.name, path, s.image, error))
            return false;
        if (made)
            made->append(path);
    }
    return true;
}

bool PicStockPicturesPossible(const QString& dataFolder, QString* error)
{
    os::NoFollowFolder folder;
    if (!folder.open(dataFolder)) {
        *error = QStringLiteral("The data folder \"%1\" does not exist.").arg(dataFolder);
        return false;
    }
    const QString name = folder.folderName(kPictureFolder);
    const auto kind = folder.entry(name);
    if (kind == os::NoFollowFolder::Entry::None || kind == os::NoFollowFolder::Entry::Folder)
        return true;
    *error = pictureFolderRefused(withSlash(dataFolder) + name,
                                  kind == os::NoFollowFolder::Entry::Link ? ELOOP : ENOTDIR);
    return false;
}

QString PicCacheFolderFind(const QString& dataFolder)
{
    os::NoFollowFolder folder;
    QString name;
    if (!openPictureFolderIn(folder, dataFolder, kPictureFolder, {}, false, &name))
        return QString();
    return withSlash(dataFolder) + name;
}

bool PicCacheFileGet(const QString& name, QImage* picture)
{
    os::NoFollowFolder folder;
    if (!openPictureFolder(folder) || folder.entry(name) != os::NoFollowFolder::Entry::File)
        return false;
    QImage image;
    try {
        if (!readPicture(folder, name, &image))
            return false;
    } catch (const vb::RuntimeError&) {
        image = QImage();
    }
    *picture = image;
    return true;
}

void PicReportFlagsResetForTesting()
{
    reportedCompanyGet = false;
    reportedVisitorGet = false;
    reportedFormatGet = false;
}

} // namespace mdlGTAppsPictureUtils
