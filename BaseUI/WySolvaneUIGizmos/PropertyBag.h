#pragma once
// PropertyBag: our stand-in for the host form's property bag, the settings a
// placed control keeps in its form. One entry per property, keyed by the
// property's name and matched without regard to case; a value equal to its
// default is never stored, and a missing entry reads as the default. A host
// form builds its designed settings with an initializer list and hands them to
// the control's ReadProperties; WriteProperties fills a bag that toBytes keeps.

#include "BaseUI/WySolvaneUIGizmos/WySolvaneUIGizmos10Export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace WySolvaneUIGizmos10 {

class WYSOLVANEUIGIZMOS10_EXPORT PropertyBag {
public:
    PropertyBag() = default;
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries);

    // The stored value, or defaultValue when the key is missing.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // Stores value under name, or removes the entry when value equals
    // defaultValue (the host's form then reads the default back).
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant());

    bool contains(const QString& name) const;
    // Keys in the order they were first written.
    QStringList keys() const;
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // The bag as bytes for a stored form, and back. A damaged or foreign
    // byte string reads as an empty bag and ok (when given) becomes false.
    QByteArray toBytes() const;
    static PropertyBag fromBytes(const QByteArray& bytes, bool* ok = nullptr);

    friend WYSOLVANEUIGIZMOS10_EXPORT bool operator==(const PropertyBag& a, const PropertyBag& b);

private:
    std::vector<std::pair<QString, QVariant>>::const_iterator find(const QString& name) const;

    std::vector<std::pair<QString, QVariant>> entries_;
};

// Whether a stored value equals its default. Pictures count as equal when
// both are empty or both hold the same image; everything else compares as
// QVariant does.
WYSOLVANEUIGIZMOS10_EXPORT bool propertyEqualsDefault(const QVariant& value, const QVariant& defaultValue);

} // namespace WySolvaneUIGizmos10
