/*
 * Runs a search window for a host: it owns the window, the criteria and the database connection,
 * runs the host's statement and shows the rows in the grid. The host connects through
 * setDBConnect, then gives a statement to SetGridSQL; SQLUpdate turns a leading TOP into LIMIT for
 * some providers, fetches the rows, loads them and puts the stored column settings on again.
 * Search and clear requests from the window come out as the signals Searched and Cleared. Shutdown
 * takes everything down in a fixed order and also runs from the destructor.
 */
#include "UI/WyDialogs/SuperSearch.h"

#include "UI/WyDialogs/WyDialogs2x.h"
#include "UI/WyDialogs/frmSS.h"
#include "base/ErrTrap.h"
#include "base/mdlWyBaseErrorReport.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DoEvents.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QComboBox>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint32 kErrorBase = qint32(0x80040000u);
const QString kDialog = QStringLiteral("WyDialogsDLL::SuperSearch.Dialog");

QString dialogSource(const char* member)
{
    return kDialog + QLatin1Char('-') + QString::fromLatin1(member);
}

[[noreturn]] void raiseObjectNotSet()
{
    throw vb::RuntimeError(vb::errObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
}

// Every call here is made from inside a catch block, while the exception to be read is still the
// current one.
vb::RuntimeError currentError()
{
    return ErrTrap::currentError();
}

} // namespace

SuperSearch::SuperSearch(QObject* parent) : QObject(parent), SSCriterionSlots(nullptr)
{
    // The window, loaded hidden; its Parent is this object.
    auto* form = new frmSS();
    form->SetParent(this);
    form_ = form;
    // The base class keeps its own pointer to the window for the criterion rows, so both pointers
    // are set here and both are emptied in Shutdown.
    setForm(form);
    connect(form, &frmSS::searchRequested, this, &SuperSearch::RaiseSearched);
    connect(form, &frmSS::clearRequested, this, &SuperSearch::RaiseCleared);
    criteria_ = std::make_shared<SSCriteria>(this);
    DestroyDBStuff();
}

SuperSearch::~SuperSearch()
{
    Shutdown();
}

frmSS* SuperSearch::form() const
{
    return form_.data();
}

// Raises the object-not-set error once the window is gone, where form() gives null instead.
frmSS& SuperSearch::requireForm() const
{
    if (!form_)
        raiseObjectNotSet();
    return *form_;
}

// ---- flags and captions ---------------------------------------------------------

void SuperSearch::setAllowMultiSelect(bool allow)
{
    // Fetched before the flag changes: when the window is gone the call raises and the flag keeps
    // its old value. The next two setters follow the same order.
    frmSS& form = requireForm();
    allowMultiSelect_ = allow;
    form.tgdSS()->setMultiSelect(allow ? ui::DataGrid::MultiSelectSimple : ui::DataGrid::MultiSelectNone);
}

void SuperSearch::setAllowPrint(bool allow)
{
    frmSS& form = requireForm();
    allowPrint_ = allow;
    form.AllowPrint(allow);
}

void SuperSearch::setAllowTopPredicate(bool allow)
{
    frmSS& form = requireForm();
    allowTopPredicate_ = allow;
    form.cboTop()->setEnabled(allow);
}

QString SuperSearch::TopPredicate() const
{
    // With the predicate switched off the window is not asked at all, so this also works after
    // Shutdown. The other results start with a blank and can follow the word SELECT directly.
    if (!allowTopPredicate_)
        return QString();
    const QComboBox* top = requireForm().cboTop();
    const int data = top->currentIndex() < 0 ? 0 : top->currentData().toInt();
    switch (data) {
    case 1: return QStringLiteral(" TOP 10");
    case 2: return QStringLiteral(" TOP 10 PERCENT");
    case 3: return QStringLiteral(" TOP 25");
    case 4: return QStringLiteral(" TOP 25 PERCENT");
    case 5: return QStringLiteral(" TOP 500");
    default: return QStringLiteral(" ALL");
    }
}

