// Persisted rows: ADO's XML persistence format, read into a read-only
// recordset (a statement on a "MSPersist" connection is the file's path) and
// written by Recordset::save.
//
// The format: a root element holding the rowset schema (s:Schema with one
// s:ElementType "row", an s:AttributeType per field: its XML name, rs:name
// when the field's own name is no XML name, and an s:datatype with dt:type,
// rs:long for a long text, rs:dbtype "currency" for money), then rs:data with
// one z:row per row whose attributes are the fields' values; a Null is an
// absent attribute. Dates are "yyyy-mm-ddThh:mm:ss".
//
// The reader takes no DTD and resolves no entity beyond XML's five: a file
// declaring either is refused, so a file can never make it read another.

#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ado {

namespace {

// Turns a saved rowset file into rows in memory and writes a recordset's view back out in the same
// format. Reading is one forward pass: the schema elements build a list of columns, the start of
// the data fixes each column's type, and each row is parsed against that list. All of it gathers
// in local variables, so the recordset's members change only once the whole file has been
// accepted. Writing first copies the view's values, then settles a name and a type per field, and
// only then opens the file. The text helpers for the two directions must agree, since what
// valueText writes parseValue has to read.
const QString kNsSchema = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kNsDataType = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kNsRowset = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kNsRow = QStringLiteral("#RowsetSchema");
const QString kSource = QStringLiteral("ADODB.Recordset");

// One field as the schema describes it, filled in steps: the AttributeType element gives the
// names, its datatype child the type text and the two flags. The type stays Empty until the data
// element starts and typeFromXml works it out.
struct PersistColumn {
    QString xmlName;
    QString name;
    QString dtType;
    bool isLong = false;
    bool currency = false;
    DataType type = DataType::Empty;
};

// Maps the schema's type text to a field type. It needs the flags of the datatype element too, so
// it may run only after that element has been read.
DataType typeFromXml(const PersistColumn& c)
{
    const QString t = c.dtType.toLower();
    // Money has to be tested first: save writes it as "i8" with dbtype "currency", and the integer
    // test below would otherwise make it a Long.
    if (c.currency || t == QLatin1String("fixed.14.4"))
        return DataType::Currency;
    if (t == QLatin1String("int") || t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4")
        || t == QLatin1String("ui1") || t == QLatin1String("ui2") || t == QLatin1String("ui4")
        || t == QLatin1String("i8") || t == QLatin1String("ui8"))
        return DataType::Long;
    if (t == QLatin1String("r4") || t == QLatin1String("r8") || t == QLatin1String("float")
        || t == QLatin1String("number"))
        return DataType::Double;
    if (t == QLatin1String("boolean"))
        return DataType::Boolean;
    if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("date"))
        || t.startsWith(QLatin1String("time")))
        return DataType::Date;
    // A field with no type text at all is read as text; rs:long only matters here, to tell long
    // text from plain.
    if (t == QLatin1String("string") || t == QLatin1String("char") || t == QLatin1String("uuid") || t.isEmpty())
        return c.isLong ? DataType::LongText : DataType::Text;
    return DataType::Empty; // binary: kept as its text
}

// Accepts "True" in whatever case, as save writes it, and -1, which is Visual Basic's True. A
// missing attribute arrives as an empty text and so counts as false.
bool xmlTrue(QStringView v)
{
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
        || v == QLatin1String("-1");
}

