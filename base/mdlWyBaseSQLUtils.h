#pragma once
// SQL literals: a value turned into the literal of one SQL dialect, or into a
// ready comparison term ("Field=literal", "Field Is Null"), plus Access to
// ANSI wildcard conversion and column qualification.
//
// Dialects:
//   0  the module default (set by SQLSetDefaultDialect)
//   1  Jet: #d/mmm/yyyy# dates, True = -1, wildcards left as written
//   2  ODBC escapes, 3 SQL Server: {d 'yyyy-mm-dd'} / {ts '...'}, True = 1,
//      converted wildcards
//   32 our engines, SQLite and PostgreSQL (SQLDialectEngine): every date
//      literal carries its time, 'yyyy-mm-dd hh:nn:ss', because the engines
//      keep dates and times as that text: a date alone is written as
//      'yyyy-mm-dd 00:00:00' (a Date column holds midnight) and a time alone
//      as '1899-12-30 hh:nn:ss' (a Time column holds the zero date plus the
//      time); True = -1; wildcards * ? # become % _ _ (their LIKE has no
//      bracket lists, so "!" stays as it is).
//   any other number (16, the persisted-data provider kind, included): Jet
//      dates and -1, but converted wildcards.
//
// Numbers and dates in every literal are written in the C locale, never the
// regional one, so "1,5" cannot reach an engine. A value that the number
// builder (or the non-date branch of a date builder) cannot read as a number
// is written as Null ("Field=Null"), which matches no row on any engine and
// cannot change the statement around it.
//
// The two defaults are module state: each deliverable that compiles this in
// keeps its own pair.

#include "platform/vb/Value.h"

#include <QString>
#include <QStringList>

namespace mdlWyBaseSQLUtils {

constexpr long SQLDialectDefault = 0;
constexpr long SQLDialectJet = 1;
constexpr long SQLDialectODBC = 2;
constexpr long SQLDialectSQLServer = 3;
constexpr long SQLDialectEngine = 32;

// First default := dialect1 (dates); second := dialect2, or dialect1 when
// dialect2 is 0 (wildcards and Booleans).
void SQLSetDefaultDialect(long dialect1, long dialect2 = 0);
// A non-zero dialect unchanged; otherwise the second (useSecond) or first
// default; an unset default gives 1 unless keepZero.
long SQLResolveDialect(long dialect, bool keepZero, bool useSecond);

// The text holds "[", "#", "?" or "*".
bool SQLHasWildcards(const QString& text);
// * -> %, ? and # -> _, ! -> ^ (not for the engines) unless the resolved
// dialect is Jet (1).
QString SQLConvertWildcards(const QString& text, long dialect = SQLDialectDefault);

// ---- bound LIKE patterns -------------------------------------------------------
// A typed search text made into a pattern for "F LIKE ? ESCAPE '\'" (the
// same on SQLite and PostgreSQL), bound as a value and never written into the
// statement. The escape character is SQLLikeEscape.
//   "*" matches any run of characters, "?" and "#" one character (any one:
//   the engines' LIKE has no digit class);
//   a typed "\" matches itself;
//   ansiWildcards: "%" and "_" are wildcards too (any run, one character);
//     otherwise they match themselves;
//   oneCharBrackets: a bracket holding one character ("[*]", "[]]") is
//     that character, matched as itself; "[!c]" is one character other than
//     c ("[!]]" excludes "]": a "]" right after "[!" is the character, and
//     "[!]" with no "]" after it is the character "!"): the pattern gets "_"
//     there and excluded gets a pattern with c in that place, for
//     "AND NOT F LIKE ? ESCAPE '\'" (exact before the first run wildcard or
//     after the last one; between two it excludes c anywhere); any other
//     bracket text, up to its closing "]" (a "]" right after "[" or "[!"
//     is part of the text), is plain characters;
//     otherwise "[", "]" and "!" are plain characters.
//   More than SQLLikeMaxExcluded "[!c]" (each costs a pattern as long as the
//   text): excluded stays empty and excludedOverLimit is set; the caller
//   refuses the text.
// Case follows the column (both engines' schemas compare without case).
constexpr QChar SQLLikeEscape = QLatin1Char('\\');
constexpr int SQLLikeMaxExcluded = 32;
struct SQLLikePatternBound {
    QString pattern;
    QStringList excluded; // in the order of the "[!c]" that give them
    bool excludedOverLimit = false;
};
SQLLikePatternBound SQLLikePattern(const QString& text, bool ansiWildcards, bool oneCharBrackets);

// Date literal or term by dialect (ODBC for 2 and 3, the engine form for
// SQLDialectEngine, Jet otherwise).
QString SQLDate(const vb::Value& value, bool withTime = false, bool hashes = true,
                const vb::Value& field = vb::Value::missing(), long dialect = SQLDialectDefault);
QString SQLDateJet(const vb::Value& value, bool withTime = false, bool hashes = true,
                   const vb::Value& field = vb::Value::missing());
QString SQLDateODBC(const vb::Value& value, bool withTime = false,
                    const vb::Value& field = vb::Value::missing());
// The engine form: always quoted 'yyyy-mm-dd hh:nn:ss'. withTime False drops
// the time of a date (midnight); a time alone keeps its time, having no day
// to stand for.
QString SQLDateEngine(const vb::Value& value, bool withTime = false,
                      const vb::Value& field = vb::Value::missing());

// Boolean literal or term. The field is used untrimmed; without a field the
// result begins with a blank (" -1", " 0", " Is Null").
QString SQLBool(const vb::Value& value, const vb::Value& field = vb::Value::missing(),
                long dialect = SQLDialectDefault);
// The number the Boolean literal stands for: -1 or 1 for true, 0 for false
// and for Null.
int SQLBoolValue(const vb::Value& value, long dialect = SQLDialectDefault);

// Text literal or term, single quotes doubled unless raw (the caller made the
// text safe). Null gives "Field=Null" or "Field Is Null".
QString SQLText(const vb::Value& value, const vb::Value& field = vb::Value::missing(),
                bool useEqualsForNull = false, bool raw = false);
// Number literal or term in the C locale; see the header comment for values
// that are not numbers.
QString SQLNumber(const vb::Value& value, const vb::Value& field = vb::Value::missing(),
                  bool useEqualsForNull = false);

// table + "." + middle + name, each trimmed; no second point.
QString SQLQualify(const QString& name, const vb::Value& table = vb::Value::missing(),
                   const QString& middle = QString());

} // namespace mdlWyBaseSQLUtils
