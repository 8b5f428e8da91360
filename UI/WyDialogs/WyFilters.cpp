#include "UI/WyDialogs/WyFilters.h"

#include "UI/WyDialogs/frmMenus.h"
#include "UI/WyDialogs/mdlWyDialogsGlobals.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QDate>

#include <optional>
#include <utility>

struct WyFilters::MenuRun {
    std::unique_ptr<frmMenus> retired;
    int depth = 0;
};

WyFilters::WyFilters(QObject* parent)
    : QObject(parent)
    , menus_(std::make_unique<frmMenus>())
    , run_(std::make_shared<MenuRun>())
{
    menus_->Parent = this;
    menus_->setClauseStyle(clauseStyle_);
}

WyFilters::~WyFilters()
{
    Shutdown();
}

void WyFilters::requireMenus() const
{
    // The worker form is gone: the platform's "object not set".
    if (!menus_)
        throw vb::RuntimeError(vb::errObjectNotSet);
}

vb::Value WyFilters::ShowFilterMenu(const vb::Value& inFieldName, const vb::Value& inFieldValue)
{
    requireMenus();
    if (inFieldName.isNull()) {
        lastFieldName_ = vb::Value::null();
    } else {
        QString name = mdlWyBaseStringUtils::StrFromVar(inFieldName);
        if (name.contains(QLatin1Char(' ')))
            name = QLatin1Char('[') + name + QLatin1Char(']');
        lastFieldName_ = vb::Value(name);
    }
    lastFieldValue_ = inFieldValue;
    menus_->FilterMenuPrepare(!lastFieldName_.isNull(), printVisible_, printEnabled_);

    // A receiver of the command's signal may shut the object down or even
    // delete it while the menu runs: the run's state lives in a block the
    // call holds on its own, and nothing of the object is touched after the
    // menu returns.
    const std::shared_ptr<MenuRun> run = run_;
    frmMenus* menus = menus_.get();
    ++run->depth;
    menus->PopupAndRun();
    if (--run->depth == 0)
        run->retired.reset();
    return vb::Value();
}

void WyFilters::Shutdown()
{
    if (!menus_)
        return;
    menus_->Parent = nullptr;
    if (run_->depth > 0)
        run_->retired = std::move(menus_);
    else
        menus_.reset();
}

void WyFilters::setClauseStyle(int style)
{
    requireMenus();
    if (style == enmWyFiltClause4DAO || style == enmWyFiltClause4ADO)
        clauseStyle_ = enumWyFiltClauseStyles(style);
    menus_->setClauseStyle(clauseStyle_);
}

namespace {

// A date cell that also holds a time of day: its day and the day after, as
// literals. A clause comparing the cell's whole moment would find only that
// very second, and one comparing its day only midnight; the operator means
// the day.
std::optional<std::pair<QString, QString>> dayOfDateWithTime(const vb::Value& v, int clauseStyle)
{
    if (!v.isDate())
        return std::nullopt;
    const vb::DateParts p = vb::dateParts(v.dateValue());
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        return std::nullopt; // a day alone
    if (p.year == 1899 && p.month == 12 && p.day == 30)
        return std::nullopt; // a time alone
    const QDate next = QDate(p.year, p.month, p.day).addDays(1);
    const vb::Value day(vb::makeDate(p.year, p.month, p.day, 0, 0, 0));
    const vb::Value after(vb::makeDate(next.year(), next.month(), next.day(), 0, 0, 0));
    return std::make_pair(mdlWyDialogsGlobals::SSValueToSQL(day, false, clauseStyle),
                          mdlWyDialogsGlobals::SSValueToSQL(after, false, clauseStyle));
}

} // namespace

void WyFilters::FilterMenuChosen(int index, const vb::Value& clause)
{
    const QString f = mdlWyBaseStringUtils::StrFromVar(lastFieldName_);
    const vb::Value& v = lastFieldValue_;
    const bool ado = clauseStyle_ == enmWyFiltClause4ADO;
    auto literal = [&] { return mdlWyDialogsGlobals::SSValueToSQL(v, false, clauseStyle_); };
    // The dialog's clause, or Null when none was handed over.
    const vb::Value given = clause.isMissing() ? vb::Value::null() : clause;

    switch (index) {
    case 0:
        if (ado) {
            if (const auto day = dayOfDateWithTime(v, clauseStyle_)) {
                emit FilterBySelection(vb::Value(QLatin1Char('(') + f + QStringLiteral(">=") + day->first
                                                 + QStringLiteral(" AND ") + f + QLatin1Char('<') + day->second
                                                 + QLatin1Char(')')));
                break;
            }
        }
        if (v.isNull())
            emit FilterBySelection(vb::Value(f + (ado ? QStringLiteral(" = Null") : QStringLiteral(" Is Null"))));
        else
            emit FilterBySelection(vb::Value(f + QLatin1Char('=') + literal()));
        break;
    case 1:
        if (ado) {
            if (const auto day = dayOfDateWithTime(v, clauseStyle_)) {
                emit FilterExcludingSelection(vb::Value(QLatin1Char('(') + f + QLatin1Char('<') + day->first
                                                        + QStringLiteral(" OR ") + f + QStringLiteral(">=")
                                                        + day->second + QLatin1Char(')')));
                break;
            }
        }
        if (v.isNull())
            emit FilterExcludingSelection(
                vb::Value(f + (ado ? QStringLiteral(" <> Null") : QStringLiteral(" Is Not Null"))));
        else if (ado)
            emit FilterExcludingSelection(vb::Value(f + QStringLiteral("<>") + literal()));
        else
            emit FilterExcludingSelection(vb::Value(QStringLiteral("NOT ") + f + QLatin1Char('=') + literal()));
        break;
    case 2:
        emit FilterFor(given);
        break;
    case 3:
        emit RemoveFilterSort();
        break;
    case 5:
        emit SortAscending(vb::Value(f));
        break;
    case 6:
        emit SortDescending(vb::Value(f + QStringLiteral(" DESC")));
        break;
    case 8:
        emit Find(given);
        break;
    case 10:
        emit PrintClicked();
        break;
    default:
        break; // separators
    }
}