QString SuperSearch::Caption() const
{
    return requireForm().windowTitle();
}

void SuperSearch::setCaption(const QString& caption)
{
    requireForm().setWindowTitle(caption);
}

void SuperSearch::setVerbose(SuperSearchVerboseConstants level)
{
    // Stored first because verboseMessage tests it: the new level decides whether its own notice
    // is shown.
    verbose_ = level;
    if (level == wyVerboseLow)
        verboseMessage(QStringLiteral("Verbosity set to LOW"), false);
    else if (level == wyVerboseHigh)
        verboseMessage(QStringLiteral("Verbosity set to HIGH"), false);
}

void SuperSearch::verboseMessage(const QString& text, bool high) const
{
    if (verbose_ == wyVerboseOff || (high && verbose_ != wyVerboseHigh))
        return;
    ui::MsgBox(text, ui::vbInformation | ui::vbOKOnly,
               kDialog + (high ? QStringLiteral("-Verbose Message (High)") : QStringLiteral("-Verbose Message (Low)")));
}

vb::Value SuperSearch::Version(bool inDigitsOnly) const
{
    // The short form still begins with "v": version 2.1.7 gives "v2.1.7", the long form
    // "WyDialogsDLL::SuperSearch.Dialog-v2.1.7".
    const QString digits = QStringLiteral("v%1.%2.%3")
                               .arg(WyDialogs2x::FileVersionMajor())
                               .arg(WyDialogs2x::FileVersionMinor())
                               .arg(WyDialogs2x::FileVersionRevision());
    return vb::Value(inDigitsOnly ? digits : kDialog + QLatin1Char('-') + digits);
}

// ---- criteria and grid ----------------------------------------------------------

void SuperSearch::ClearCriteria()
{
    const QString location = dialogSource("ClearCriteria");
    const auto report = [&](const char* doing) {
        mdlWyBaseErrorReport::ErrReport(currentError(), location, vb::Value(QString::fromLatin1(doing)));
    };
    // After Shutdown there are no criteria to reach: the caller learns it.
    if (shutDown_ && !criteria_)
        raiseObjectNotSet();
    int count = 0;
    try {
        if (!criteria_)
            raiseObjectNotSet();
        count = criteria_->Count();
    } catch (const std::exception&) {
        report("Setup 'FOR'");
        return;
    }
    // Places count from 1, as Item reads a number. A failing criterion is reported and the loop
    // goes on; when Item itself fails, the pointer stays null and the second step reports too, so
    // that place gives two reports.
    for (int i = 1; i <= count; ++i) {
        std::shared_ptr<SSCriterion> criterion;
        try {
            criterion = criteria_->Item(vb::Value(i));
        } catch (const std::exception&) {
            report("Set object");
        }
        try {
            if (!criterion)
                raiseObjectNotSet();
            criterion->setValue(vb::Value(QString()));
        } catch (const std::exception&) {
            report("Set value to <EMPTY>");
        }
        criterion.reset();
    }
}

void SuperSearch::ClearGrid()
{
    try {
        requireForm().GRIDLoad(nullptr);
    } catch (const std::exception&) {
        // Passed over.
    }
}

void SuperSearch::setGridUniqueCols(const vb::Value& columns)
{
    if (columns.isNull()) {
        gridUniqueCols_ = vb::Value::null();
        return;
    }
    // A single column becomes an array of one element, so the checks have one form to deal with.
    // The dimension test comes first because the loop reads a single pair of bounds.
    const vb::Value list = columns.isArray() ? columns : vb::Value::arrayOf({columns}, 0);
    bool bad = list.dimensions() != 1;
    if (!bad)
        for (qint32 i = list.lbound(); i <= list.ubound(); ++i) {
            const vb::Value& v = list.at(i);
            // One bad entry refuses the whole list, and the stored list stays as it was. Null,
            // missing and array entries are sorted out before CStr is called.
            if (v.isNull() || v.isMissing() || v.isArray() || vb::CStr(v).trimmed().isEmpty())
                bad = true;
        }
    if (bad)
        throw vb::RuntimeError(kErrorBase + 5, QStringLiteral("Illegal 'Column'"), dialogSource("GridUniqueCols"));
    gridUniqueCols_ = list;
}

