#include "DI/WYLUtils/mdlWylFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

using vb::Value;

namespace mdlWylFileUtils {

namespace {

MountPointSource& mountPointSource()
{
    static MountPointSource source;
    return source;
}

QStringList systemMountPoints()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    return roots;
}

// Linux has no 8.3 names: the long and the short form of an existing path are
// both its canonical form.
Value canonicalOrNull(const QString& path)
{
    if (path.isEmpty())
        return Value::null();
    const QFileInfo info(path);
    if (!info.exists())
        return Value::null();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? Value::null() : Value(canonical);
}

} // namespace

void setMountPointSource(MountPointSource source)
{
    mountPointSource() = std::move(source);
}

Value FileGetLongName(const QString& path)
{
    return canonicalOrNull(path);
}

Value FileGetShortName(const QString& path)
{
    return canonicalOrNull(path);
}

Value FileGetCurrentDir()
{
    const QString current = QDir::currentPath();
    return current.isEmpty() ? Value::null() : Value(current);
}

Value FileGetDrives()
{
    const MountPointSource& source = mountPointSource();
    const QStringList roots = source ? source() : systemMountPoints();
    // Built straight from the list: a splitter over joined names would cut or
    // unquote a mount point whose name holds a quote or leading blanks.
    std::vector<Value> items;
    for (const QString& root : roots)
        if (!root.isEmpty())
            items.emplace_back(root);
    if (items.empty())
        return Value::null();
    return Value::arrayOf(items, 1);
}

} // namespace mdlWylFileUtils
