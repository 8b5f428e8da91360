#pragma once
// The JPEG writer: Qt's "jpeg" image plugin stands in for the JPEG library.
// The plugin is optional at run time, as the library was: without it the
// version text is empty and pictures are kept as bitmaps instead.

#include <QString>

class cDIBSection;
namespace os {
class NoFollowFolder;
}

namespace mdlIJL {

// "[" + the Qt version + "]" when a JPEG writer is there, else "".
QString IJLLibVersionGet();

// Writes the section to the file as JPEG at the quality given (above 100 it
// becomes 75). The file is written beside its name and renamed over it only
// when complete, so a failed write leaves the old file as it was and no
// partial or temporary file. A symbolic link at the name is never written
// through: it is refused like a file that cannot be written
// (os::NoFollowFolder). Without a JPEG writer: the error box "Failed to
// initialise the IJL library"; a failed write: "Failed to save to JPG"; the
// code in both is the writer's error number (QImageWriter::ImageWriterError).
// A 32-bit section is written with its three colour channels.
bool IJLSaveDIBAsJPG(const cDIBSection& section, const QString& fileName, qint32 quality);
// The same into the file of that name in a folder opened without links.
bool IJLSaveDIBAsJPG(const cDIBSection& section, os::NoFollowFolder& folder, const QString& name, qint32 quality);

// The quality the writer uses for a requested one (above 100: 75).
qint32 IJLQualityFor(qint32 requested);

} // namespace mdlIJL