void SuperSearch::setGridHideCols(const vb::Value& columns)
{
    // Kept only when the window accepts it; SQLUpdate applies the kept value again after loading
    // new rows. Sizes and formats work the same way.
    if (requireForm().GRIDHideColumns(columns))
        gridHideCols_ = columns;
}

void SuperSearch::setGridSizeCols(const vb::Value& sizes)
{
    if (requireForm().GRIDSizeColumns(sizes))
        gridSizeCols_ = sizes;
}

void SuperSearch::setGridFormatCols(const vb::Value& formats)
{
    if (requireForm().GRIDFormatColumns(formats))
        gridFormatCols_ = formats;
}

// ---- showing and the end --------------------------------------------------------

void SuperSearch::HideDialog()
{
    try {
        if (form_ && form_->isVisible()) {
            form_->hide();
            ui::DoEvents();
        }
    } catch (const std::exception&) {
        // Passed over.
    }
}

bool SuperSearch::ShowDialog()
{
    frmSS& form = requireForm();
    ui::ModalDialogRequest request;
    request.dialog = &form;
    // Counts the modal calls now running, nested ones too, and is taken back on both ways out.
    // Shutdown reads it to choose how the window is deleted.
    ++showDepth_;
    try {
        ui::modalDialog(request);
    } catch (...) {
        --showDepth_;
        throw;
    }
    --showDepth_;
    return true;
}

void SuperSearch::Shutdown()
{
    // An error in one step is dropped so that the remaining steps still run.
    const auto quietly = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    quietly([&] { HideDialog(); });
    // The criteria go while the window still stands, since giving up a row means hiding its
    // controls.
    quietly([&] {
        if (criteria_)
            criteria_->RemoveAll();
    });
    quietly([&] { DestroyDBStuff(); });
    if (form_) {
        frmSS* form = form_.data();
        quietly([&] { form->Unload(); });
        quietly([] { ui::DoEvents(); });
        // Emptied before the window is deleted, so code run by the last DoEvents finds no window.
        // A second Shutdown, such as the destructor's after an explicit one, skips this block.
        form_ = nullptr;
        setForm(nullptr);
        // From a handler the shown window itself is running, it goes once
        // control is back in the event loop; otherwise at once.
        if (showDepth_ > 0)
            form->deleteLater();
        else
            delete form;
        quietly([] { ui::DoEvents(); });
    }
    // The criteria are shared, so a host may still hold them; without this their owner pointer
    // would outlive this object.
    if (criteria_)
        criteria_->setParent(SSFriend(), nullptr);
    criteria_.reset();
    shutDown_ = true;
}

// ---- the connection -------------------------------------------------------------

void SuperSearch::DestroyDBStuff()
{
    // The definition is reset along with the connection, so DBConnect does not go on describing
    // one that was closed.
    conDef_ = mdlWyConDef::ConDefInit();
    mdlWyADOUtils::WyADOConnectionClose(connection_, false);
}

void SuperSearch::CreateDBStuff(const ConDef& definition)
{
    try {
        DestroyDBStuff();
    } catch (const std::exception&) {
        mdlWyBaseErrorReport::ErrReport(currentError(), dialogSource("CreateDBStuff"));
    }
    // A failure to open is reported, not raised; setDBConnect learns of it by testing the
    // connection afterwards.
    try {
        connection_ = mdlWyConDef::WyADOConnectionOpenConDef(definition);
    } catch (const std::exception&) {
        mdlWyBaseErrorReport::ErrReport(currentError(), dialogSource("CreateDBStuff"));
    }
    if (mdlWyADOUtils::WyADOConnectionIsOpen(connection_)) {
        // Kept without its secrets: they are never handed out again.
        conDef_ = definition;
        conDef_.Password = vb::Value::null();
        conDef_.MDBPassword = vb::Value::null();
    }
}