// A value as the file writes it; false when the text does not fit the type.
bool parseValue(const QString& text, DataType type, vb::Value& out)
{
    bool ok = true;
    switch (type) {
    case DataType::Long: {
        const qlonglong n = text.trimmed().toLongLong(&ok);
        // Whole numbers outside 32 bits are kept as doubles: 2147483647 stays an int, 3000000000
        // becomes a double. On a failed conversion the output is left untouched.
        if (ok)
            out = n >= INT32_MIN && n <= INT32_MAX ? vb::Value(int(n)) : vb::Value(double(n));
        return ok;
    }
    case DataType::Double: {
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            out = vb::Value(d);
        return ok;
    }
    case DataType::Currency: {
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        // A number can parse well and still be refused by the conversion to currency. Catching the
        // error here makes it an ordinary "does not fit", which openPersisted reports with the
        // field and the line.
        try {
            out = vb::Value(vb::Currency::fromDouble(d));
        } catch (const vb::RuntimeError&) {
            return false;
        }
        return true;
    }
    // Only the listed spellings pass; a text such as "yes" or an empty one is refused rather than
    // taken as false.
    case DataType::Boolean: {
        const QString t = text.trimmed();
        if (xmlTrue(t))
            out = vb::Value(true);
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            out = vb::Value(false);
        else
            return false;
        return true;
    }
    case DataType::Date: {
        vb::Date d;
        if (!parseStoredDate(text.trimmed(), d))
            return false;
        out = vb::Value(d);
        return true;
    }
    case DataType::Text:
    case DataType::LongText:
    case DataType::Empty:
        // Text is taken untrimmed, unlike the other types, because blanks at its ends belong to
        // the value.
        out = vb::Value(text);
        return true;
    }
    return false;
}

// Writes the amount from its scaled integer, so no digit passes through a double. With a scale of
// 10000, 1234500 gives 123 and a remainder of 4500, hence "123.45"; -500 gives "-0.05".
QString currencyText(vb::Currency c)
{
    const qint64 s = c.scaled;
    // The sign is removed in unsigned arithmetic, because the lowest 64-bit value has no positive
    // counterpart in the signed type.
    const quint64 a = s < 0 ? quint64(0) - quint64(s) : quint64(s);
    QString text = QString::number(a / quint64(vb::Currency::Scale));
    const quint64 frac = a % quint64(vb::Currency::Scale);
    if (frac) {
        // The padding to four digits keeps the leading zeros of the fraction: 500 becomes "0500"
        // and then "05". Without it the amount would read as .5.
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return s < 0 ? QLatin1Char('-') + text : text;
}

// The kind a field is written as: its own, or that of its first value.
DataType savedType(DataType type, const std::vector<vb::Value>& column)
{
    if (type != DataType::Empty)
        return type;
    // Only a field without a type of its own gets here. Null and Empty values say nothing about
    // the kind and are passed over; a column holding nothing else is written as text.
    for (const vb::Value& v : column) {
        switch (v.type()) {
        case vb::VarType::Integer:
        case vb::VarType::Long: return DataType::Long;
        case vb::VarType::Double: return DataType::Double;
        case vb::VarType::Currency: return DataType::Currency;
        case vb::VarType::Boolean: return DataType::Boolean;
        case vb::VarType::Date: return DataType::Date;
        case vb::VarType::Null:
        case vb::VarType::Empty: continue;
        default: return DataType::Text;
        }
    }
    return DataType::Text;
}

// Gives the attribute text for one value in the form parseValue accepts for the same type. Callers
// leave out absent values beforehand.
QString valueText(const vb::Value& v, DataType type)
{
    switch (type) {
    case DataType::Long:
        // A Long field may hold a double when the number exceeds 32 bits; going through qlonglong
        // writes 3000000000 as plain digits, with no exponent, which toLongLong can read back.
        return v.isNumberKind() ? QString::number(qlonglong(vb::CDbl(v)), 10) : vb::CStr(v);
    case DataType::Double:
        // Seventeen significant digits are enough for a double to come back as exactly the same
        // number.
        return QString::number(vb::CDbl(v), 'g', 17);
    case DataType::Currency:
        return currencyText(vb::CCur(v));
    case DataType::Boolean:
        return vb::CBool(v) ? QStringLiteral("True") : QStringLiteral("False");
    case DataType::Date: {
        QString t = storedDateText(vb::CDate(v));
        // Position 10 is the separator right after "yyyy-mm-dd", so this relies on storedDateText
        // giving a full date followed by a time.
        t[10] = QLatin1Char('T');
        return t;
    }
    default:
        return vb::CStr(v);
    }
}

} // namespace

