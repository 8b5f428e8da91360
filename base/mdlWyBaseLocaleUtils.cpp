/*
 * Answers questions about regional settings by turning a numeric locale identifier into a QLocale
 * and reading one item from it. GetUserLocaleInfo runs the two steps, localeFor and then
 * localeItem, and turns an exception in either into a report and an empty text. Date items pass
 * through FormatPatternFromQtDate, and country codes through TelephoneCountryCode.
 * GetSystemDefaultLCID goes the other way, from the regional settings back to an identifier, using
 * the same table as localeFor.
 */
#include "base/mdlWyBaseLocaleUtils.h"

#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "platform/vb/Conversions.h"

#include <optional>

namespace mdlWyBaseLocaleUtils {

namespace {

struct KnownLocale {
    qint32 lcid;
    QLocale::Language language;
    QLocale::Territory territory;
};

// Read in both directions, so identifiers and language-territory pairs must each stay unique. The
// territory alone would not do: Canada and Belgium each appear with two languages.
const KnownLocale kKnownLocales[] = {
    {0x0409, QLocale::English, QLocale::UnitedStates},
    {0x0809, QLocale::English, QLocale::UnitedKingdom},
    {0x0C09, QLocale::English, QLocale::Australia},
    {0x1009, QLocale::English, QLocale::Canada},
    {0x1409, QLocale::English, QLocale::NewZealand},
    {0x1809, QLocale::English, QLocale::Ireland},
    {0x1C09, QLocale::English, QLocale::SouthAfrica},
    {0x0407, QLocale::German, QLocale::Germany},
    {0x0C07, QLocale::German, QLocale::Austria},
    {0x0807, QLocale::German, QLocale::Switzerland},
    {0x040C, QLocale::French, QLocale::France},
    {0x080C, QLocale::French, QLocale::Belgium},
    {0x0C0C, QLocale::French, QLocale::Canada},
    {0x0410, QLocale::Italian, QLocale::Italy},
    {0x0C0A, QLocale::Spanish, QLocale::Spain},
    {0x0413, QLocale::Dutch, QLocale::Netherlands},
    {0x0813, QLocale::Dutch, QLocale::Belgium},
    {0x0816, QLocale::Portuguese, QLocale::Portugal},
    {0x0416, QLocale::Portuguese, QLocale::Brazil},
    {0x041D, QLocale::Swedish, QLocale::Sweden},
    {0x0414, QLocale::NorwegianBokmal, QLocale::Norway},
    {0x0406, QLocale::Danish, QLocale::Denmark},
    {0x040B, QLocale::Finnish, QLocale::Finland},
    {0x0415, QLocale::Polish, QLocale::Poland},
};

struct CallingCode {
    QLocale::Territory territory;
    int code;
};

// Each territory in kKnownLocales has a code here; a locale added there without one would give an
// empty country code. The further territories matter because the regional settings may name a
// locale outside that table.
const CallingCode kCallingCodes[] = {
    {QLocale::UnitedStates, 1}, {QLocale::Canada, 1}, {QLocale::UnitedKingdom, 44},
    {QLocale::Ireland, 353}, {QLocale::Australia, 61}, {QLocale::NewZealand, 64},
    {QLocale::SouthAfrica, 27}, {QLocale::Germany, 49}, {QLocale::Austria, 43},
    {QLocale::Switzerland, 41}, {QLocale::France, 33}, {QLocale::Belgium, 32},
    {QLocale::Italy, 39}, {QLocale::Spain, 34}, {QLocale::Netherlands, 31},
    {QLocale::Portugal, 351}, {QLocale::Brazil, 55}, {QLocale::Sweden, 46},
    {QLocale::Norway, 47}, {QLocale::Denmark, 45}, {QLocale::Finland, 358},
    {QLocale::Poland, 48}, {QLocale::Luxembourg, 352}, {QLocale::India, 91},
    {QLocale::Japan, 81}, {QLocale::China, 86}, {QLocale::Singapore, 65},
    {QLocale::HongKong, 852}, {QLocale::Mexico, 52}, {QLocale::UnitedArabEmirates, 971},
};

std::optional<QLocale> localeFor(qint32 lcid)
{
    // The low 16 bits hold the language identifier and the bits above them the sort order, so
    // 0x00010407 is looked up as 0x0407, German (Germany).
    const qint32 id = lcid & 0xFFFF;
    if (id == 0 || id == LOCALE_SYSTEM_DEFAULT || id == LOCALE_USER_DEFAULT)
        return vb::regionalLocale();
    if (id == LOCALE_INVARIANT)
        return QLocale::c();
    for (const KnownLocale& k : kKnownLocales) {
        if (k.lcid == id)
            return QLocale(k.language, k.territory);
    }
    return std::nullopt;
}

// The first character of a date pattern that is not part of a field.
QString dateSeparator(const QString& qtPattern)
{
    // "dd.MM.yyyy" gives "." and "yyyy-MM-dd" gives "-". Letters and quote marks are stepped over,
    // and a pattern with nothing else gives the empty text.
    for (QChar c : qtPattern) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return QString(c);
    }
    return QString();
}

QString localeItem(const QLocale& locale, qint32 item)
{
    switch (item) {
    case LOCALE_SSHORTDATE: return FormatPatternFromQtDate(locale.dateFormat(QLocale::ShortFormat));
    case LOCALE_SLONGDATE: return FormatPatternFromQtDate(locale.dateFormat(QLocale::LongFormat));
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY: {
        // A territory without a known code comes back as 0, which becomes the empty text so that a
        // caller never shows "0" as a country code.
        const int code = TelephoneCountryCode(locale.territory());
        return code > 0 ? QString::number(code) : QString();
    }
    case LOCALE_SCOUNTRY: return locale.nativeTerritoryName();
    case LOCALE_SENGCOUNTRY: return QLocale::territoryToString(locale.territory());
    case LOCALE_SDECIMAL: return locale.decimalPoint();
    case LOCALE_STHOUSAND: return locale.groupSeparator();
    case LOCALE_SDATE: return dateSeparator(locale.dateFormat(QLocale::ShortFormat));
    case LOCALE_STIME: return QStringLiteral(":");
    // QLocale names look like "en_GB": the part before the underscore is the language and the part
    // after it the country.
    case LOCALE_SISO639LANGNAME: return locale.name().section(QLatin1Char('_'), 0, 0);
    case LOCALE_SISO3166CTRYNAME: return locale.name().section(QLatin1Char('_'), 1, 1);
    default: return QString();
    }
}

} // namespace

