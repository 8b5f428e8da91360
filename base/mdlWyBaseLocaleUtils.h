#pragma once
// One item of the regional settings, asked for by the platform's locale
// identifier and item number. The settings are read through the locale seam
// (vb::regionalLocale()), so tests can set them.
//
// Locale identifiers: LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT and 0 mean
// the regional settings; the identifiers of a few common locales (0x0809
// English (United Kingdom), 0x0409 English (United States), ...) name those
// locales; any other gives the empty text. Date patterns come back as Format
// patterns ("dd/mm/yyyy", "dddd, d mmmm yyyy"), the country as its telephone
// code ("44", "1").

#include <QLocale>
#include <QString>

namespace mdlWyBaseLocaleUtils {

// Locale identifiers.
constexpr qint32 LOCALE_USER_DEFAULT = 0x0400;
constexpr qint32 LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr qint32 LOCALE_INVARIANT = 0x007F;

// Items.
constexpr qint32 LOCALE_ICOUNTRY = 0x0005;        // telephone country code
constexpr qint32 LOCALE_SCOUNTRY = 0x0006;        // country name, in its own language
constexpr qint32 LOCALE_IDEFAULTCOUNTRY = 0x000A; // as LOCALE_ICOUNTRY
constexpr qint32 LOCALE_SDECIMAL = 0x000E;
constexpr qint32 LOCALE_STHOUSAND = 0x000F;
constexpr qint32 LOCALE_SDATE = 0x001D;           // date separator
constexpr qint32 LOCALE_STIME = 0x001E;           // time separator
constexpr qint32 LOCALE_SSHORTDATE = 0x001F;
constexpr qint32 LOCALE_SLONGDATE = 0x0020;
constexpr qint32 LOCALE_SISO639LANGNAME = 0x0059;
constexpr qint32 LOCALE_SISO3166CTRYNAME = 0x005A;
constexpr qint32 LOCALE_SENGCOUNTRY = 0x1002;     // country name in English
// Flag that may be added to an item: there are no user overrides here.
constexpr qint32 LOCALE_NOUSEROVERRIDE = qint32(0x80000000u);

// The identifier of the regional settings' locale when it is one of the
// known ones, else LOCALE_SYSTEM_DEFAULT (which names it just as well).
qint32 GetSystemDefaultLCID();
qint32 GetUserDefaultLCID();

// The text of one locale item, or the empty text for an unknown locale or
// item. An error on the way is reported ("GetUserLocaleInfo") and gives "".
QString GetUserLocaleInfo(qint32 lcid, qint32 lctype);

// A Qt date pattern ("dd/MM/yyyy") as a Format pattern ("dd/mm/yyyy"):
// months in lower case, literal text in double quotes.
QString FormatPatternFromQtDate(const QString& qtPattern);

// The telephone country code of a territory, 0 when not known.
int TelephoneCountryCode(QLocale::Territory territory);

} // namespace mdlWyBaseLocaleUtils