mdlWyADOUtils::ADOConnectionInfo SuperSearch::connection() const
{
    // Only a copy is masked, so the working connection keeps its own values. A secret that is null
    // or missing stays so, which shows the caller that none was set.
    mdlWyADOUtils::ADOConnectionInfo shown = connection_;
    const vb::Value mask(QStringLiteral("*****"));
    for (vb::Value* secret : {&shown.Password, &shown.MDBPassword})
        if (!secret->isNull() && !secret->isMissing())
            *secret = mask;
    return shown;
}

vb::Value SuperSearch::DBConnect() const
{
    return mdlWyConDef::ConDefToPackageNoSecrets(conDef_);
}

void SuperSearch::setDBConnect(const vb::Value& package)
{
    const ConDef definition = mdlWyConDef::ConDefFromPackage(package);
    // A package without a definition is the way to disconnect, not an error.
    if (!definition.IsSet) {
        DestroyDBStuff();
        verboseMessage(QStringLiteral("Called 'DestroyDBStuff'"), true);
        return;
    }
    CreateDBStuff(definition);
    if (!mdlWyADOUtils::WyADOConnectionIsOpen(connection_)) {
        DestroyDBStuff();
        throw vb::RuntimeError(53, QStringLiteral("Failed to connect to DB!"), dialogSource("DBConnect"));
    }
    mdlWyBaseSQLUtils::SQLSetDefaultDialect(connection_.ProviderKind, 0);
    verboseMessage(QStringLiteral("Connected!"), false);
}

// ---- statements -----------------------------------------------------------------

