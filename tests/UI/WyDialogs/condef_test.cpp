// Connection-definition packages and the connection strings the openers
// build: pure functions, checked against tables of packages and of values
// that would add a key if they were pasted.

#include "UI/WyDialogs/mdlWyConDef.h"
#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

using namespace mdlWyConDef;
using vb::Value;

namespace {

// The form in which a package holds one setting: a two-element array with the name at index 0 and
// the value at 1.
Value pair(const QString& name, const Value& value)
{
    return Value::arrayOf({Value(name), value}, 0);
}

// Wraps the pairs in an outer array. The lower bound defaults to 1, the same bound that
// ConDefToPackage gives the packages it writes.
Value package(std::vector<Value> pairs, qint32 lower = 1)
{
    return Value::arrayOf(pairs, lower);
}

// Short form for comparing fields and for naming a package in failure messages, where it is also
// handed null and missing values.
QString text(const Value& v)
{
    return ConDefVarToText(v);
}

} // namespace

// A plain text in place of an array is read as the path of a data file and implies provider 1. A
// semicolon ends the path, and the part before it is trimmed; with no semicolon the text is kept
// whole, outer blanks included. If nothing stands before the semicolon, the definition stays
// unset.
TEST(ConDefPackage, TextPackagesStandForADataFile)
{
    struct Case {
        Value package;
        bool set;
        QString mdb;
    } cases[] = {
        {Value(QStringLiteral("  /data/GantroDAT.MDB  ; PWD=x")), true, QStringLiteral("/data/GantroDAT.MDB")},
        {Value(QStringLiteral("  /data/a b.MDB  ")), true, QStringLiteral("  /data/a b.MDB  ")},
        {Value(QStringLiteral(";/data/GantroDAT.MDB")), false, QString()},
        {Value(QString()), false, QString()},
        {Value::null(), false, QString()},
        {Value::missing(), false, QString()},
    };
    for (const Case& c : cases) {
        const ConDef d = ConDefFromPackage(c.package);
        EXPECT_EQ(d.IsSet, c.set) << text(c.package).toStdString();
        // An unset definition reports provider 0 and a null file name, so neither field holds a
        // half-read value.
        EXPECT_EQ(d.Provider, c.set ? 1 : 0);
        if (c.set) {
            EXPECT_EQ(text(d.MDBName), c.mdb);
        } else {
            EXPECT_TRUE(d.MDBName.isNull());
        }
    }
}

TEST(ConDefPackage, PairsAreReadWhateverTheirCaseBoundsAndOrder)
{
    // Bounds that start at neither 0 nor 1 show that the reader goes by the array's own lower
    // bound to find the name and the value.
    Value secondPair = Value::array(5, 2); // bounds 5 to 6
    secondPair.at(5) = Value(QStringLiteral("dsn"));
    secondPair.at(6) = Value(QStringLiteral("First"));
    // Mixes good pairs with entries that have to be passed over without stopping the read: a
    // three-element array, a blank name, an unknown name and a bare text. The provider is given as
    // text and still arrives as the number 2.
    const ConDef d = ConDefFromPackage(package({
        pair(QStringLiteral("PROVIDER"), Value(QStringLiteral("2"))),
        secondPair,
        pair(QStringLiteral("Dsn"), Value(QStringLiteral("Later"))),
        Value::arrayOf({Value(QStringLiteral("UserID")), Value(QStringLiteral("x")), Value(QStringLiteral("y"))}),
        pair(QStringLiteral("  "), Value(QStringLiteral("blank name"))),
        pair(QStringLiteral("userid"), Value(QStringLiteral("desk"))),
        pair(QStringLiteral("WorkspaceName"), Value(QStringLiteral("ws"))),
        pair(QStringLiteral("Password"), Value::null()),
        pair(QStringLiteral("Unknown"), Value(1)),
        Value(QStringLiteral("not a pair")),
    }));
    EXPECT_TRUE(d.IsSet);
    EXPECT_EQ(d.Provider, 2);
    // DSN is given twice, in different case, and the later pair wins over "First".
    EXPECT_EQ(text(d.DSN), QStringLiteral("Later"));
    EXPECT_EQ(text(d.UserID), QStringLiteral("desk"));
    EXPECT_EQ(text(d.WorkspaceName), QStringLiteral("ws"));
    // A pair whose value is null leaves the field null and does not turn it into an empty text.
    EXPECT_TRUE(d.Password.isNull());
    EXPECT_TRUE(d.MDBName.isNull());
}

