// The visitor editor bars a visitor and expires her badges in one
// transaction. Its connection cut as the COMMIT goes out (a proxy between the
// desk and the server, tests/support/PgCuttingProxy.h): the save fails with
// its box, nothing of it is stored, the transaction has ended, and the next
// OK opens the data file again and bars her.

#define GANTRO_TEST_POSTGRESQL 1

#include "tests/Gantro/editors/EditorDbFixture.h"
#include "tests/support/PgCuttingProxy.h"
#include "tests/support/ShellTestSupport.h"

#include "Gantro/common/GantroDataFile.h"
#include "Gantro/common/GantroSettings.h"
#include "Gantro/editors/frmGantroVisitorAE.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class VisitorBarCutTest : public EditorDbFixture {
protected:
    void SetUp() override
    {
        EditorDbFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        proxy_ = std::make_unique<PgCuttingProxy>(pgServer().host, pgServer().port);
        ASSERT_TRUE(proxy_->start()) << proxy_->error().toStdString();
        ASSERT_TRUE(folder_.isValid());
        // The data file as the desk knows it: through the proxy.
        ASSERT_TRUE(shell_.useDataFolderThrough(*proxy_, folder_.path(), pgDatabaseName(), pgServer().user, password()));
        mdlGantroCommon::MainConnection = mdlWyADOUtils::ADOConnectionInfo{};
        ASSERT_TRUE(mdlGantroCommon::MainDBOpen(mdlGantroCommon::MainConnection));
        setOperatorLevel(95);
    }
    void TearDown() override
    {
        mdlWyADOUtils::WyADOConnectionClose(mdlGantroCommon::MainConnection, false);
        EditorDbFixture::TearDown();
        proxy_.reset();
    }

    ScopedShellState shell_;
    std::unique_ptr<PgCuttingProxy> proxy_;
    QTemporaryDir folder_;
};

TEST_P(VisitorBarCutTest, ABarCutAtItsCommitStoresNothingAndTheNextOKBarsHer)
{
    const qint32 acme = addCompany(QStringLiteral("Acme"));
    sql(QStringLiteral("INSERT INTO Visitors (VisitorName, CompanyID) VALUES ('Eve Black', %1)").arg(acme));
    const qint32 eve = lastKey(QStringLiteral("VisitorID"), QStringLiteral("Visitors"));
    const qint32 badge = addBadge(eve);
    const auto barredFlag = [&] {
        return count(QStringLiteral("SELECT CAST(IsBarred AS INTEGER) FROM Visitors WHERE VisitorID = %1").arg(eve));
    };
    const auto expired = [&] { return count(QStringLiteral("SELECT IsExpired FROM Badges WHERE BadgeID = %1").arg(badge)); };

    mdlGantroEditors::frmGantroVisitorAE form;
    form.setDataChanged(false);
    form.setReadOnly(false);
    form.setCompanyID(vb::Value(acme));
    form.setVisitorID(vb::Value(eve));
    form.show();
    auto* barred = form.findChild<QCheckBox*>(QStringLiteral("chkBarred(13)"));
    ASSERT_NE(barred, nullptr);
    QTest::mouseClick(barred, Qt::LeftButton);
    ASSERT_TRUE(barred->isChecked());

    prompts.clear();
    proxy_->cutBefore("COMMIT");
    form.OKClicked();
    ASSERT_EQ(proxy_->cuts(), 1) << "the cut at the commit never fell";
    EXPECT_TRUE(form.isVisible()) << "the entries stay";
    EXPECT_EQ(boxesWithText(QStringLiteral("Save failed - please try again or contact system adminstrator of the problem persists")), 1);
    EXPECT_EQ(mdlGantroCommon::MainConnection.TransactionDepth, 0);
    EXPECT_EQ(barredFlag(), 0);
    EXPECT_EQ(expired(), 0);

    // The same OK again: the data file is opened again and she is barred.
    prompts.clear();
    form.OKClicked();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(barredFlag(), -1);
    EXPECT_EQ(expired(), -1);
}

} // namespace

GANTRO_DB_TEST_ENGINES(VisitorBarCutTest);
