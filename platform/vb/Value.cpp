/*
 * Implements the variant value: a kind tag beside a union, where the tag alone decides which
 * payload is alive. Copy, move and assignment go through the payload helpers, which keep tag and
 * payload in step. Arrays sit behind a shared pointer, so copying a value shares the storage, and
 * a write goes through a step that first makes a private copy if anyone else holds it. Index
 * checks turn VB-style bounds into a position in one flat vector. The QVariant conversions and the
 * debug text read the payload by kind.
 */
#include "platform/vb/Value.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>

#include <cmath>
#include <limits>

namespace vb {

// Scales first, then checks, then rounds. 0.03125 scales to 312.5 and is kept as 312, while
// 0.09375 scales to 937.5 and is kept as 938.
Currency Currency::fromDouble(double v)
{
    const double scaled = v * double(Scale);
    // The limit is 2^63, one more than a qint64 can hold, so the test must be >= and must come
    // before the cast, which is undefined out of range. NaN would pass a plain comparison, hence
    // isfinite.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
        throw RuntimeError(errOverflow);
    return Currency{qint64(std::nearbyint(scaled))}; // default rounding mode: halves to even
}

// stringValue() returns a reference, so for other kinds it needs a string that outlives the call.
const QString& Value::emptyText()
{
    static const QString none;
    return none;
}

// The union runs no destructor by itself, so the one matching the tag is called here. Afterwards
// the value is Empty, and a second call has nothing left to destroy.
void Value::release() noexcept
{
    switch (type_) {
    case VarType::String: s_.~QString(); break;
    case VarType::Object: obj_.~QPointer<QObject>(); break;
    case VarType::Array: arr_.~shared_ptr<ArrayData>(); break;
    default: break;
    }
    type_ = VarType::Empty;
    i_ = 0;
}

// Placement new is needed because no string, pointer or array is alive in the union yet; assigning
// to one would work on raw bytes. The caller must hold no payload, or it would leak. For an array
// only the pointer is copied, and both values then share the elements.
void Value::copyPayload(const Value& o)
{
    switch (o.type_) {
    case VarType::String: new (&s_) QString(o.s_); break;
    case VarType::Object: new (&obj_) QPointer<QObject>(o.obj_); break;
    case VarType::Array: new (&arr_) std::shared_ptr<ArrayData>(o.arr_); break;
    case VarType::Double:
    case VarType::Date: d_ = o.d_; break;
    default: i_ = o.i_; break;
    }
    type_ = o.type_;
}

void Value::movePayload(Value& o) noexcept
{
    switch (o.type_) {
    case VarType::String: new (&s_) QString(std::move(o.s_)); break;
    case VarType::Object: new (&obj_) QPointer<QObject>(std::move(o.obj_)); break;
    case VarType::Array: new (&arr_) std::shared_ptr<ArrayData>(std::move(o.arr_)); break;
    case VarType::Double:
    case VarType::Date: d_ = o.d_; break;
    default: i_ = o.i_; break;
    }
    type_ = o.type_;
    // A moved-from QString or pointer is still a live object, so it has to be destroyed; this also
    // leaves o Empty.
    o.release();
}

// Taking the pointer by value keeps the storage alive even if release() drops this value's own
// hold on it.
void Value::holdArray(std::shared_ptr<ArrayData> data)
{
    release();
    new (&arr_) std::shared_ptr<ArrayData>(std::move(data));
    type_ = VarType::Array;
}

Value& Value::operator=(const Value& o)
{
    if (this != &o) {
        // o may live inside this value (an element of its array): copy first.
        Value copy(o);
        release();
        movePayload(copy);
    }
    return *this;
}

// As with copying, the source may be an element of this value's own array, as in v =
// std::move(v.at(0)). Its payload is taken out before release() can destroy the array around it.
Value& Value::operator=(Value&& o) noexcept
{
    if (this != &o) {
        Value taken(std::move(o));
        release();
        movePayload(taken);
    }
    return *this;
}

// True is stored as -1, so longValue() of a Boolean True gives -1, as in VB.
Value::Value(bool b) : type_(VarType::Boolean), i_(b ? -1 : 0) {}
Value::Value(int l) : type_(VarType::Long), i_(l) {}
Value::Value(qint16 i) : type_(VarType::Integer), i_(i) {}
Value::Value(double d) : type_(VarType::Double), d_(d) {}
Value::Value(Currency c) : type_(VarType::Currency), i_(c.scaled) {}
Value::Value(Date d) : type_(VarType::Date), d_(d.serial) {}
Value::Value(const QString& s) : type_(VarType::String), s_(s) {}
Value::Value(QString&& s) : type_(VarType::String), s_(std::move(s)) {}
// Without this overload a string literal would become a Boolean, because pointer to bool is a
// standard conversion and wins over the one through QString.
Value::Value(const char* s) : type_(VarType::String), s_(QString::fromUtf8(s)) {}
// A QPointer does not own the object and turns null when the object is deleted, so such a value
// then reads as Nothing.
Value::Value(QObject* object) : type_(VarType::Object), obj_(object) {}

Value Value::null()
{
    Value v;
    v.type_ = VarType::Null;
    return v;
}

Value Value::missing()
{
    Value v;
    v.type_ = VarType::Error;
    return v;
}

Value Value::array(qint32 lower, qint32 count)
{
    Value v;
    v.holdArray(std::make_shared<ArrayData>());
    // A negative count is treated as 0. An array with lower 1 and count 0 reports an upper bound
    // of 0, and no index into it is valid.
    v.arr_->dims.push_back({lower, std::max(count, 0)});
    v.arr_->items.resize(size_t(std::max(count, 0)));
    return v;
}

Value Value::array2(qint32 lower1, qint32 count1, qint32 lower2, qint32 count2)
{
    Value v;
    v.holdArray(std::make_shared<ArrayData>());
    v.arr_->dims.push_back({lower1, std::max(count1, 0)});
    v.arr_->dims.push_back({lower2, std::max(count2, 0)});
    v.arr_->items.resize(size_t(std::max(count1, 0)) * size_t(std::max(count2, 0)));
    return v;
}

Value Value::arrayOf(const std::vector<Value>& items, qint32 lower)
{
    Value v = array(lower, qint32(items.size()));
    // array() has set the bounds from the same size, so replacing the elements keeps the count and
    // the vector's length equal.
    v.arr_->items = items;
    return v;
}

bool Value::isNumberKind() const
{
    switch (type_) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

const ArrayData& Value::arrayData() const
{
    if (type_ != VarType::Array || !arr_)
        throw RuntimeError(errTypeMismatch);
    return *arr_;
}

// Every write to an array must pass through here. If another value shares the storage, this one
// gets its own copy first, so the other does not see the change. The copy goes one level deep:
// nested arrays stay shared until they are written themselves.
ArrayData& Value::detach()
{
    if (type_ != VarType::Array || !arr_)
        throw RuntimeError(errTypeMismatch);
    if (arr_.use_count() > 1)
        arr_ = std::make_shared<ArrayData>(*arr_);
    return *arr_;
}

int Value::dimensions() const
{
    return int(arrayData().dims.size());
}

// Dimensions count from 1, as in VB's LBound and UBound.
qint32 Value::lbound(int dimension) const
{
    const auto& a = arrayData();
    if (dimension < 1 || dimension > int(a.dims.size()))
        throw RuntimeError(errSubscriptOutOfRange);
    return a.dims[size_t(dimension - 1)].lower;
}

qint32 Value::ubound(int dimension) const
{
    const auto& a = arrayData();
    if (dimension < 1 || dimension > int(a.dims.size()))
        throw RuntimeError(errSubscriptOutOfRange);
    const auto& d = a.dims[size_t(dimension - 1)];
    return d.lower + d.count - 1;
}

qint64 Value::flatIndex(qint32 i) const
{
    const auto& a = arrayData();
    if (a.dims.size() != 1)
        throw RuntimeError(errSubscriptOutOfRange);
    // Subtracting in 64 bits keeps extreme bounds from overflowing: index 2147483647 with lower
    // bound -1 gives 2147483648, which is then rejected.
    const qint64 k = qint64(i) - a.dims[0].lower;
    if (k < 0 || k >= a.dims[0].count)
        throw RuntimeError(errSubscriptOutOfRange);
    return k;
}

qint64 Value::flatIndex(qint32 i, qint32 j) const
{
    const auto& a = arrayData();
    if (a.dims.size() != 2)
        throw RuntimeError(errSubscriptOutOfRange);
    const qint64 k1 = qint64(i) - a.dims[0].lower;
    const qint64 k2 = qint64(j) - a.dims[1].lower;
    if (k1 < 0 || k1 >= a.dims[0].count || k2 < 0 || k2 >= a.dims[1].count)
        throw RuntimeError(errSubscriptOutOfRange);
    // For bounds (1 To 3, 0 To 1), element (2, 1) has k1 = 1 and k2 = 1, so it sits at 1 + 1 * 3 =
    // 4.
    return k1 + k2 * a.dims[0].count;
}

const Value& Value::at(qint32 i) const { return arrayData().items[size_t(flatIndex(i))]; }
Value& Value::at(qint32 i)
{
    // The index is checked before detach(), so a bad one throws without copying a shared array.
    // The position stays right afterwards because the copy has the same bounds.
    const qint64 k = flatIndex(i);
    return detach().items[size_t(k)];
}
const Value& Value::at(qint32 i, qint32 j) const { return arrayData().items[size_t(flatIndex(i, j))]; }
Value& Value::at(qint32 i, qint32 j)
{
    const qint64 k = flatIndex(i, j);
    return detach().items[size_t(k)];
}

// Only the last dimension can change, because its index varies slowest and the kept elements then
// stay where they are. With (1 To 3, 0 To 1) and a new upper bound of 2, newCount is 3, other is
// 3, and the six elements grow to nine, the new ones Empty. An upper bound below the lower one
// drops all elements. References from at() may dangle after this.
void Value::redimPreserve(qint32 newUpper)
{
    auto& a = detach();
    auto& last = a.dims.back();
    const qint32 newCount = std::max(newUpper - last.lower + 1, 0);
    size_t other = 1;
    for (size_t k = 0; k + 1 < a.dims.size(); ++k)
        other *= size_t(a.dims[k].count);
    last.count = newCount;
    a.items.resize(other * size_t(newCount));
}

const std::vector<Value>& Value::items() const { return arrayData().items; }

bool Value::identical(const Value& o) const
{
    // Kinds are not converted, so Integer 1 and Long 1 differ.
    if (type_ != o.type_)
        return false;
    switch (type_) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Error:
        return true;
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Currency:
        return i_ == o.i_;
    case VarType::Double:
    case VarType::Date:
        return d_ == o.d_;
    case VarType::String:
        return s_ == o.s_;
    case VarType::Object:
        return obj_.data() == o.obj_.data();
    case VarType::Array: {
        // Shared storage is equal without a look at the elements, even if one is a NaN, which
        // would not equal itself.
        if (arr_ == o.arr_)
            return true;
        if (!arr_ || !o.arr_ || arr_->dims.size() != o.arr_->dims.size())
            return false;
        for (size_t k = 0; k < arr_->dims.size(); ++k)
            if (arr_->dims[k].lower != o.arr_->dims[k].lower || arr_->dims[k].count != o.arr_->dims[k].count)
                return false;
        return arr_->items == o.arr_->items;
    }
    }
    return false;
}

// Not every kind survives a round trip through fromQVariant(): missing comes back as Empty,
// Integer as Long and Currency as Double. An array travels as a whole Value inside the variant.
QVariant Value::toQVariant() const
{
    switch (type_) {
    case VarType::Empty:
    case VarType::Error:
        return QVariant();
    case VarType::Null:
        return QVariant(QMetaType::fromType<QString>());
    case VarType::Boolean:
        return QVariant(i_ != 0);
    case VarType::Integer:
    case VarType::Long:
        return QVariant(int(i_));
    case VarType::Double:
        return QVariant(d_);
    case VarType::Currency:
        return QVariant(Currency{i_}.toDouble());
    case VarType::Date:
        return QVariant(toQDateTime(Date{d_}));
    case VarType::String:
        return QVariant(s_);
    case VarType::Object:
        return QVariant::fromValue(obj_.data());
    case VarType::Array:
        return QVariant::fromValue(*this);
    }
    return QVariant();
}

Value Value::fromQVariant(const QVariant& v)
{
    if (!v.isValid())
        return Value();
    if (v.metaType() == QMetaType::fromType<Value>())
        return v.value<Value>();
    // This has to come before the switch: a null variant typed as QString would otherwise turn
    // into an empty String and lose its Null.
    if (v.isNull())
        return Value::null();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int:
        return Value(v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qint64 x = v.toLongLong();
        // 3000000000 does not fit a Long, so it becomes a Double.
        if (x >= std::numeric_limits<qint32>::min() && x <= std::numeric_limits<qint32>::max())
            return Value(int(x));
        return Value(double(x));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Value(v.toDouble());
    case QMetaType::QDate:
        return Value(fromQDate(v.toDate()));
    case QMetaType::QTime:
        return Value(fromQTime(v.toTime()));
    case QMetaType::QDateTime:
        return Value(fromQDateTime(v.toDateTime()));
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::QByteArray:
        return Value(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QObjectStar:
        return Value(v.value<QObject*>());
    default:
        // A pointer to a QObject subclass has its own metatype id and misses the QObjectStar case,
        // so the flag is used to recognise it.
        if (v.canConvert<QObject*>() && v.metaType().flags().testFlag(QMetaType::PointerToQObject))
            return Value(v.value<QObject*>());
        return Value(v.toString());
    }
}

QString Value::debugText() const
{
    switch (type_) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Error: return QStringLiteral("Missing");
    case VarType::Boolean: return i_ ? QStringLiteral("Boolean(True)") : QStringLiteral("Boolean(False)");
    case VarType::Integer: return QStringLiteral("Integer(%1)").arg(i_);
    case VarType::Long: return QStringLiteral("Long(%1)").arg(i_);
    // Seventeen significant digits tell any two different doubles apart.
    case VarType::Double: return QStringLiteral("Double(%1)").arg(d_, 0, 'g', 17);
    case VarType::Currency: return QStringLiteral("Currency(%1)").arg(Currency{i_}.toDouble(), 0, 'f', 4);
    case VarType::Date:
        return QStringLiteral("Date(%1)").arg(toQDateTime(Date{d_}).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case VarType::String: return QStringLiteral("String(\"%1\")").arg(s_);
    case VarType::Object: return obj_ ? QStringLiteral("Object") : QStringLiteral("Nothing");
    case VarType::Array: {
        QString t = QStringLiteral("Array(");
        const auto& a = *arr_;
        for (size_t k = 0; k < a.dims.size(); ++k)
            t += QStringLiteral("%1%2 To %3").arg(k ? QStringLiteral(", ") : QString()).arg(a.dims[k].lower).arg(a.dims[k].lower + a.dims[k].count - 1);
        return t + QLatin1Char(')');
    }
    }
    return QString();
}

} // namespace vb
// On a 64-bit build the largest union member takes 24 bytes and the padded tag 8. A larger payload
// kind stops the build here.
static_assert(sizeof(vb::Value) == 32, "a value is as small as a QVariant");
