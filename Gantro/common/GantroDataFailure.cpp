/*
 * Ties a failure told to the operator to its cause in the error log. A caller takes a mark before
 * its operation; after a failure the mark separates this operation's errors from older ones, the
 * cause is looked up and logged, and then the box is shown. The mark must come first, because
 * taking it also clears the connection's errors.
 */
#include "Gantro/common/GantroDataFailure.h"

#include "base/mdlWyBaseErrorReport.h"
#include "platform/ado/Connection.h"
#include "platform/ui/Prompt.h"

namespace mdlGantroCommon {

quint64 DataFailureMark(mdlWyADOUtils::ADOConnectionInfo& connection)
{
    if (connection.Connection)
        connection.Connection->clearErrors();
    return mdlWyBaseErrorReport::ErrReportMark();
}

vb::RuntimeError DataFailureCause(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark)
{
    // The reporter is asked first; the connection's own errors serve only when nothing was
    // reported since the mark.
    if (const std::optional<vb::RuntimeError> reported = mdlWyBaseErrorReport::ErrReportFirstSince(mark))
        return *reported;
    // The errors the connection holds came after the mark (it forgot the
    // earlier ones), or it is not open.
    return mdlWyADOUtils::WyADOFailureCause(connection);
}

void DataFailureLog(const vb::RuntimeError& cause, const QString& location, const QString& text)
{
    QString doing = QStringLiteral("Doing=") + text;
    if (!cause.description.isEmpty())
        doing += QStringLiteral(" - ") + cause.description;
    mdlWyBaseErrorReport::ErrLogWrite(cause, location, vb::Value(doing), vb::Value::null());
}

vb::RuntimeError DataFailureLog(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark,
                                const QString& location, const QString& text)
{
    const vb::RuntimeError cause = DataFailureCause(connection, mark);
    // Number 0 means the engine gave no error, so nothing is logged, yet DataFailureBox still
    // shows its text.
    if (cause.number != 0)
        DataFailureLog(cause, location, text);
    return cause;
}

void DataFailureBox(const mdlWyADOUtils::ADOConnectionInfo& connection, quint64 mark, const QString& location,
                    const QString& text, const QString& title)
{
    DataFailureLog(connection, mark, location, text);
    ui::MsgBox(text, ui::vbExclamation | ui::vbOKOnly, title);
}

} // namespace mdlGantroCommon
