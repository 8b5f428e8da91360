/*
 * Passes file-name and folder requests to the base and library file modules, turning arguments and
 * results into the forms each side expects. The path conversions go through CStr first, so its
 * errors reach the caller.
 */
#include "DI/WYLUtils/FileUtils.h"

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/mdlWylFileUtils.h"
#include "base/mdlWyBaseFileUtils.h"
#include "platform/vb/Conversions.h"

using vb::Value;

WYL_REGISTER_CLASS(FileUtils, WYLUtilities::CLSID_FileUtils, WYLUtilities::IID__FileUtils, "")

FileUtils::FileUtils(QObject* parent) : QObject(parent) {}

Value FileUtils::Version(bool inDigitsOnly) const
{
    return Value(WYLUtilities::versionText(QStringLiteral("FileUtils"), inDigitsOnly));
}

bool FileUtils::SplitFileName(const Value& inFile, Value& outDrv, Value& outPath, Value& outName,
                              Value& outExt) const
{
    QString drive, folder, name, ext;
    // The parts go into locals first, so inFile may be the same variable as one of the outputs.
    // All four outputs are overwritten even when the result is false.
    const bool any = mdlWyBaseFileUtils::SplitFileName(inFile, &drive, &folder, &name, &ext);
    outDrv = Value(drive);
    outPath = Value(folder);
    outName = Value(name);
    outExt = Value(ext);
    return any;
}

Value FileUtils::GetLongPathName(const Value& inSFN) const
{
    return mdlWylFileUtils::FileGetLongName(vb::CStr(inSFN));
}

Value FileUtils::GetShortPathName(const Value& inLFN) const
{
    return mdlWylFileUtils::FileGetShortName(vb::CStr(inLFN));
}

Value FileUtils::GetTempFileName(const Value& inPrefix, bool inUseTmpDir) const
{
    // Only an omitted prefix is replaced; a Null or empty one goes on unchanged.
    const Value prefix = inPrefix.isMissing() ? Value(QStringLiteral("WYL")) : inPrefix;
    return mdlWyBaseFileUtils::FileGetTempFileName(prefix, inUseTmpDir);
}

Value FileUtils::GetCurrentPath() const
{
    return mdlWylFileUtils::FileGetCurrentDir();
}

Value FileUtils::GetAvailableDrives() const
{
    return mdlWylFileUtils::FileGetDrives();
}
