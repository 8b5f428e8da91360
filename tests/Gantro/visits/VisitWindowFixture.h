/*
 * Tests the real visit window by pointing the program's globals at test resources and then acting
 * on its controls as an operator would. The window's constructor takes no arguments, so SetUp must
 * fill MainConnection, the settings and the picture folder before a window is built. window() and
 * historicWindow() build windows and keep them alive until TearDown, which destroys them before it
 * resets the connection. The static helpers reach controls by object name or through pickLists();
 * those that take any window type work on each window offering the same accessors.
 */
#pragma once
// The visit dialog's window on a real data file: the program's MainConnection
// is the test's, the data folder holds the stock pictures and the picture
// store, printing goes to PDF files through the printer seam, the camera is
// the test-pattern device, and every box and modal dialog goes through the
// prompt recorder.

#include "tests/Gantro/visits/VisitAEFixture.h"
#include "tests/support/TestSupport.h"

#include "BaseUI/WySolvaneUIGizmos/ActionStrip.h"
#include "BaseUI/WySolvaneUIGizmos/QuickSearchUI.h"
#include "Gantro/badges/GantroBadgeLayouts.h"
#include "Gantro/badges/mdlGTAppsPictureUtils.h"
#include "Gantro/common/GantroGlobals.h"
#include "Gantro/common/GantroPictureFolder.h"
#include "Gantro/visits/frmGantroVisitAE.h"
#include "platform/devices/CameraTestPattern.h"
#include "platform/print/Printer.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateInput.h"
#include "platform/ui/DropDownList.h"
#include "platform/ui/LockableControls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TimeInput.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace visits_test {

using GantroVisits::frmGantroVisitAE;
using GantroVisits::VisitPickLists;

// Follows the engine chosen at compile time and goes into output names, so the results of the two
// builds do not overwrite each other.
inline QString engineName()
{
#ifdef GANTRO_TEST_POSTGRESQL
    return QStringLiteral("pg");
#else
    return QStringLiteral("sqlite");
#endif
}

class VisitWindowFixture : public VisitAEFixture {
protected:
    void SetUp() override
    {
        VisitAEFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ui::setProgramTitle(QStringLiteral("Gantro"));
        mdlGantroCommon::MainConnection = conn;
        // A fatal failure in SetUp keeps the test body from running, so no window is opened
        // without its folder or stock pictures.
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("RPXFiles")));
        auto& s = mdlGantroCommon::CurrentSettings;
        // The slash is added because QTemporaryDir gives its path without one.
        s.DataPath = folder.path() + QLatin1Char('/');
        QString pictureError;
        ASSERT_TRUE(mdlGTAppsPictureUtils::PicStockPicturesCreate(folder.path(), nullptr, &pictureError))
            << pictureError.toStdString();
        mdlGantroCommon::PicCacheDirSet(folder.path());
        s.InstallationSiteID = 7;
        s.Region = 1;
        s.BadgeFormat = mdlGantroBadges::BadgeLayoutA;
        s.BadgesDeviceName = QStringLiteral("<Default>");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's name has a suffix after a slash. Only the part before it is kept,
        // so "Name/0" on SQLite prints into visits/sqlite/Name.
        printer.setOutputFolder(QDir(testOutputDir(QStringLiteral("visits")))
                                    .filePath(engineName() + QLatin1Char('/') + QString::fromLatin1(info->name()).section(QLatin1Char('/'), 0, 0)));
    }

    void TearDown() override
    {
        // The windows go while MainConnection is still the test's connection; only then is it
        // replaced by an empty one.
        windows.clear();
        mdlGantroCommon::MainConnection = mdlWyADOUtils::ADOConnectionInfo{};
        VisitAEFixture::TearDown();
    }

    // A window set up as the launcher sets it up (not shown).
    frmGantroVisitAE& window(const vb::Value& visitId = vb::Value::null())
    {
        windows.push_back(std::make_unique<frmGantroVisitAE>());
        frmGantroVisitAE& w = *windows.back();
        // The flags are cleared before the id is set, so whatever loading the visit does to them
        // is kept.
        w.setDataChanged(false);
        w.setBadgePrinted(false);
        w.setVisitID(visitId);
        return w;
    }
    frmGantroVisitAE& historicWindow(const vb::Value& historicId)
    {
        windows.push_back(std::make_unique<frmGantroVisitAE>());
        frmGantroVisitAE& w = *windows.back();
        w.setDataChanged(false);
        w.setBadgePrinted(false);
        w.setHistoricID(historicId);
        return w;
    }

    template <typename T = QWidget>
    static T* child(QWidget& w, const QString& name)
    {
        // A missing child is noted as a failure but still returned as null, so the caller checks
        // it before use, as quickSearch does.
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static ui::DropDownList* list(auto& w, int index) { return w.pickLists().tcbVisit(index); }

    // (The helpers below serve the visit and booking windows alike.)
    // The operator types criteria into the quick search and presses Enter.
    static void quickSearch(auto& w, const QString& criteria)
    {
        auto* combo = child<QComboBox>(w, QStringLiteral("cboQuickSearch"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Emptied first, so earlier criteria do not run into the keys typed next.
        combo->clearEditText();
        QTest::keyClicks(combo, criteria);
        QTest::keyClick(combo, Qt::Key_Return);
    }
    // Finds the column by its data field, not by position. Names come in row order, so an index in
    // this list is also the grid row, which doubleClickCompany relies on.
    static QStringList gridNames(auto& w)
    {
        QStringList names;
        ui::DataGrid* grid = w.pickLists().tdbVIS();
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->column(c).dataField() != QLatin1String("CompanyName"))
                continue;
            for (long r = 0; r < grid->rowCount(); ++r)
                names << vb::CStr(grid->cellAt(r, c));
        }
        return names;
    }
    // The operator double-clicks the company's row in the grid.
    static void doubleClickCompany(auto& w, const QString& name)
    {
        ui::DataGrid* grid = w.pickLists().tdbVIS();
        const QStringList names = gridNames(w);
        const int row = int(names.indexOf(name));
        // Without the company the index is -1. The assertion leaves only this helper, and the test
        // that called it goes on.
        ASSERT_GE(row, 0) << name.toStdString() << " not in " << names.join(QLatin1Char('|')).toStdString();
        QTableView* view = grid->view();
        // Ends on the last visible column: with column 0 hidden and 1 and 2 shown it gives 2. A
        // hidden column has no area to click.
        int column = 0;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                column = c;
        const QRect cell = view->visualRect(view->model()->index(row, column));
        ASSERT_TRUE(cell.isValid());
        // A real double-click begins with a plain click, so the row is clicked once before the
        // double-click is sent.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The operator types into an input and leaves it.
    static void typeInto(ui::NullableInput& in, const QString& text)
    {
        in.lineEdit()->setFocus();
        // Selecting everything makes the typed text replace the old value instead of joining it.
        in.lineEdit()->selectAll();
        QTest::keyClicks(in.lineEdit(), text);
        in.commitText();
    }
    void savePicture(QWidget& w, const QString& name)
    {
        // Shown and given a turn of the event loop, so the layout is settled before the window is
        // grabbed.
        w.show();
        QApplication::processEvents();
        const QString path = QDir(testOutputDir(QStringLiteral("visits"))).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
    }

    vb::Value scalarAt(const QString& statement) { return scalar(statement); }

    // Declared before windows, so the folder outlives them.
    QTemporaryDir folder;
    print::PrintRecorder printer;
    std::vector<std::unique_ptr<frmGantroVisitAE>> windows;
};

} // namespace visits_test