TEST(ConDefPackage, ProviderAndNTSecurityConversions)
{
    struct Case {
        Value provider;
        qint32 kind;
    } providers[] = {
        {Value(QStringLiteral("3")), 3}, {Value(16), 16}, {Value(QStringLiteral("three")), 0},
        {Value::null(), 0},              {Value(2.4), 2}, {Value(QStringLiteral("1e12")), 0},
    };
    for (const Case& c : providers) {
        const ConDef d = ConDefFromPackage(package({pair(QStringLiteral("Provider"), c.provider),
                                                    pair(QStringLiteral("DSN"), Value(QStringLiteral("d")))}));
        EXPECT_EQ(d.Provider, c.kind) << text(c.provider).toStdString();
        // The provider decides whether the definition counts as set. A DSN is present in each of
        // these packages, yet kind 0 leaves IsSet false.
        EXPECT_EQ(d.IsSet, c.kind != 0);
    }
    // Non-zero numbers, numeric text such as "1" and True switch the flag on. The word "yes" is no
    // number and reads as off, just like 0 and null.
    struct Flag {
        Value value;
        bool on;
    } flags[] = {
        {Value(QStringLiteral("1")), true}, {Value(-1), true},  {Value(true), true},
        {Value(QStringLiteral("yes")), false}, {Value(0), false}, {Value::null(), false},
    };
    for (const Flag& f : flags) {
        const ConDef d = ConDefFromPackage(
            package({pair(QStringLiteral("Provider"), Value(2)), pair(QStringLiteral("NTSecurity"), f.value)}));
        EXPECT_EQ(d.NTSecurity, f.on) << text(f.value).toStdString();
    }
}

TEST(ConDefPackage, WritingGivesPairsInTheirOrderFromOne)
{
    ConDef d = ConDefInit();
    // A definition that is not set is written as null, not as an empty array.
    EXPECT_TRUE(ConDefToPackage(d).isNull());
    d.IsSet = true;
    d.Provider = 2;
    d.DSN = Value(QStringLiteral("Visitors"));
    Value p = ConDefToPackage(d);
    ASSERT_TRUE(p.isArray());
    EXPECT_EQ(p.lbound(), 1);
    // Null fields are left out, so three pairs remain: Provider, DSN and NTSecurity. The last is
    // written even when false, and as a Boolean.
    EXPECT_EQ(p.ubound(), 3);
    EXPECT_EQ(text(p.at(1).at(0)), QStringLiteral("Provider"));
    EXPECT_EQ(vb::Value(p.at(1).at(1)).longValue(), 2);
    EXPECT_EQ(text(p.at(2).at(0)), QStringLiteral("DSN"));
    EXPECT_EQ(text(p.at(3).at(0)), QStringLiteral("NTSecurity"));
    EXPECT_TRUE(p.at(3).at(1).isBoolean());
    EXPECT_FALSE(p.at(3).at(1).boolValue());

    // Every field, round trip; the secret-free form leaves both passwords out.
    d.Provider = 3;
    // The values are short and differ from one another, so a field written under the wrong name,
    // or a password left in the secret-free form, can be recognised by its value.
    d.MDBName = Value(QStringLiteral("m"));
    d.MDBPassword = Value(QStringLiteral("mp"));
    d.WorkspaceName = Value(QStringLiteral("w"));
    d.ServerName = Value(QStringLiteral("s"));
    d.DatabaseName = Value(QStringLiteral("db"));
    d.UserID = Value(QStringLiteral("u"));
    d.Password = Value(QStringLiteral("pw"));
    d.NTSecurity = true;
    p = ConDefToPackage(d);
    QStringList names;
    for (qint32 i = p.lbound(); i <= p.ubound(); ++i)
        names << text(p.at(i).at(0));
    // The order is fixed by the writer and not by the order of the assignments above: DSN was set
    // first but comes fifth.
    EXPECT_EQ(names, (QStringList{"Provider", "MDBName", "MDBPassword", "WorkspaceName", "DSN", "ServerName",
                                  "DatabaseName", "UserID", "Password", "NTSecurity"}));
    // Reading the written package back checks that writer and reader agree on names and bounds.
    const ConDef back = ConDefFromPackage(p);
    EXPECT_EQ(text(back.WorkspaceName), QStringLiteral("w"));
    EXPECT_EQ(text(back.Password), QStringLiteral("pw"));
    EXPECT_TRUE(back.NTSecurity);

    const Value safe = ConDefToPackageNoSecrets(d);
    // Looks at names and values alike, so that a password filed under another name would be caught
    // too.
    for (qint32 i = safe.lbound(); i <= safe.ubound(); ++i) {
        EXPECT_NE(text(safe.at(i).at(0)), QStringLiteral("Password"));
        EXPECT_NE(text(safe.at(i).at(0)), QStringLiteral("MDBPassword"));
        EXPECT_NE(text(safe.at(i).at(1)), QStringLiteral("pw"));
        EXPECT_NE(text(safe.at(i).at(1)), QStringLiteral("mp"));
    }
}

TEST(ConDefPackage, LibraryName)
{
    // The same name goes into the Application Name key of the SQL Server string further down.
    EXPECT_EQ(AppEXENameTrimmed(), QStringLiteral("WyDialogs2x"));
}

