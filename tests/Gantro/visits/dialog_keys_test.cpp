// Keys in the visit and booking dialogs: Enter in an input presses no
// button (no button of either dialog is a default, nor becomes one by taking
// the focus), so it opens no editor, camera or question. The same body runs
// on PostgreSQL from pg/.

#include "tests/Gantro/visits/VisitWindowFixture.h"

#include "Gantro/visits/frmGantroBookingAE.h"
#include "platform/devices/Camera.h"

#include <QPlainTextEdit>

#include <functional>

using namespace visits_test;
using GantroVisits::frmGantroBookingAE;

namespace {

class DialogKeysTest : public VisitWindowFixture {
protected:
    // Where the operator presses Enter: the widget that holds the keyboard
    // focus while the input is being typed into.
    static QWidget* keyTarget(QWidget* input)
    {
        if (auto* in = qobject_cast<ui::NullableInput*>(input))
            return in->lineEdit();
        if (auto* grid = qobject_cast<ui::DataGrid*>(input))
            return grid->view();
        if (auto* combo = qobject_cast<QComboBox*>(input); combo && combo->lineEdit())
            return combo->lineEdit();
        return input;
    }

    // A new record with Acme's Ann chosen as the operator chooses her, and
    // the dialog widened, so that every button Enter used to reach is there.
    void chooseAnn(GantroVisits::VisitDialogFrame& w)
    {
        const qint32 ann = addVisitor(QStringLiteral("Ann Smith"), acme);
        w.show();
        quickSearch(w, QStringLiteral("ac*"));
        doubleClickCompany(w, QStringLiteral("Acme Ltd"));
        list(w, VisitPickLists::Visitors)->setBoundText(QString::number(ann));
        w.NewClicked();
        ASSERT_TRUE(w.pickLists().cmdAdd(0)->isEnabled());
    }

    // Enter in each input of a shown dialog: nothing opens, the dialog stays.
    void enterInEach(QDialog& dialog, const std::vector<std::pair<const char*, QWidget*>>& inputs)
    {
        dialog.show();
        QApplication::processEvents();
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        }
        for (const auto& [name, input] : inputs) {
            SCOPED_TRACE(name);
            ASSERT_NE(input, nullptr);
            QWidget* target = keyTarget(input);
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Return);
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(prompts.count(), 0u) << boxes().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(dialog.isVisible());
            prompts.clear();
        }
    }
};

} // namespace
GANTRO_DB_TEST_ENGINES(DialogKeysTest);

TEST_P(DialogKeysTest, EnterInAnInputOfTheVisitDialogOpensNothing)
{
    frmGantroVisitAE& w = window();
    ASSERT_NO_FATAL_FAILURE(chooseAnn(w));
    ASSERT_TRUE(w.ttmTime(4)->isVisibleTo(&w));
    ASSERT_FALSE(w.ttmTime(4)->readOnly());
    typeInto(*w.ttmTime(4), QStringLiteral("17:30"));
    VisitPickLists& l = w.pickLists();
    enterInEach(w, {{"quick search", l.qscCompany()->findChild<QComboBox*>(QStringLiteral("cboQuickSearch"))},
                    {"company grid", l.tdbVIS()},
                    {"visitor list", l.tcbVisit(VisitPickLists::Visitors)},
                    {"host list", l.tcbVisit(VisitPickLists::Hosts)},
                    {"function list", l.tcbVisit(VisitPickLists::Functions)},
                    {"visit type list", l.tcbVisit(VisitPickLists::VisitTypes)},
                    {"vehicle registration", w.txtVehicleReg()},
                    {"date in", w.tdtTime(0)},
                    {"time in", w.ttmTime(0)},
                    {"date out", w.tdtTime(1)},
                    {"time out", w.ttmTime(1)},
                    {"multiple entry", w.chkMultiEntry()},
                    {"site list", l.tcbVisit(VisitPickLists::Sites)},
                    {"badge valid from", w.tdtTime(2)},
                    {"badge expiry", w.tdtTime(3)},
                    {"expected leave", w.ttmTime(4)},
                    {"next day", w.chkNextDay()}});
    EXPECT_EQ(w.ttmTime(4)->lineEdit()->text(), QStringLiteral("17:30"));
}

TEST_P(DialogKeysTest, EnterInAnInputOfTheBookingDialogOpensNothing)
{
    frmGantroBookingAE w;
    w.setBookingID(vb::Value::null());
    w.setDataChanged(false);
    w.setReadOnly(false);
    w.setBadgePrinted(false);
    ASSERT_NO_FATAL_FAILURE(chooseAnn(w));
    typeInto(*w.ttmTime0(), QStringLiteral("15:45"));
    VisitPickLists& l = w.pickLists();
    enterInEach(w, {{"quick search", l.qscCompany()->findChild<QComboBox*>(QStringLiteral("cboQuickSearch"))},
                    {"company grid", l.tdbVIS()},
                    {"visitor list", l.tcbVisit(VisitPickLists::Visitors)},
                    {"host list", l.tcbVisit(VisitPickLists::Hosts)},
                    {"function list", l.tcbVisit(VisitPickLists::Functions)},
                    {"visit type list", l.tcbVisit(VisitPickLists::VisitTypes)},
                    {"booked date", w.tdtTime(0)},
                    {"booked time", w.ttmTime0()},
                    {"site list", l.tcbVisit(VisitPickLists::Sites)},
                    {"badge valid from", w.tdtTime(1)},
                    {"badge expiry", w.tdtTime(2)}});
    EXPECT_EQ(w.ttmTime0()->lineEdit()->text(), QStringLiteral("15:45"));
    EXPECT_EQ(rows("Bookings"), 0);
}