SuperSearch::TopRewrite SuperSearch::RewriteTop(const QString& statement, qint32 providerKind)
{
    // Takes a leading TOP out of the statement for SQLUpdate to replace with LIMIT. "SELECT
    // DISTINCT TOP 10 PERCENT Name FROM T;" becomes "SELECT DISTINCT Name FROM T" with limit 10
    // and percent true. The removed part holds no "?", so the bound values still match their
    // places.
    TopRewrite out;
    out.statement = statement;
    if (providerKind < mdlWyADOUtils::WyADOProviderJet || providerKind > mdlWyADOUtils::WyADOProviderSQLServer)
        return out;
    // Anchored at the start, so a TOP inside a subquery is left alone. At most 18 digits are
    // taken, which fit the 64-bit limit.
    static const QRegularExpression top(
        QStringLiteral("^(\\s*SELECT\\s+(?:DISTINCTROW\\s+|DISTINCT\\s+)?)TOP\\s+(\\d{1,18})(\\s+PERCENT)?\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = top.match(statement);
    if (!m.hasMatch())
        return out;
    QString rest = m.captured(1) + statement.mid(m.capturedEnd(0));
    // A trailing ";" would end the statement before its LIMIT.
    rest = rest.trimmed();
    // A ";" would also break the COUNT query, which puts the statement in brackets. Trimming in
    // each round deals with "; ;" as well.
    while (rest.endsWith(QLatin1Char(';')))
        rest = rest.left(rest.size() - 1).trimmed();
    out.statement = rest;
    out.limit = m.captured(2).toLongLong();
    out.percent = !m.captured(3).isEmpty();
    return out;
}

bool SuperSearch::SQLUpdate(const QString& sql, const std::vector<vb::Value>& values)
{
    if (!mdlWyADOUtils::WyADOConnectionIsOpen(connection_))
        throw vb::RuntimeError(kErrorBase + 53, QStringLiteral("No DB Connected!"), dialogSource("SQLUpdate"));
    frmSS& form = requireForm();
    bool result = true;
    bool failed = false;
    vb::RuntimeError remembered;
    mdlWyADOUtils::RecordsetPtr rs;
    form.setCursor(Qt::WaitCursor);
    try {
        const TopRewrite run = RewriteTop(sql, connection_.ProviderKind);
        QString statement = run.statement;
        // Zero is a limit too: TOP 0 runs as LIMIT 0 and gives no rows.
        if (run.limit >= 0) {
            qint64 limit = run.limit;
            if (run.percent) {
                // n per cent of the rows the statement gives, rounded up.
                const mdlWyADOUtils::RecordsetPtr count = mdlWyADOUtils::WyADORecordsetGetReadOnly(
                    connection_, QStringLiteral("SELECT COUNT(*) FROM (") + statement + QStringLiteral(") AS t"),
                    values, mdlWyADOUtils::WyADOCursorClientKeyset, true);
                if (!mdlWyADOUtils::WyADORecordsetIsOpen(count, true)) {
                    form.unsetCursor();
                    return false;
                }
                const double rows = vb::CDbl(count->value(0));
                // 10 per cent of 41 rows is 4.1, so the limit is 5. Multiplying before dividing
                // keeps whole results whole: for 30 rows, 300 / 100 is exactly 3 and nothing is
                // rounded up.
                limit = qint64(std::ceil(rows * double(run.limit) / 100.0));
            }
            statement += QStringLiteral(" LIMIT ") + QString::number(limit);
        }
        rs = mdlWyADOUtils::WyADORecordsetGetReadOnly(connection_, statement, values,
                                                      mdlWyADOUtils::WyADOCursorClientKeyset, true);
        if (!rs)
            raiseObjectNotSet(); // a blank statement gives no recordset to detach
        // Cut loose from the connection, so the grid's rows do not depend on it staying open.
        rs->disconnect();
        if (!mdlWyADOUtils::WyADORecordsetIsOpen(rs, false))
            result = false;
    } catch (const std::exception&) {
        remembered = currentError();
        failed = true;
    }
    if (failed) {
        form.unsetCursor();
        throw vb::RuntimeError(kErrorBase + qint32(remembered.number), remembered.description, dialogSource("SQLUpdate"));
    }
    if (result) {
        const auto quietly = [](auto&& step) {
            try {
                step();
            } catch (const std::exception&) {
            }
        };
        // Loading comes first because the three settings act on the columns it brings in. Each
        // step drops its own errors, so a failing one does not stop the next, and the result
        // speaks for the query alone.
        quietly([&] { form.GRIDLoad(rs); });
        quietly([&] { form.GRIDFormatColumns(gridFormatCols_); });
        quietly([&] { form.GRIDSizeColumns(gridSizeCols_); });
        quietly([&] { form.GRIDHideColumns(gridHideCols_); });
    }
    form.unsetCursor();
    return result;
}

bool SuperSearch::SQLUpdateStored()
{
    return SQLUpdate(gridSQL_, gridValues_);
}

void SuperSearch::setGridSQL(const QString& statement)
{
    SetGridSQL(statement, {});
}

void SuperSearch::SetGridSQL(const QString& statement, const std::vector<vb::Value>& values)
{
    // Statement and values are kept as a pair and only on success: after false or an error,
    // SQLUpdateStored goes on running the previous pair.
    if (SQLUpdate(statement, values)) {
        gridSQL_ = statement;
        gridValues_ = values;
    }
}

// ---- events ---------------------------------------------------------------------

void SuperSearch::RaiseCleared()
{
    emit Cleared();
}

void SuperSearch::RaiseSearched()
{
    emit Searched();
}

void SuperSearch::RaiseSelected(const vb::Value& selection)
{
    // With a selection required, a Null one is held back: the host gets no signal at all.
    if (forceSelect_ && selection.isNull())
        return;
    emit Selected(selection);
}
