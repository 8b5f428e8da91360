// The results area of the search window: loading and clearing the results,
// placing the grid below the criterion rows in use, locking and colouring
// its columns, the sort state, and the host's column settings.

#include "UI/WyDialogs/frmSS.h"

#include "UI/WyDialogs/mdlWyDialogsGridUtils.h"
#include "base/mdlWyADOUtils.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "base/mdlWyTrueDBGrid7xOleDBUtils.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DataControlBar.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Twips.h"
#include "platform/vb/RuntimeError.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

constexpr qint32 kErrorBase = qint32(0x80040000u);
// The designed places the layout works from (twips).
constexpr double kBoxTop[4] = {315, 840, 1365, 1890};
constexpr double kBoxHeight = 285;
constexpr double kBoxLeft = 105;
constexpr double kSelectTop = 6180;
constexpr qint32 kReadOnlyColour = 0xC0FFFF; // RGB 255, 255, 192

[[noreturn]] void raiseFormError(const char* member, const vb::RuntimeError& e)
{
    throw vb::RuntimeError(kErrorBase + qint32(e.number), e.description,
                           QStringLiteral("WyDialogsDLL::SuperSearch.Form-") + QString::fromLatin1(member));
}

// Runs a member's body; a run-time error leaves it as the member's own.
template <typename F>
bool guarded(const char* member, F&& body)
{
    try {
        return body();
    } catch (const vb::RuntimeError& e) {
        raiseFormError(member, e);
    } catch (const std::exception& e) {
        raiseFormError(member, vb::RuntimeError(51, QString::fromLocal8Bit(e.what())));
    }
}

// The pairs of a column setting: an array whose first element is an array is
// a list of pairs; any other array is one pair.
std::vector<vb::Value> pairsOf(const vb::Value& setting)
{
    std::vector<vb::Value> out;
    if (setting.ubound() < setting.lbound())
        return out;
    if (setting.at(setting.lbound()).isArray()) {
        for (qint32 i = setting.lbound(); i <= setting.ubound(); ++i)
            out.push_back(setting.at(i));
    } else {
        out.push_back(setting);
    }
    return out;
}

// Applies each well-formed pair (name, second) through apply; a pair that is
// not an array of two elements is passed over.
void forEachPair(const vb::Value& setting, const std::function<void(const QString&, const vb::Value&)>& apply)
{
    for (const vb::Value& pair : pairsOf(setting)) {
        if (!pair.isArray() || pair.dimensions() != 1 || pair.ubound() != pair.lbound() + 1)
            continue;
        apply(mdlWyBaseStringUtils::StrFromVar(pair.at(pair.lbound())), pair.at(pair.ubound()));
    }
}

} // namespace

bool frmSS::resultsLoaded() const
{
    return datSSBar_->isEnabled() && datSS_->isOpen();
}

void frmSS::GRIDSetupResults()
{
    mdlWyTrueDBGrid7xOleDBUtils::GRIDSetupStandard(*tgdSS_);
    // The vendor grid's two further switches of this set-up (whole-row
    // highlight, and its own appearance flag) are this grid's defaults.
    tgdSS_->setCaption(QString::fromLatin1(kNotLoaded));
}

void frmSS::GRIDSortReset()
{
    lastSortColumn_.clear();
    sortAscending_ = false;
}

void frmSS::GRIDLayout()
{
    const double gap = (kBoxTop[1] - (kBoxTop[0] + kBoxHeight)) / 2;
    int lastRow = 3;
    if (!criterionRowInUse(6) && !criterionRowInUse(7)) {
        lastRow = 2;
        if (!criterionRowInUse(4) && !criterionRowInUse(5))
            lastRow = 1;
    }
    const double top = kBoxTop[lastRow] + kBoxHeight + gap;
    const double gridWidth = ui::pixelsToTwipsX(width()) - 2 * kBoxLeft;
    const double gridHeight = kSelectTop - (gap / 2 + top);
    placeTwips(tgdSS_, kBoxLeft, top, gridWidth, gridHeight);
}

