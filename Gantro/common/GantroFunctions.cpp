/*
 * Adds and renames rows of the Functions table through input boxes. Both routes clean the typed
 * name with functionName, open an updatable recordset on the row concerned and write through it.
 * Their database steps run under an ErrTrap, and a failure ends in a block that reports it,
 * cancels the pending row and resets the result before the recordset is closed. Uniqueness rests
 * on the table's index, since a look-up alone cannot stop two desks from saving the same name.
 */
#include "Gantro/common/GantroFunctions.h"

#include "base/ErrTrap.h"
#include "base/WyPathForm.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "entities/EntityFrame.h"
#include "platform/ui/Prompt.h"

namespace mdlGantroCommon {

using namespace mdlWyADOUtils;
using mdlGantroEntities::CRLF;

namespace {

constexpr int kNameLength = 32;

// The answer as the table keeps it: blanks trimmed, at most 32 characters,
// and trimmed again so a cut inside a run of blanks leaves none at the end.
QString functionName(const QString& answer)
{
    QString name = WyPathForm::trimBlanks(answer);
    // With 31 letters, a blank and more text, the cut at 32 ends in the blank and the second trim
    // leaves 31 characters.
    if (name.size() > kNameLength)
        name = WyPathForm::trimBlanks(name.left(kNameLength));
    return name;
}

QString selectSQL(const QString& where)
{
    return QStringLiteral("SELECT FuncID, FunctionName") + CRLF() + QStringLiteral("FROM Functions") + CRLF()
        + QStringLiteral("WHERE (") + where + QStringLiteral(")");
}

RecordsetPtr openUpdatable(ADOConnectionInfo& connection, const QString& sql)
{
    return WyADORecordsetGetUpdatable(connection, sql, WyADOCursorClientKeyset, true, ado::adLockOptimistic);
}

} // namespace

vb::Value FunctionADD(ADOConnectionInfo& connection, bool& changed)
{
    vb::Value result = vb::Value::null();
    changed = false;
    const QString name = functionName(ui::InputBox(QStringLiteral("Enter the new function name") + CRLF()
                                                       + QStringLiteral("32 characters max"),
                                                   QStringLiteral("Function Name"), QString()));
    // A cancelled box or one holding only blanks ends here, before the database is touched, with
    // changed false and a null result.
    if (name.isEmpty())
        return result;

    ErrTrap trap(ErrTrap::StopAtFirst);
    RecordsetPtr rs;
    trap.step([&] {
        rs = openUpdatable(connection, selectSQL(mdlWyBaseSQLUtils::SQLText(vb::Value(name),
                                                                            vb::Value(QStringLiteral("FunctionName")))));
    });
    if (!trap.failed() && WyADORecordsetIsOpen(rs, false)) {
        if (!rs->eof()) {
            QString stored;
            trap.step([&] { stored = mdlWyBaseStringUtils::StrFromVar(rs->value(QStringLiteral("FunctionName"))); });
            ui::MsgBox(QStringLiteral("Function name '") + stored + QStringLiteral("' already exists"), ui::vbInformation,
                       QStringLiteral("Functions"));
        } else {
            // Set before the insert is tried and not taken back by the failure block, so true can
            // come with a null result.
            changed = true;
            trap.step([&] { rs->addNew(); });
            trap.step([&] { rs->setValue(QStringLiteral("FunctionName"), vb::Value(name)); });
            // Another desk may have added the name since the look-up: the
            // unique index refuses the second, and that is reported here.
            trap.step([&] { rs->update(); });
            // FuncID is not set by this code, so it is read back only after update has stored the
            // row.
            trap.step([&] { result = vb::Value(mdlWyBaseNumberUtils::NumToLong(rs->value(QStringLiteral("FuncID")))); });
        }
    }
    if (trap.failed()) {
        trap.report(QStringLiteral("FunctionADD"), vb::Value::missing(), vb::Value(false));
        mdlGantroEntities::EntityCancelPending(rs);
        result = vb::Value::null();
    }
    WyADOObjectClose(rs);
    return result;
}

bool FunctionEDIT(ADOConnectionInfo& connection, const vb::Value& funcId)
{
    bool result = false;
    if (!mdlGantroEntities::GenericREFIsSet(funcId)) {
        ui::MsgBox(QStringLiteral("Please select a function."), ui::vbInformation, QString());
        return false;
    }
    ErrTrap trap(ErrTrap::StopAtFirst);
    RecordsetPtr rs;
    trap.step([&] {
        rs = openUpdatable(connection, selectSQL(mdlGantroEntities::GenericREFWhereTerm(funcId, QStringLiteral("FuncID"))));
    });
    // A row is needed here, whereas FunctionADD treats an empty recordset as its normal case and
    // tests eof itself.
    if (!trap.failed() && WyADORecordsetIsOpen(rs, true)) {
        QString current;
        trap.step([&] { current = mdlWyBaseStringUtils::StrFromVar(rs->value(QStringLiteral("FunctionName"))); });
        // After a failed read no box is shown: the empty name skips the write and the failure
        // block reports the error.
        const QString name = trap.failed()
            ? QString()
            : functionName(ui::InputBox(QStringLiteral("Edit function name>") + CRLF() + QStringLiteral("32 characters max"),
                                        QStringLiteral("Function Name"), current));
        if (!name.isEmpty()) {
            // Confirming the old name unchanged also saves and returns true; a refused save turns
            // the result back to false below.
            result = true;
            trap.step([&] { rs->setValue(QStringLiteral("FunctionName"), vb::Value(name)); });
            // A name another function has is refused by the unique index.
            trap.step([&] { rs->update(); });
        }
    }
    if (trap.failed()) {
        trap.report(QStringLiteral("FunctionEDIT"), vb::Value::missing(), vb::Value(false));
        mdlGantroEntities::EntityCancelPending(rs);
        result = false;
    }
    WyADOObjectClose(rs);
    return result;
}

} // namespace mdlGantroCommon
