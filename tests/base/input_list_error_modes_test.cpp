// How the input, list and standard-control procedures report what they trap:
// the inputs' procedures neither show nor log, the lists' log a line without
// a box, and the combo box's sync shows the box.

#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyTrueDBInputUtilsADO.h"
#include "base/mdlWyTrueDBList6xOleDBUtils.h"
#include "base/mdlWyVBControlsUtilsADO.h"
#include "platform/ui/Clock.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/Prompt.h"
#include "tests/platform/ui/HostListFixture.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using vb::Value;
namespace er = mdlWyBaseErrorReport;

namespace {

// The report module keeps its set-up outside this object, so it is reset both before and after a
// test. Otherwise one test's log folder, deleted with its QTemporaryDir, would still be set for
// the next.
class ErrorModesTest : public HostListFixture {
protected:
    void SetUp() override
    {
        HostListFixture::SetUp();
        er::ErrReportResetForTesting();
        ASSERT_TRUE(logDir.isValid());
        er::ErrReportSetup(Value("Gantro"), Value(true), Value(logDir.path()));
    }
    void TearDown() override
    {
        er::ErrReportResetForTesting();
        HostListFixture::TearDown();
    }
    // Gives a null string when the file cannot be opened, which is how a test sees that nothing
    // was logged. A null QString compares equal to an empty one.
    QString log() const
    {
        QFile f(logDir.path() + QStringLiteral("/Err-2411.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir logDir;
    // The month is part of the log's name: November 2024 gives the 2411 that log() reads. Changing
    // this date to another month means changing the name there too.
    ui::ScopedFixedClock clock{QDateTime(QDate(2024, 11, 5), QTime(9, 0))};
    ui::PromptRecorder prompts;
    er::ScopedInIDE delivered{false};
};

} // namespace

TEST_P(ErrorModesTest, InputProceduresNeitherShowNorLogWhatTheyTrap)
{
    auto dc = hostControl();
    ui::DateInput input;
    input.setDataField(QStringLiteral("NoSuchField"));
    mdlWyTrueDBInputUtilsADO::TDBInputControlCheckRO(dc.get(), input);
    EXPECT_FALSE(mdlWyTrueDBInputUtilsADO::TDBInputControlSetValue(input, Value("no date"), false));
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_EQ(log(), QString());
}

TEST_P(ErrorModesTest, ListProceduresLogALineWithoutABoxAndGoOn)
{
    auto dc = hostControl();
    ui::DropDownList list;
    list.setDataSource(dc.get());
    list.setListField(QStringLiteral("HostName"));
    list.setBoundColumn(QStringLiteral("NoSuchField"));
    list.rebind();
    // The Find names a field the recordset lacks: trapped and logged.
    mdlWyTrueDBList6xOleDBUtils::TDBComboSetSelected(dc.get(), list, QStringLiteral("7"), false);
    EXPECT_EQ(prompts.count(), 0u);
    EXPECT_TRUE(log().contains(QStringLiteral("Title=TDBComboSetSelected;"))) << log().toStdString();
    // 3265 is ADO's number for an item not found in a collection, here the missing field.
    EXPECT_TRUE(log().contains(QStringLiteral("Error=3265;"))) << log().toStdString();
}

TEST_P(ErrorModesTest, ComboSyncShowsItsErrorInABox)
{
    ui::ComboBox combo;
    combo.addEntry(QStringLiteral("Full Time"), 1);
    // 1e12 lies far beyond 2,147,483,647, the top of a 32-bit integer, so it cannot match the
    // entry's data of 1. The sync must return false and, unlike the list procedures, show a box as
    // well as log.
    EXPECT_FALSE(mdlWyVBControlsUtilsADO::VBComboSyncEntry(combo, Value(1e12)));
    ASSERT_EQ(prompts.count(), 1u);
    EXPECT_EQ(prompts.last().title, QStringLiteral("VBComboSyncEntry"));
    EXPECT_TRUE(log().contains(QStringLiteral("Title=VBComboSyncEntry;")));
}

GANTRO_DB_TEST_ENGINES(ErrorModesTest);