void frmSS::GRIDLockAndColour()
{
    mdlWyDialogsGridUtils::GRIDColumnLockAll(*tgdSS_);
    mdlWyTrueDBGrid7xOleDBUtils::GRIDCheckRODefault(datSS_, *tgdSS_, vb::Value(kReadOnlyColour));
}

bool frmSS::GRIDLoad(const std::shared_ptr<ado::Recordset>& inRS)
{
    return guarded("GRIDLoad", [&] {
        GRIDLayout();
        GRIDSortReset();
        if (mdlWyADOUtils::WyADORecordsetIsOpen(inRS, false)) {
            tgdSS_->setCaption(QStringLiteral(" "));
            cmdDloadAll_->setEnabled(true);
            datSSBar_->setEnabled(true);
            datSSBar_->setCaption(QStringLiteral("Matching=?"));
            countKnown_ = false;
            datSS_->setRecordset(inRS);
            GRIDLockAndColour();
        } else {
            tgdSS_->setCaption(QString::fromLatin1(kNotLoaded));
            cmdDloadAll_->setEnabled(false);
            datSSBar_->setEnabled(false);
            datSSBar_->setCaption(QString::fromLatin1(kNotLoaded));
            countKnown_ = false;
            tgdSS_->clear();
            const std::shared_ptr<ado::Recordset> held = datSS_->recordset();
            datSS_->setRecordset(nullptr);
            mdlWyADOUtils::WyADOObjectClose(held);
        }
        return true;
    });
}

bool frmSS::GRIDFormatColumns(const vb::Value& inFormats)
{
    if (inFormats.isNull())
        return true;
    if (!inFormats.isArray())
        return false;
    return guarded("GRIDFormatColumns", [&] {
        const bool loaded = resultsLoaded();
        forEachPair(inFormats, [&](const QString& name, const vb::Value& second) {
            const QString format = mdlWyBaseStringUtils::StrFromVar(second);
            if (!loaded)
                return;
            ui::DataGridColumn& column = tgdSS_->column(name);
            if (format.compare(QLatin1String("Check Box"), Qt::CaseInsensitive) == 0)
                mdlWyTrueDBGrid7xOleDBUtils::GRIDColumnAsCheckbox(column);
            else
                column.setNumberFormat(format);
        });
        return true;
    });
}

bool frmSS::GRIDSizeColumns(const vb::Value& inSizes)
{
    if (inSizes.isNull())
        return true;
    if (!inSizes.isArray())
        return false;
    return guarded("GRIDSizeColumns", [&] {
        const bool loaded = resultsLoaded();
        forEachPair(inSizes, [&](const QString& name, const vb::Value& second) {
            const qint32 width = mdlWyBaseNumberUtils::NumToLong(second);
            if (loaded)
                tgdSS_->column(name).setWidth(width);
        });
        return true;
    });
}

bool frmSS::GRIDHideColumns(const vb::Value& inColumns)
{
    if (inColumns.isNull())
        return true;
    const vb::Value names = inColumns.isArray() ? inColumns : vb::Value::arrayOf({inColumns}, 0);
    return guarded("GRIDHideColumns", [&] {
        const bool loaded = resultsLoaded();
        for (qint32 i = names.lbound(); i <= names.ubound(); ++i) {
            const QString name = mdlWyBaseStringUtils::StrFromVar(names.at(i));
            if (!name.isEmpty() && loaded)
                mdlWyTrueDBGrid7xOleDBUtils::GRIDColumnHide(tgdSS_->column(name), true, false);
        }
        return true;
    });
}

void frmSS::tgdSS_MouseUp(int button, int shift, double x, double y)
{
    lastMouseUp_ = mdlWyTrueDBGrid7xOleDBUtils::GRIDMouseInfoMake(qint16(button), qint16(shift), float(x), float(y));
}
