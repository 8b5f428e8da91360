#pragma once
// Value: our stand-in for the VB Variant. A QVariant cannot tell Empty (never
// assigned), Null (the database Null) and missing (an optional argument left
// out) apart, and the system's rules depend on that difference, so the value
// layer keeps its own kinds and bridges to QVariant at the database and the
// widgets.
//
// Kinds and their VB counterparts: Empty, Null, Missing (vbError with "param
// not found"), Boolean (16-bit, True = -1), Integer (16-bit), Long (32-bit),
// Double, Currency (fixed point, four decimals), Date (days since 1899-12-30,
// the time as the fraction), String, Object (a QObject or Nothing) and Array
// (one or two dimensions, any lower bounds, elements that are Values, so
// arrays nest).

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class QObject;

namespace vb {

// VarType numbers as the platform reports them.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10, // only ever "missing" here
    Boolean = 11,
    Array = 0x2000,
};

// Fixed point with four decimals, held as the value × 10,000.
struct Currency {
    qint64 scaled = 0;

    static constexpr qint64 Scale = 10000;
    // Rounds to four decimals, halves to even; throws Overflow out of range.
    static Currency fromDouble(double v);
    static constexpr Currency fromScaled(qint64 s) { return Currency{s}; }
    double toDouble() const { return double(scaled) / double(Scale); }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
    friend auto operator<=>(Currency a, Currency b) { return a.scaled <=> b.scaled; }
};

// Days since 1899-12-30 with the time of day as the fraction. Negative
// serials (before 1899-12-30) keep the time as a positive fraction away from
// the day, as the platform does: -1.25 is 1899-12-29 06:00.
struct Date {
    double serial = 0.0;

    friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
};

class Value;

// Array storage: dims are (lower bound, element count) pairs, one or two of
// them; elements are stored with the first index varying fastest.
struct ArrayData {
    struct Dim {
        qint32 lower = 0;
        qint32 count = 0;
    };
    std::vector<Dim> dims;
    std::vector<Value> items;
};

class Value {
public:
    Value() : i_(0) {} // Empty
    Value(bool b);
    Value(int l);            // Long
    Value(qint16 i);         // Integer
    Value(double d);
    Value(Currency c);
    Value(Date d);
    Value(const QString& s);
    Value(QString&& s);
    Value(const char* s);
    Value(QObject* object);  // Object (nullptr is Nothing)

    // Values not expressible by a constructor alone.
    static Value empty() { return Value(); }
    static Value null();
    static Value missing();
    static Value nothing() { return Value(static_cast<QObject*>(nullptr)); }

    // A one-dimensional array (lower To lower + count - 1), elements Empty.
    static Value array(qint32 lower, qint32 count);
    // A two-dimensional array (lower1 To ..., lower2 To ...), elements Empty.
    static Value array2(qint32 lower1, qint32 count1, qint32 lower2, qint32 count2);
    // A one-dimensional array holding items, starting at lower.
    static Value arrayOf(const std::vector<Value>& items, qint32 lower = 0);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isMissing() const { return type_ == VarType::Error; }
    bool isObject() const { return type_ == VarType::Object; }
    bool isArray() const { return type_ == VarType::Array; }
    bool isString() const { return type_ == VarType::String; }
    bool isDate() const { return type_ == VarType::Date; }
    bool isBoolean() const { return type_ == VarType::Boolean; }
    // A number kind: Integer, Long, Double, Currency or Boolean.
    bool isNumberKind() const;
    // Empty, Null or missing.
    bool isAbsent() const { return isEmpty() || isNull() || isMissing(); }

    // Raw access to the stored payload; the caller checks the kind first.
    // Use the conversions (CLng, CStr, ...) for VB's coercion rules.
    bool boolValue() const { return holdsInteger() && i_ != 0; }
    qint32 longValue() const { return holdsInteger() ? qint32(i_) : 0; }
    double doubleValue() const { return holdsDouble() ? d_ : 0.0; }
    Currency currencyValue() const { return Currency{holdsInteger() ? i_ : 0}; }
    Date dateValue() const { return Date{holdsDouble() ? d_ : 0.0}; }
    const QString& stringValue() const { return type_ == VarType::String ? s_ : emptyText(); }
    QObject* objectValue() const { return type_ == VarType::Object ? obj_.data() : nullptr; }