// Reads the whole file before touching the recordset. The code relies on connection->fail not
// returning, and the connection is moved into the member only after the last place that could call
// it.
void Recordset::openPersisted(const QString& path, const std::vector<vb::Value>& params,
                              std::shared_ptr<Connection> connection)
{
    const QString file = path.trimmed();
    if (!params.empty())
        connection->fail(adErrInvalidArgument, QStringLiteral("Persisted rows take no values: '%1'.").arg(file));
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        connection->fail(adErrProviderFailed,
                         QStringLiteral("The persisted file '%1' cannot be opened: %2").arg(file, f.errorString()));

    QXmlStreamReader xml(&f);
    std::vector<PersistColumn> columns;
    QHash<QString, int> byXmlName;
    std::vector<std::vector<vb::Value>> rows;
    bool schemaSeen = false, inRowType = false, rootClosed = false;
    // depth counts the open elements, the root being 1. dataDepth is the depth just outside the
    // data element, or -1 while no such element is open.
    int depth = 0, dataDepth = -1;
    QString problem;
    // Keeps the first problem only, with the line the reader stands on; a non-empty problem also
    // ends the loop below.
    auto refuse = [&](const QString& what) {
        if (problem.isEmpty())
            problem = QStringLiteral("%1 (line %2)").arg(what).arg(xml.lineNumber());
    };

    while (problem.isEmpty() && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            refuse(QStringLiteral("a document type declaration is not accepted"));
            break;
        }
        if (token == QXmlStreamReader::EntityReference) {
            refuse(QStringLiteral("an entity reference is not accepted"));
            break;
        }
        // The reader reports an end for self-closing elements too, so each start is matched and
        // depth stays balanced.
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.namespaceUri() == kNsSchema && xml.name() == QLatin1String("ElementType"))
                inRowType = false;
            // With the data element at depth 2, dataDepth is 1. Closing a row brings depth down to
            // 2 and changes nothing; closing the data element brings it to 1 and ends the rows.
            if (depth == dataDepth)
                dataDepth = -1;
            if (depth == 0)
                rootClosed = true;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // The root's own name is not checked; what counts is found among the elements inside it.
        if (depth == 1) {
            if (rootClosed)
                refuse(QStringLiteral("a second root element"));
            continue;
        }
        const QStringView ns = xml.namespaceUri();
        const QStringView local = xml.name();
        const QXmlStreamAttributes attrs = xml.attributes();
        if (ns == kNsSchema && local == QLatin1String("Schema")) {
            schemaSeen = true;
        } else if (ns == kNsSchema && local == QLatin1String("ElementType")) {
            inRowType = attrs.value(QLatin1String("name")) == QLatin1String("row");
        } else if (inRowType && ns == kNsSchema && local == QLatin1String("AttributeType")) {
            PersistColumn c;
            c.xmlName = attrs.value(QLatin1String("name")).toString();
            c.name = attrs.hasAttribute(kNsRowset, QLatin1String("name"))
                ? attrs.value(kNsRowset, QLatin1String("name")).toString()
                : c.xmlName;
            // The type may stand on the AttributeType itself; a datatype child that carries one
            // replaces it below.
            c.dtType = attrs.value(kNsDataType, QLatin1String("type")).toString();
            // Row attributes are matched to columns by this name alone, so it must be present and
            // unique.
            if (c.xmlName.isEmpty() || byXmlName.contains(c.xmlName)) {
                refuse(QStringLiteral("a field without a name or named twice"));
                break;
            }
            byXmlName.insert(c.xmlName, int(columns.size()));
            columns.push_back(c);
        } else if (inRowType && ns == kNsSchema && local == QLatin1String("datatype") && !columns.empty()) {
            // datatype is a child of the AttributeType just read, so it describes the last column
            // added.
            PersistColumn& c = columns.back();
            if (attrs.hasAttribute(kNsDataType, QLatin1String("type")))
                c.dtType = attrs.value(kNsDataType, QLatin1String("type")).toString();
            c.isLong = xmlTrue(attrs.value(kNsRowset, QLatin1String("long")));
            c.currency = attrs.value(kNsRowset, QLatin1String("dbtype")).compare(QLatin1String("currency"),
                                                                                   Qt::CaseInsensitive) == 0;
        } else if (ns == kNsRowset && local == QLatin1String("data")) {
            if (!schemaSeen) {
                refuse(QStringLiteral("rows before the schema"));
                break;
            }
            // Types are settled here because the datatype elements have been read by now, and
            // parseValue needs the types for the first row.
            for (PersistColumn& c : columns)
                c.type = typeFromXml(c);
            dataDepth = depth - 1;
        } else if (dataDepth >= 0 && ns == kNsRow && local == QLatin1String("row")) {
            // Each row starts with Null in all columns, so a field whose attribute is missing
            // stays Null.
            std::vector<vb::Value> values(columns.size(), vb::Value::null());
            for (const QXmlStreamAttribute& a : attrs) {
                if (!a.namespaceUri().isEmpty())
                    continue;
                const int ci = byXmlName.value(a.name().toString(), -1);
                if (ci < 0) {
                    refuse(QStringLiteral("a value of no field: '%1'").arg(a.name()));
                    // This leaves only the attribute loop. The unfinished row is still added, but
                    // the recorded problem stops the reading and the rows are then dropped.
                    break;
                }
                if (!parseValue(a.value().toString(), columns[size_t(ci)].type, values[size_t(ci)])) {
                    refuse(QStringLiteral("'%1' is no value of the field '%2'").arg(a.value(), columns[size_t(ci)].name));
                    break;
                }
            }
            rows.push_back(std::move(values));
        }
    }
    if (problem.isEmpty() && xml.hasError())
        refuse(xml.errorString());
    // Catches well-formed XML that is something else, such as a lone root element without a
    // schema.
    if (problem.isEmpty() && (!schemaSeen || !rootClosed))
        refuse(QStringLiteral("the file holds no complete rowset"));
    if (!problem.isEmpty())
        connection->fail(adErrProviderFailed,
                         QStringLiteral("The persisted file '%1' cannot be read: %2").arg(file, problem));

    connection_ = std::move(connection);
    // A new store is made instead of clearing the old one, so whoever else shares the old one
    // keeps its rows.
    store_ = std::make_shared<RowStore>();
    store_->source = path;
    for (const PersistColumn& c : columns) {
        FieldInfo fi;
        fi.name = c.name;
        fi.type = c.type;
        store_->fieldIndex.insert(fi.name, int(store_->fields.size()));
        store_->fields.push_back(fi);
    }
    for (auto& r : rows)
        store_->append(std::move(r));
    initClientCursor();
    resetView();
    pos_ = 0;
}

