// Rows of an ODBC data source: each field typed by the column type the
// driver reports (its SQL type), values taken as the driver hands them over.
// The recordset is read-only: an ODBC source is no table of ours.

#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ado {

namespace {

// ODBC's SQL type codes.
DataType typeFromOdbc(int sqlType)
{
    switch (sqlType) {
    case 1:   // SQL_CHAR
    case 12:  // SQL_VARCHAR
    case -8:  // SQL_WCHAR
    case -9:  // SQL_WVARCHAR
    case -11: // SQL_GUID
        return DataType::Text;
    case -1:  // SQL_LONGVARCHAR
    case -10: // SQL_WLONGVARCHAR
        return DataType::LongText;
    case 4:   // SQL_INTEGER
    case 5:   // SQL_SMALLINT
    case -6:  // SQL_TINYINT
    case -5:  // SQL_BIGINT
        return DataType::Long;
    case -7:  // SQL_BIT
        return DataType::Boolean;
    case 2:   // SQL_NUMERIC
    case 3:   // SQL_DECIMAL
    case 6:   // SQL_FLOAT
    case 7:   // SQL_REAL
    case 8:   // SQL_DOUBLE
        return DataType::Double;
    case 9:   // SQL_DATE
    case 10:  // SQL_TIME
    case 11:  // SQL_TIMESTAMP
    case 91:  // SQL_TYPE_DATE
    case 92:  // SQL_TYPE_TIME
    case 93:  // SQL_TYPE_TIMESTAMP
        return DataType::Date;
    default:
        return DataType::Empty; // binary and the rest: the value's own kind
    }
}

vb::Value driverValue(const QVariant& v, DataType type)
{
    if (!v.isValid() || v.isNull())
        return vb::Value::null();
    switch (type) {
    case DataType::Text:
    case DataType::LongText:
        return vb::Value(v.toString());
    case DataType::Long: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            return vb::Value::fromQVariant(v);
        return n >= INT32_MIN && n <= INT32_MAX ? vb::Value(int(n)) : vb::Value(double(n));
    }
    case DataType::Boolean:
        return vb::Value(v.toLongLong() != 0);
    case DataType::Double:
        return vb::Value(v.toDouble());
    case DataType::Currency:
        return vb::Value(vb::Currency::fromDouble(v.toDouble()));
    case DataType::Date:
        // The driver's wall-clock fields, as they are: no zone is applied.
        switch (v.typeId()) {
        case QMetaType::QDateTime:
            return vb::Value(vb::fromQDateTime(v.toDateTime()));
        case QMetaType::QDate:
            return vb::Value(vb::fromQDate(v.toDate()));
        case QMetaType::QTime:
            return vb::Value(vb::fromQTime(v.toTime()));
        default: {
            vb::Date d;
            if (parseStoredDate(v.toString(), d))
                return vb::Value(d);
            return vb::Value(v.toString());
        }
        }
    case DataType::Empty:
        break;
    }
    return vb::Value::fromQVariant(v);
}

} // namespace

void Recordset::describeDriverColumns(QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    store_->fields.clear();
    store_->fieldIndex.clear();
    store_->table.clear(); // read-only
    for (int i = 0; i < rec.count(); ++i) {
        FieldInfo f;
        f.name = rec.fieldName(i);
        f.type = typeFromOdbc(rec.field(i).typeID());
        store_->fieldIndex.insert(f.name, int(store_->fields.size()));
        store_->fields.push_back(f);
    }
}

void Recordset::fetchDriverRows(QSqlQuery& query)
{
    const auto& fields = store_->fields;
    while (query.next()) {
        std::vector<vb::Value> values;
        values.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            values.push_back(driverValue(query.value(int(i)), fields[i].type));
        store_->append(std::move(values));
    }
}

} // namespace ado