    // Numbers, dates and the empty kinds copy as plain bits; only texts,
    // objects and arrays own anything.
    ~Value()
    {
        if (ownsPayload())
            release();
    }
    Value(const Value& other)
    {
        if (other.ownsPayload())
            copyPayload(other);
        else
            copyBits(other);
    }
    Value(Value&& other) noexcept
    {
        if (other.ownsPayload()) {
            movePayload(other);
        } else {
            copyBits(other);
            other.type_ = VarType::Empty;
        }
    }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    // Arrays. Bounds and element access throw RuntimeError 9 (Subscript out
    // of range) for a bad index or dimension and 13 (Type mismatch) when the
    // value is no array.
    int dimensions() const;
    qint32 lbound(int dimension = 1) const;
    qint32 ubound(int dimension = 1) const;
    const Value& at(qint32 i) const;
    Value& at(qint32 i);
    const Value& at(qint32 i, qint32 j) const;
    Value& at(qint32 i, qint32 j);
    // ReDim Preserve of a one-dimensional array (or the last dimension).
    void redimPreserve(qint32 newUpper);
    // All elements in storage order (first index fastest).
    const std::vector<Value>& items() const;

    // Strict identity: same kind and same payload (arrays element by element).
    // Not VB's "=": use vb::compare for that.
    bool identical(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b) { return a.identical(b); }

    // The database and widget bridge. Empty and missing become an invalid
    // QVariant, Null a null QVariant of the field's type where known (here a
    // null QString-typed variant); dates become a QDateTime holding the
    // wall-clock fields in UTC, so that no zone rule shifts them; Currency a double.
    QVariant toQVariant() const;
    // From a QVariant: invalid → Empty; isNull() → Null; bool → Boolean;
    // integers that fit 32 bits → Long, wider → Double; QDate/QTime/QDateTime
    // → Date; QString/QByteArray → String; QObject* → Object; a Value stored
    // in a QVariant comes back as itself.
    static Value fromQVariant(const QVariant& v);

    // For test output and debugging: kind and payload.
    QString debugText() const;

private:
    ArrayData& detach();
    const ArrayData& arrayData() const;
    qint64 flatIndex(qint32 i) const;
    qint64 flatIndex(qint32 i, qint32 j) const;

    bool holdsInteger() const
    {
        return type_ == VarType::Boolean || type_ == VarType::Integer || type_ == VarType::Long
            || type_ == VarType::Currency;
    }
    bool holdsDouble() const { return type_ == VarType::Double || type_ == VarType::Date; }
    bool ownsPayload() const
    {
        return type_ == VarType::String || type_ == VarType::Object || type_ == VarType::Array;
    }
    void copyBits(const Value& other) noexcept
    {
        std::memcpy(static_cast<void*>(&i_), static_cast<const void*>(&other.i_), sizeof(qint64));
        type_ = other.type_;
    }
    static const QString& emptyText();
    void release() noexcept;                  // ends the payload of the kind held
    void copyPayload(const Value& other);     // type_ already set, no payload held
    void movePayload(Value& other) noexcept;  // likewise; other is left Empty
    void holdArray(std::shared_ptr<ArrayData> data);

    // A list holds millions of values: one payload at a time keeps a value
    // at 32 bytes, no larger than a QVariant.
    VarType type_ = VarType::Empty;
    union {
        qint64 i_;      // Boolean, Integer, Long, Currency
        double d_;      // Double, Date
        QString s_;     // String
        QPointer<QObject> obj_;          // Object
        std::shared_ptr<ArrayData> arr_; // Array
    };
};

} // namespace vb

Q_DECLARE_METATYPE(vb::Value)