// Saves the view, not the store: rows come in view order, and a row being edited gives its pending
// values, as viewValue does. The cursor is not moved.
void Recordset::save(const QString& path) const
{
    requireOpen();
    const int n = fieldCount();
    const long count = viewCount();
    // Values are gathered by column because savedType may have to look down a whole column before
    // the schema, which comes first in the file, can be written.
    std::vector<std::vector<vb::Value>> columns(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        columns[size_t(c)].reserve(size_t(count));
        for (long r = 0; r < count; ++r)
            columns[size_t(c)].push_back(viewValue(r, c));
    }

    static const QRegularExpression xmlName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    std::vector<QString> names(static_cast<size_t>(n));
    std::vector<DataType> types(static_cast<size_t>(n));
    QSet<QString> used;
    for (int c = 0; c < n; ++c) {
        const QString& name = field(c).name;
        QString x = name;
        // Names starting with "xml" are reserved by the XML standard. A replaced name uses the
        // field's position: "Order No" as the second field becomes "c1".
        if (!xmlName.match(x).hasMatch() || x.startsWith(QLatin1String("xml"), Qt::CaseInsensitive) || used.contains(x))
            x = QStringLiteral("c%1").arg(c);
        // The made-up name may itself be taken: if the first field is really called "c1", the
        // second becomes "c1_".
        while (used.contains(x))
            x += QLatin1Char('_');
        used.insert(x);
        names[size_t(c)] = x;
        types[size_t(c)] = savedType(field(c).type, columns[size_t(c)]);
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw vb::RuntimeError(adErrProviderFailed,
                               QStringLiteral("The file '%1' cannot be written: %2").arg(path, out.errorString()), kSource);
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Namespaces written before an element is open are declared on the next one, here the root, so
    // their prefixes hold for the whole document.
    w.writeNamespace(kNsSchema, QStringLiteral("s"));
    w.writeNamespace(kNsDataType, QStringLiteral("dt"));
    w.writeNamespace(kNsRowset, QStringLiteral("rs"));
    w.writeNamespace(kNsRow, QStringLiteral("z"));
    w.writeStartElement(QStringLiteral("xml"));
    w.writeStartElement(kNsSchema, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeStartElement(kNsSchema, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int c = 0; c < n; ++c) {
        w.writeStartElement(kNsSchema, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), names[size_t(c)]);
        if (names[size_t(c)] != field(c).name)
            w.writeAttribute(kNsRowset, QStringLiteral("name"), field(c).name);
        w.writeAttribute(kNsRowset, QStringLiteral("number"), QString::number(c + 1));
        w.writeAttribute(kNsRowset, QStringLiteral("nullable"), QStringLiteral("true"));
        // Attributes written after an empty element still belong to it until the next element
        // begins; the switch below depends on that.
        w.writeEmptyElement(kNsSchema, QStringLiteral("datatype"));
        switch (types[size_t(c)]) {
        case DataType::Long:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("int"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("4"));
            break;
        case DataType::Double:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("float"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("8"));
            break;
        case DataType::Currency:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("i8"));
            // This mark is what tells money from a whole number when the file is read, as the type
            // alone says "i8".
            w.writeAttribute(kNsRowset, QStringLiteral("dbtype"), QStringLiteral("currency"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("8"));
            break;
        case DataType::Boolean:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("boolean"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("2"));
            break;
        case DataType::Date:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("dateTime"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("16"));
            break;
        case DataType::LongText:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("string"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("1073741823"));
            w.writeAttribute(kNsRowset, QStringLiteral("long"), QStringLiteral("true"));
            break;
        default:
            w.writeAttribute(kNsDataType, QStringLiteral("type"), QStringLiteral("string"));
            w.writeAttribute(kNsDataType, QStringLiteral("maxLength"), QStringLiteral("255"));
            break;
        }
        w.writeEndElement(); // AttributeType
    }
    w.writeEmptyElement(kNsSchema, QStringLiteral("extends"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeEndElement(); // ElementType
    w.writeEndElement(); // Schema
    w.writeStartElement(kNsRowset, QStringLiteral("data"));
    for (long r = 0; r < count; ++r) {
        w.writeEmptyElement(kNsRow, QStringLiteral("row"));
        for (int c = 0; c < n; ++c) {
            const vb::Value& v = columns[size_t(c)][size_t(r)];
            // Writing no attribute is what makes the value come back as Null.
            if (v.isAbsent())
                continue;
            w.writeAttribute(names[size_t(c)], valueText(v, types[size_t(c)]));
        }
    }
    w.writeEndElement(); // data
    w.writeEndElement(); // xml
    w.writeEndDocument();
    // After a write error commit is not reached, so the target is not replaced.
    if (w.hasError() || !out.commit())
        throw vb::RuntimeError(adErrProviderFailed,
                               QStringLiteral("The file '%1' cannot be written: %2").arg(path, out.errorString()), kSource);
}

} // namespace ado