// The strings as built, and what the provider reads back from them: each
// value arrives whole, and no value adds or replaces a key.
TEST(ConDefConnectionStrings, OdbcValuesNeverAddKeys)
{
    // No user is given, so the password is dropped and the trusted flag adds Trusted_Connection
    // instead of uid and pwd keys.
    EXPECT_EQ(ODBCConnectionString(QStringLiteral("Visitors"), Value::missing(), Value(QStringLiteral("pw")), true),
              QStringLiteral("Provider=MSDASQL;DSN=Visitors;Trusted_Connection=yes;"));
    // Values with characters that mean something in a connection string: semicolons, equals signs,
    // both kinds of quotes, braces and outer blanks. Pasted in raw, "x;DRIVER=..." would end the
    // DSN early and start a key of its own.
    struct Case {
        QString dsn, user, password;
    } cases[] = {
        {QStringLiteral("x;DRIVER=/tmp/evil.so"), QStringLiteral("desk"), QString()},
        {QStringLiteral("Visitors"), QStringLiteral("u;PWD=x"), QStringLiteral("p")},
        {QStringLiteral("Visitors"), QStringLiteral("desk"), QStringLiteral("a;b=c'd\"e{f}g")},
        {QStringLiteral("Visitors"), QStringLiteral(" padded "), QStringLiteral("\"quoted\"")},
    };
    for (const Case& c : cases) {
        // An empty password in the table is passed as null, which is why no pwd key is expected
        // for that row.
        const QString cs = ODBCConnectionString(c.dsn, Value(c.user),
                                                c.password.isEmpty() ? Value::null() : Value(c.password), false);
        // The check is made on the parsed string, not on its quoting, so it holds for whichever
        // way of quoting the parser accepts. The parsed keys are looked up in lower case.
        const auto parsed = ado::Connection::parseConnectionString(cs);
        EXPECT_EQ(parsed.at(QStringLiteral("dsn")), c.dsn) << cs.toStdString();
        EXPECT_EQ(parsed.at(QStringLiteral("uid")), c.user) << cs.toStdString();
        if (!c.password.isEmpty()) {
            EXPECT_EQ(parsed.at(QStringLiteral("pwd")), c.password) << cs.toStdString();
        } else {
            EXPECT_EQ(parsed.count(QStringLiteral("pwd")), 0u);
        }
        // Together with the provider check below, this shows that the DSN's text neither added a
        // key nor changed one.
        EXPECT_EQ(parsed.count(QStringLiteral("driver")), 0u);
        EXPECT_EQ(parsed.at(QStringLiteral("provider")), QStringLiteral("MSDASQL"));
        // The stored form keeps no password.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(ado::Connection::maskPasswords(cs).contains(c.password)) << cs.toStdString();
        }
    }
}

TEST(ConDefConnectionStrings, ServerKeysInOrderAndValuesWhole)
{
    // The port follows the server name after a comma, and the value is written without quotes. The
    // exact comparison also fixes the order of the keys.
    const QString cs = SQLServerConnectionString(QStringLiteral("db.example.org,5433"), QStringLiteral("gantro"),
                                                 Value(QStringLiteral("desk")), Value(QStringLiteral("pw")), false);
    EXPECT_EQ(cs, QStringLiteral("Provider=SQLOLEDB;Server=db.example.org,5433;Database=gantro;"
                                 "Application Name=WyDialogs2x;User ID=desk;Password=pw;"));
    // A password given without a user is in no string.
    EXPECT_FALSE(SQLServerConnectionString(QStringLiteral("h"), QStringLiteral("d"), Value::null(),
                                           Value(QStringLiteral("secret")), true)
                     .contains(QLatin1String("secret")));
    EXPECT_TRUE(SQLServerConnectionString(QStringLiteral("h"), QStringLiteral("d"), Value::null(), Value::null(), true)
                    .endsWith(QLatin1String("Trusted_Connection=yes;")));

    // Database, user and password each hold a semicolon, and the first two go on with text shaped
    // like a key. The password adds an apostrophe, a backslash and a double quote, so that one
    // kind of quote alone cannot enclose it without escaping.
    const QString hostile = SQLServerConnectionString(QStringLiteral("h"), QStringLiteral("d;user=postgres"),
                                                      Value(QStringLiteral("u;Password=x")),
                                                      Value(QStringLiteral("p;'\\\"")), false);
    const auto parsed = ado::Connection::parseConnectionString(hostile);
    EXPECT_EQ(parsed.at(QStringLiteral("database")), QStringLiteral("d;user=postgres"));
    EXPECT_EQ(parsed.at(QStringLiteral("user id")), QStringLiteral("u;Password=x"));
    EXPECT_EQ(parsed.at(QStringLiteral("password")), QStringLiteral("p;'\\\""));
    // Were the database value cut at its semicolon, "user" would turn up here as a key of its own.
    EXPECT_EQ(parsed.count(QStringLiteral("user")), 0u);
}
