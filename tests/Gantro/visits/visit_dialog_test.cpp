// The visit dialog worked as an operator works it, on SQLite (and, through
// pg/, on PostgreSQL): a visitor signed in from the quick search to the
// printed badge, and the quick search's criteria.

#include "tests/Gantro/visits/VisitWindowFixture.h"

#include "Gantro/badges/frmCameraCapture.h"
#include "Gantro/common/GantroBadgeBarcode.h"
#include "Gantro/common/GantroVisitLogouts.h"

#include <QProcess>

#include <algorithm>

using namespace visits_test;

namespace {

QStringList scanBarcodes(const QString& png)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString pdfFirstPage(const QString& pdf)
{
    const QString base = pdf.left(pdf.size() - 4) + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    p.waitForFinished(60000);
    return base + QStringLiteral(".png");
}

QStringList sortedNoCase(QStringList names)
{
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

class VisitDialogTest : public VisitWindowFixture {};
GANTRO_DB_TEST_ENGINES(VisitDialogTest);

TEST_P(VisitDialogTest, SigningAVisitorInFromQuickSearchToPrintedBadge)
{
    const qint32 ann = addVisitor(QStringLiteral("Ann Smith"), acme);
    addCompany(QStringLiteral("Zenith Ltd"));
    // Visits are booked out 12 hours after their expected leave.
    sql(QStringLiteral("UPDATE SystemSettings SET VarValue = '12' WHERE VarName = 'SystemAutoLogout'"));
    devices::TestPatternCamera camera;

    QStringList seen; // what the operator saw on the way
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto& w = static_cast<frmGantroVisitAE&>(d);
        seen << w.windowTitle();
        quickSearch(w, QStringLiteral("ac*"));
        seen << gridNames(w).join(QLatin1Char(','));
        doubleClickCompany(w, QStringLiteral("Acme Ltd"));
        seen << w.pickLists().companyNameBox()->text();
        list(w, VisitPickLists::Visitors)->setBoundText(QString::number(ann));
        seen << w.lblBadgeMessage()->text();
        list(w, VisitPickLists::Hosts)->setBoundText(QString::number(host));
        list(w, VisitPickLists::VisitTypes)->setBoundText(QStringLiteral("1")); // "V", a visitor
        w.NewClicked();                        // ">>": the expected leave is on the Extra Details pane
        typeInto(*w.ttmTime(4), QStringLiteral("17:30"));
        w.cmdSnapshot(1)->click(); // Capture
        seen << (w.imgSnapshot(1)->hasPicture() ? QStringLiteral("captured") : QStringLiteral("nothing captured"));
        w.cmdSnapshot(2)->click(); // Store
        seen << (w.imgSnapshot(0)->hasPicture() ? QStringLiteral("stored") : QStringLiteral("nothing stored"));
        w.OKClicked();
    }));
    prompts.then(ui::Answer::fillDialog([&](QDialog& d) {
        auto& cam = static_cast<mdlWyGTAppsCamUtils::frmCameraCapture&>(d);
        cam.cmdCapture_Click();
        cam.OKClicked();
    }));
    prompts.thenPress(ui::vbYes); // "Print Badge?"

    // As the launcher opens it: a new visit, the flags cleared, shown modally.
    auto dialog = std::make_unique<frmGantroVisitAE>();
    dialog->setDataChanged(false);
    dialog->setBadgePrinted(false);
    dialog->setVisitID(vb::Value::null());
    ui::modalDialog(ui::ModalDialogRequest{dialog.get()});
    const vb::Value visitId = dialog->VisitID();
    const bool printed = dialog->BadgePrinted();
    dialog.reset();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("Add Visit"), QStringLiteral("Acme Ltd"), QStringLiteral("Acme Ltd"),
                                 QStringLiteral("  New Badge  "), QStringLiteral("captured"), QStringLiteral("stored")}));
    QStringList titles;
    for (const auto& r : prompts.records())
        titles << r.givenTitle + QLatin1Char('|') + r.text;
    EXPECT_EQ(prompts.pendingAnswers(), 0u) << titles.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.unscriptedCount(), 0u) << titles.join(QLatin1Char('\n')).toStdString();

    // One badge and one visit, the visit the dialog ended on.
    ASSERT_EQ(rows("Badges"), 1);
    ASSERT_EQ(rows("Visits"), 1);
    const qint32 visit = count(QStringLiteral("SELECT VisitID FROM Visits"));
    const qint32 badge = count(QStringLiteral("SELECT BadgeID FROM Badges"));
    EXPECT_EQ(mdlWyBaseNumberUtils::NumToLong(visitId), visit);
    EXPECT_EQ(count(QStringLiteral("SELECT BadgeID FROM Visits")), badge);
    EXPECT_EQ(count(QStringLiteral("SELECT VisitorID FROM Badges")), ann);
    EXPECT_EQ(count(QStringLiteral("SELECT HostID FROM Visits")), host);

    // The expected leave as typed on the day in, the logout as the logout
    // check computes it from there.
    const vb::Value alert = scalar(QStringLiteral("SELECT AlertAt FROM Visits"));
    const vb::Value logout = scalar(QStringLiteral("SELECT LogoutAt FROM Visits"));
    ASSERT_TRUE(vb::IsDate(alert)) << alert.debugText().toStdString();
    EXPECT_EQ(vb::Format(alert, QStringLiteral("yyyy-mm-dd hh:nn:ss")), QStringLiteral("2026-12-17 17:30:00"));
    const vb::Value suspect = mdlGantroCommon::SuspectStillInGet(conn);
    const vb::Value autoLogout = mdlGantroCommon::SystemAutoLogoutGet(conn);
    ASSERT_TRUE(vb::IsNumeric(suspect) && vb::IsNumeric(autoLogout));
    const double expectedLogout =
        vb::CDate(alert).serial + vb::CDbl(suspect) / 1440.0 + vb::CDbl(autoLogout) / 24.0;
    ASSERT_TRUE(vb::IsDate(logout)) << logout.debugText().toStdString();
    EXPECT_NEAR(vb::CDate(logout).serial, expectedLogout, 1.0 / 86400.0);
    // A second check finds nothing to change.
    EXPECT_TRUE(mdlGantroCommon::GantroVisitLogoutsCheck(conn, visit, mdlGantroCommon::LogoutScopeVisit, false));
    EXPECT_NEAR(vb::CDate(scalar(QStringLiteral("SELECT LogoutAt FROM Visits"))).serial, vb::CDate(logout).serial, 1e-9);

    // The snapshot in the picture store.
    EXPECT_GT(mdlGTAppsPictureUtils::PicFormatGet(ann), 0);

    // Printed once through the printer seam; the badge's barcode reads back.
    EXPECT_TRUE(printed);
    EXPECT_NE(count(QStringLiteral("SELECT BadgePrinted FROM Badges")), 0);
    ASSERT_EQ(printer.records().size(), 1u);
    const print::PrintRecord& r = printer.records().back();
    EXPECT_EQ(r.kind, print::PrintRecord::Print);
    EXPECT_EQ(scanBarcodes(pdfFirstPage(r.pdfFile)),
              QStringList{mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badge))});

    // Opened again on the new visit: an open visit, editable, no "Multiple Entry".
    frmGantroVisitAE& again = window(vb::Value(visit));
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Edit Visit"));
    EXPECT_EQ(again.strip()->Style(), 0);
    EXPECT_TRUE(again.chkMultiEntry()->isHidden());
    EXPECT_EQ(again.pickLists().companyNameBox()->text(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(list(again, VisitPickLists::Visitors)->boundText(), QString::number(ann));
    EXPECT_EQ(again.lblBadgeMessage()->text(), mdlGantroCommon::RPTBadgeBarcodeText(vb::Value(badge)));
    EXPECT_TRUE(again.imgSnapshot(0)->hasPicture());
}

TEST_P(VisitDialogTest, QuickSearchCriteriaAreDataAndWildcardsAreTheOperatorsOwn)
{
    // Beside each name that should match stands one that would match too if
    // a typed character were taken as a wildcard of the database's own.
    const char* names[] = {"!cme Supplies", "100% Cotton", "1000 Cotton", "a_b Ltd", "axb Ltd", "o'brien Ltd",
                           "O'Brien & Co", "Obrien Partners", "Zeta ltd", "Ltd Holdings", "Back\\slash Ltd",
                           "[a]cme Trading"};
    for (const char* n : names) {
        QString quoted = QString::fromLatin1(n);
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql(QStringLiteral("INSERT INTO Companies (CompanyName) VALUES ('%1')").arg(quoted));
    }
    QStringList every;
    for (const char* n : names)
        every << QString::fromLatin1(n);
    every << QStringLiteral("Acme Ltd") << QStringLiteral("Our Organisation");

    const struct {
        const char* criteria;
        QStringList expected;
    } cases[] = {
        {"*", every},
        {"a*", {QStringLiteral("Acme Ltd"), QStringLiteral("a_b Ltd"), QStringLiteral("axb Ltd")}},
        {"o'b*", {QStringLiteral("o'brien Ltd"), QStringLiteral("O'Brien & Co")}},
        {"100%*", {QStringLiteral("100% Cotton")}},
        {"a_b*", {QStringLiteral("a_b Ltd")}},
        {"*ltd", {QStringLiteral("Acme Ltd"), QStringLiteral("a_b Ltd"), QStringLiteral("axb Ltd"),
                  QStringLiteral("o'brien Ltd"), QStringLiteral("Zeta ltd"), QStringLiteral("Back\\slash Ltd")}},
        {"?cme*", {QStringLiteral("!cme Supplies"), QStringLiteral("Acme Ltd")}},
        {"[a]*", {QStringLiteral("[a]cme Trading")}},
        {"back\\*", {QStringLiteral("Back\\slash Ltd")}},
        {"#00%*", {QStringLiteral("100% Cotton")}},
        {"zz*", {}},
    };
    frmGantroVisitAE& w = window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criteria);
        quickSearch(w, QString::fromLatin1(c.criteria));
        EXPECT_EQ(sortedNoCase(gridNames(w)), sortedNoCase(c.expected));
    }
    EXPECT_TRUE(prompts.records().empty()) << boxes().join(QLatin1Char('\n')).toStdString();
    // The search read only: nothing was written.
    EXPECT_EQ(rows("Companies"), qint32(std::size(names)) + 2);
}
