/*
 * Stores named values in the order they were added, finds them without regard to case, and turns
 * the whole set into bytes and back. WriteProperty keeps out values equal to their default, so a
 * reader has to supply the same default to ReadProperty. Equality, both with a default and between
 * bags, goes through propertyEqualsDefault, which compares pictures by their content.
 */
#include "BaseUI/WySolvaneUIGizmos/PropertyBag.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPixmap>

namespace WySolvaneUIGizmos10 {

namespace {
// Marks the byte form so that a stored form from elsewhere is not misread.
constexpr quint32 kBagMagic = 0x57594742; // "WYGB"
// fromBytes accepts this number alone, so raising it makes bytes written earlier unreadable unless
// the check there is widened.
constexpr quint16 kBagFormat = 1;

bool isPicture(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QPixmap>() || v.metaType() == QMetaType::fromType<QImage>();
}

// Anything that is not a picture gives a null image, so an absent default equals an empty pixmap.
QImage pictureOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<QPixmap>())
        return v.value<QPixmap>().toImage();
    if (v.metaType() == QMetaType::fromType<QImage>())
        return v.value<QImage>();
    return QImage();
}
} // namespace

// Pictures are compared as images because QPixmap has no equality operator. Two null pictures are
// equal, and a null one differs from any other.
bool propertyEqualsDefault(const QVariant& value, const QVariant& defaultValue)
{
    if (isPicture(value) || isPicture(defaultValue)) {
        const QImage a = pictureOf(value);
        const QImage b = pictureOf(defaultValue);
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull();
        return a == b;
    }
    // An invalid value equals only another invalid one, never a valid zero or empty string.
    if (!value.isValid() || !defaultValue.isValid())
        return value.isValid() == defaultValue.isValid();
    return value == defaultValue;
}

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    for (const auto& [name, value] : entries) {
        auto it = find(name);
        // A repeated name, whatever its case, keeps its first position and spelling but takes the
        // later value.
        if (it != entries_.cend())
            entries_[size_t(it - entries_.cbegin())].second = value;
        else
            entries_.emplace_back(name, value);
    }
}

std::vector<std::pair<QString, QVariant>>::const_iterator PropertyBag::find(const QString& name) const
{
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it;
    return entries_.cend();
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    auto it = find(name);
    return it == entries_.cend() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    auto it = find(name);
    const bool isDefault = propertyEqualsDefault(value, defaultValue);
    if (it != entries_.cend()) {
        // Going back to the default removes the entry, so an old value cannot return on the next
        // read.
        if (isDefault)
            entries_.erase(it);
        else
            entries_[size_t(it - entries_.cbegin())].second = value;
    } else if (!isDefault) {
        entries_.emplace_back(name, value);
    }
}

bool PropertyBag::contains(const QString& name) const
{
    return find(name) != entries_.cend();
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto& e : entries_)
        out << e.first;
    return out;
}

QByteArray PropertyBag::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned, and the same in fromBytes, so that the encoding does not follow the Qt version in
    // use.
    out.setVersion(QDataStream::Qt_6_4);
    out << kBagMagic << kBagFormat << quint32(entries_.size());
    for (const auto& [name, value] : entries_) {
        // Pictures travel as images: a QPixmap needs a GUI to be streamed.
        if (value.metaType() == QMetaType::fromType<QPixmap>())
            out << name << QVariant(value.value<QPixmap>().toImage());
        else
            out << name << value;
    }
    return bytes;
}

// All or nothing: bad bytes give an empty bag and set ok to false. ok may be null, but then
// failure looks the same as an empty bag.
PropertyBag PropertyBag::fromBytes(const QByteArray& bytes, bool* ok)
{
    PropertyBag bag;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, count = 0;
    quint16 format = 0;
    in >> magic >> format >> count;
    bool good = in.status() == QDataStream::Ok && magic == kBagMagic && format == kBagFormat;
    // Reading past the end changes the stream status, so a count larger than the data stops at the
    // first missing entry.
    for (quint32 i = 0; good && i < count; ++i) {
        QString name;
        QVariant value;
        in >> name >> value;
        good = in.status() == QDataStream::Ok && !name.isEmpty();
        // Undoes the conversion in toBytes; a value stored as a QImage therefore comes back as a
        // QPixmap as well.
        if (good && value.metaType() == QMetaType::fromType<QImage>())
            value = QVariant(QPixmap::fromImage(value.value<QImage>()));
        if (good)
            bag.entries_.emplace_back(name, value);
    }
    if (!good)
        bag = PropertyBag();
    if (ok)
        *ok = good;
    return bag;
}

// Order and letter case of names do not matter. With equal sizes, finding each entry of a in b is
// enough as long as names are unique within a bag.
bool operator==(const PropertyBag& a, const PropertyBag& b)
{
    if (a.entries_.size() != b.entries_.size())
        return false;
    for (const auto& [name, value] : a.entries_) {
        auto it = b.find(name);
        if (it == b.entries_.cend() || !(propertyEqualsDefault(value, it->second)))
            return false;
    }
    return true;
}

} // namespace WySolvaneUIGizmos10