qint32 GetSystemDefaultLCID()
{
    const QLocale locale = vb::regionalLocale();
    // Language and territory must both match. The fallback leads localeFor back to the regional
    // settings, so the result can be handed to GetUserLocaleInfo in either case.
    for (const KnownLocale& k : kKnownLocales) {
        if (k.language == locale.language() && k.territory == locale.territory())
            return k.lcid;
    }
    return LOCALE_SYSTEM_DEFAULT;
}

qint32 GetUserDefaultLCID()
{
    return GetSystemDefaultLCID();
}

QString GetUserLocaleInfo(qint32 lcid, qint32 lctype)
{
    try {
        const std::optional<QLocale> locale = localeFor(lcid);
        if (!locale)
            return QString();
        // Clears the flag bit before the switch compares item numbers: 0x8000001F becomes 0x001F,
        // the short date.
        return localeItem(*locale, lctype & ~LOCALE_NOUSEROVERRIDE);
    } catch (const std::exception&) {
        mdlWyBaseErrorReport::ErrReport(ErrTrap::currentError(), QStringLiteral("GetUserLocaleInfo"));
        return QString();
    }
}

QString FormatPatternFromQtDate(const QString& qt)
{
    QString out;
    // Gathers literal text over several rounds of the loop, so neighbouring pieces share one pair
    // of double quotes. It must be flushed before anything else is written to out, or the text
    // would land after what follows it.
    QString literal; // unquoted letters that are no field, and quoted text
    const auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        out += QLatin1Char('"') + literal + QLatin1Char('"');
        literal.clear();
    };
    qsizetype i = 0;
    while (i < qt.size()) {
        const QChar c = qt.at(i);
        if (c == QLatin1Char('\'')) {
            // '' is a quote; 'text' is literal text.
            if (i + 1 < qt.size() && qt.at(i + 1) == QLatin1Char('\'')) {
                flushLiteral();
                out += QStringLiteral("\\'");
                i += 2;
                continue;
            }
            // Reads up to the closing quote, taking a doubled quote inside as one quote character.
            // "d 'de' MMMM" comes out as d "de" mmmm.
            qsizetype j = i + 1;
            while (j < qt.size()) {
                if (qt.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < qt.size() && qt.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += qt.at(j);
                ++j;
            }
            // Steps past the closing quote. If there is none, j is already at the end, the outer
            // loop stops, and the last flush still writes the text.
            i = j + 1;
            continue;
        }
        // Equal characters are taken as one run, because the length of a run chooses the field:
        // "dddd, d MMMM yyyy" becomes "dddd, d mmmm yyyy". Day and month runs are capped at four;
        // one or two y give "yy" and longer runs "yyyy".
        qsizetype run = 1;
        while (i + run < qt.size() && qt.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            flushLiteral();
            if (c == QLatin1Char('d'))
                out += QString(qMin<qsizetype>(run, 4), QLatin1Char('d'));
            else if (c == QLatin1Char('M'))
                out += QString(qMin<qsizetype>(run, 4), QLatin1Char('m'));
            else
                out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c.isLetter()) {
            literal += QString(run, c);
        } else {
            flushLiteral();
            for (qsizetype k = 0; k < run; ++k) {
                // Double quote and backslash have a meaning of their own in a Format pattern, so
                // each gets a backslash in front to stay plain text.
                if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                    out += QLatin1Char('\\');
                out += c;
            }
        }
        i += run;
    }
    flushLiteral();
    return out;
}

// The code does not lead back to one territory: the United States and Canada both give 1.
int TelephoneCountryCode(QLocale::Territory territory)
{
    for (const CallingCode& c : kCallingCodes) {
        if (c.territory == territory)
            return c.code;
    }
    return 0;
}

} // namespace mdlWyBaseLocaleUtils
