/*
 * Checks that the regional settings are served as Windows-style locale items, and that Qt date
 * patterns are rewritten as Visual Basic format patterns. Each lookup test installs a region for
 * its own scope and then asks either through the default identifiers, which follow that region, or
 * through a fixed one, which does not. Unknown locales and items must give the empty text without
 * any message box.
 */
#include "base/mdlWyBaseLocaleUtils.h"

#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Format.h"


#include <gtest/gtest.h>

using namespace mdlWyBaseLocaleUtils;

TEST(GetUserLocaleInfo, DatePatternsAndCountryCodeOfTheRegionalSettings)
{
    struct Case {
        QLocale locale;
        qint32 lcid;
        QString shortDate, longDate, country;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 0x0809, "dd/mm/yyyy", "dddd, d mmmm yyyy", "44"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0x0409, "m/d/yy", "dddd, mmmm d, yyyy", "1"},
        {QLocale(QLocale::German, QLocale::Germany), 0x0407, "dd.mm.yy", "dddd, d. mmmm yyyy", "49"},
        {QLocale(QLocale::Spanish, QLocale::Spain), 0x0C0A, "d/m/yy", "dddd, d \"de\" mmmm \"de\" yyyy", "34"},
    };
    ui::PromptRecorder prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        vb::ScopedRegionalLocale region(c.locale);
        EXPECT_EQ(GetSystemDefaultLCID(), c.lcid);
        // With the region installed, all four identifiers mean the same locale, so their answers
        // must agree.
        for (qint32 lcid : {GetSystemDefaultLCID(), LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT, c.lcid}) {
            EXPECT_EQ(GetUserLocaleInfo(lcid, LOCALE_SSHORTDATE), c.shortDate);
            EXPECT_EQ(GetUserLocaleInfo(lcid, LOCALE_SLONGDATE), c.longDate);
            EXPECT_EQ(GetUserLocaleInfo(lcid, LOCALE_ICOUNTRY), c.country);
        }
        // The flag is a bit added to the item number and must not change which item is found.
        EXPECT_EQ(GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SSHORTDATE | LOCALE_NOUSEROVERRIDE), c.shortDate);
    }
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(GetUserLocaleInfo, TheDatePatternsFormatAsTheRegionWritesDates)
{
    vb::ScopedRegionalLocale region(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Day 5 and month 3 differ, so swapping the two fields would show as "03/05/2024".
    const vb::Value day(vb::makeDate(2024, 3, 5));
    EXPECT_EQ(vb::Format(day, GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SSHORTDATE)), "05/03/2024");
    EXPECT_EQ(vb::Format(day, GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SLONGDATE)), "Tuesday, 5 March 2024");
}

TEST(GetUserLocaleInfo, AnotherLocaleByItsIdentifierWhateverTheRegion)
{
    // A German region makes mix-ups visible: the fixed identifiers must still give British and
    // American answers, while the default ones give the German comma and "DE".
    vb::ScopedRegionalLocale region(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GetUserLocaleInfo(0x0809, LOCALE_SSHORTDATE), "dd/mm/yyyy");
    EXPECT_EQ(GetUserLocaleInfo(0x0409, LOCALE_ICOUNTRY), "1");
    EXPECT_EQ(GetUserLocaleInfo(0x0809, LOCALE_SENGCOUNTRY), "United Kingdom");
    EXPECT_EQ(GetUserLocaleInfo(0x0809, LOCALE_SDATE), "/");
    EXPECT_EQ(GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), ",");
    EXPECT_EQ(GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME), "DE");
}

TEST(GetUserLocaleInfo, UnknownLocalesAndItemsGiveTheEmptyText)
{
    vb::ScopedRegionalLocale region(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ui::PromptRecorder prompts;
    EXPECT_EQ(GetUserLocaleInfo(0x7777, LOCALE_SSHORTDATE), "");
    EXPECT_EQ(GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, 0x4242), "");
    // A region with no known telephone code.
    vb::ScopedRegionalLocale iceland(QLocale(QLocale::Icelandic, QLocale::Iceland));
    // The inner region replaces the British one until the end of the scope; otherwise the answer
    // here would be "44".
    EXPECT_EQ(GetUserLocaleInfo(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), "");
    // With no identifier known for this region, the function returns the default constant itself,
    // which can still be passed on to GetUserLocaleInfo.
    EXPECT_EQ(GetSystemDefaultLCID(), LOCALE_SYSTEM_DEFAULT);
    EXPECT_EQ(prompts.count(), 0u);
}

TEST(FormatPatternFromQtDate, FieldsLiteralsAndQuotes)
{
    // Month letters become lower case and quoted text moves from single to double quotes. A
    // doubled quote stands for one apostrophe: inside a literal it is kept as it is, so "d'
    // o''clock'" ends in "o'clock", while outside it is escaped with a backslash. Unquoted
    // characters such as 年 are not fields and gain quotes.
    struct Case {
        QString qt, vb;
    } cases[] = {
        {"dd/MM/yyyy", "dd/mm/yyyy"},
        {"d MMM yyyy", "d mmm yyyy"},
        {"yy-M-d", "yy-m-d"},
        {"d 'de' MMMM", "d \"de\" mmmm"},
        {"d' o''clock'", "d\" o'clock\""},
        {"dd''MM", "dd\\'mm"},
        {"yyyy年M月d日", "yyyy\"年\"m\"月\"d\"日\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qt.toStdString());
        EXPECT_EQ(FormatPatternFromQtDate(c.qt), c.vb);
    }
}
