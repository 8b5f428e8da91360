#pragma once
// The picture store: the pictures badges and the visit and booking dialogs
// show, kept as plain files under the picture folder ("Cache.PIC" in the
// shared data folder, mdlGantroCommon::PicCacheDir), so every desk sees the
// same pictures.
//
//   <picture folder>/DEF001.jpg  default visitor picture (badges of visitors without one)
//   <picture folder>/DEF002.jpg  company picture (the logo on badges)
//   <picture folder>/DEF101.jpg, DEF102.jpg  stock copies a reset copies back
//   <picture folder>/0/0/4/2/004217.jpg (or .bmp)  the picture of visitor 4217
//
// A visitor picture is written as JPEG (quality 100) when a JPEG writer is
// there, else as a bitmap. Every write goes into a temporary file in the
// target's own folder that is renamed over the name only once complete; only
// then is the other form erased. So a failed save leaves the picture that was
// stored before, and a reader on another desk finds either the old or the new
// picture, never a part of one.
//
// Letter case: names are written as given here, but a picture folder, default
// picture or visitor picture whose exact name is missing is found under any
// case variant ("cache.pic", "DEF001.JPG", "004217.JPG" copied from another
// system); a save removes every case variant of both forms of its visitor.
//
// Folders and files made under the picture folder take the group-write bit of
// the folder they are made in, so another operator's desk may replace them.
//
// Symbolic links: any operator may write in the data folder and the shared
// picture folder, so a link planted there is never followed
// (os::NoFollowFolder). The data folder is taken as given (links in its own
// path are the keeper's); from there on every step is opened without
// following a link: the picture folder itself, each folder level below it,
// and each picture. A link at any of them refuses a write (a save, a default
// replaced or reset, the stock pictures of a new data folder) like a file
// that cannot be written: the operation answers False after its usual boxes,
// the old pictures stay, and nothing is written, made or changed in mode
// through the link. A delete removes a link of the ID's name itself, never
// what it points to, and refuses a linked picture folder or level. A read
// takes only plain files: a link, dangling or not, is no picture (a default
// picture's Get reports it with its once-a-run report, as for a file it
// cannot read; a visitor's picture is then the default one).
//
// Pictures travel through controls holding a "picture" property (a QImage,
// null for none): ui::PictureBox and any other control declaring it.

#include <QImage>
#include <QString>
#include <QStringList>

class QObject;

namespace mdlGTAppsPictureUtils {

// The folder of an ID: picture folder + the first four of the last six digits
// of Format(id, "000000"), each followed by "/"; "" when the ID is not > 0.
QString PicFolderFor(qint32 id);
// The file name without extension: the absolute ID formatted "000000".
QString PicFileBase(qint32 id);
// Folder + file name + extension (trimmed, given a leading "." when it has
// none). The name as written; see PicFileFind for the stored one.
QString PicFilePath(qint32 id, const QString& extension);
// The stored file of the ID in that form, found without regard to letter
// case when the exact name is missing; "" when there is none (a link is
// none).
QString PicFileFind(qint32 id, const QString& extension);
// 2 JPEG stored, 1 bitmap, 0 none, -1 the ID is not > 0 (or the check failed).
qint32 PicFormatGet(qint32 id);

// Shows the default (blank False) or an empty picture (blank True) in the
// target, then the ID's stored picture (the JPEG when both forms exist).
void GantliteVisitorPictureLoad(qint32 id, QObject* target, bool blank);
// Stores the source's picture for the ID: JPEG first, else bitmap; when both
// fail, "Failed to save the Picture!" and False. An ID not > 0 or a source
// without a picture gives False with no message.
bool GantliteVisitorPictureSave(qint32 id, const QObject* source);
bool GantliteVisitorPictureSaveAsJPG(qint32 id, const QObject* source);
bool GantliteVisitorPictureSaveAsBMP(qint32 id, const QObject* source);
// Erases every stored file of the ID (any extension); False when the ID is
// not > 0 or a file could not be erased.
bool GantliteVisitorPictureDelete(qint32 id);

// "DEF001.jpg" as a picture (blank False), else an empty picture.
QImage PicVisitorDefaultGet(bool blank);
// "DEF002.jpg" as a picture, or an empty picture.
QImage PicCompanyDefaultGet();
// Copies the file over "DEF001.jpg" / "DEF002.jpg"; False for an empty name,
// a missing file or a failed copy (no message: the caller words it).
bool PicVisitorDefaultSet(const QString& file);
bool PicCompanyDefaultSet(const QString& file);
// The same from the stock copies "DEF101.jpg" / "DEF102.jpg" of the picture
// folder; False when the stock copy is missing, is no plain file (a link is
// never followed) or could not be copied.
bool PicVisitorDefaultReset();
bool PicCompanyDefaultReset();

// Copies the source over the target: the copy is made beside the target and
// renamed over it once complete, so a failed copy leaves the target as it
// was. False when the source is missing or the copy failed; no message.
bool FileCopyReplace(const QString& source, const QString& target);

// ---- stock pictures ------------------------------------------------------------
// The pictures a new data folder starts with: a plain head and shoulders
// (160 x 120) and a plain logo (200 x 60).
QImage PicStockVisitorPicture();
QImage PicStockCompanyPicture();
// Makes "Cache.PIC" in the data folder (when no case variant is there) and
// writes the four "DEF" pictures as JPEG, never replacing one that exists
// under any case. The names of the files made go to *made. False with the
// reason in *error when a folder or picture could not be made, or the
// picture folder is a link (nothing is then written).
bool PicStockPicturesCreate(const QString& dataFolder, QStringList* made, QString* error);

// Whether PicStockPicturesCreate could make its pictures in the data folder,
// asked before anything is made: False, with the reason in *error, when the
// data folder is not there or what stands at "Cache.PIC" (in any letter
// case) is a link, dangling or not, or no folder.
bool PicStockPicturesPossible(const QString& dataFolder, QString* error);

// The picture folder of a data folder as the store finds it: "Cache.PIC" or
// a case variant of it ("cache.pic"), the exact name first; "" when none is
// a folder (a link to one is none).
QString PicCacheFolderFind(const QString& dataFolder);

// The picture in the plain file of that name (exactly) in the picture
// folder, such as the main window's side-bar logo, read without following a
// link. False when there is none: no such file, or a link (dangling or not),
// which is no picture; True with *picture null when the file holds no
// picture we can read.
bool PicCacheFileGet(const QString& name, QImage* picture);

// ---- tests -------------------------------------------------------------------
// The three once-a-run failure reports of the default Gets and the format
// check are shown again.
void PicReportFlagsResetForTesting();

} // namespace mdlGTAppsPictureUtils
