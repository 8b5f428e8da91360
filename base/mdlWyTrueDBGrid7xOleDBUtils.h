#pragma once
// Grid set-up and list filtering: the same standard switches, read-only rule
// and colours, date, time, check-box and value-list columns, print layout
// and mouse hit test for every list grid; keeping a list's filter, sort and
// current row while it is reloaded; narrowing and sorting a list in memory.
//
// The grid is a ui::DataGrid bound to a ui::DataControl that holds the list
// as a recordset. A data control passed as nullptr is "not given".

#include "platform/ui/DataControl.h"
#include "platform/ui/DataGrid.h"
#include "platform/vb/Value.h"

#include <QString>

class QWidget;

namespace mdlWyTrueDBGrid7xOleDBUtils {

// The kept state of a bound list, between GRIDFormatGetBound before a reload
// and GRIDFormatSetBound after it.
struct GRIDFormat {
    bool Valid = false;
    qint32 BindMode = 0;
    // The current column, the first column in view and the current row's
    // place on screen; -1 = not kept.
    qint16 GridValue6 = -1;
    qint16 GridValue23 = -1;
    qint16 GridValue14 = -1;
    QString KeyField;
    vb::Value KeyValue = vb::Value::null();
    vb::Value Filter = vb::Value::null();
    vb::Value Sort = vb::Value::null();
};

// The last mouse event over a grid, kept by its form for the double-click.
struct GRIDMouseInfo {
    bool Valid = false;
    qint16 Button = 0; // 1 left, 2 right
    qint16 Shift = 0;
    float X = 0;       // twips, as the grid's mouse events report them
    float Y = 0;
};

void GRIDSetupStandard(ui::DataGrid& grid);
void GRIDCheckRO(ui::DataControl* dataControl, ui::DataGrid& grid,
                 const vb::Value& readOnlyColour = vb::Value::missing(),
                 const vb::Value& normalColour = vb::Value::missing());
void GRIDCheckRODefault(ui::DataControl* dataControl, ui::DataGrid& grid,
                        const vb::Value& readOnlyColour = vb::Value::missing());
void GRIDColumnHide(ui::DataGridColumn& column, bool hide, bool alsoLock);
void GRIDColumnAsDate(ui::DataGridColumn& column, float widthMM, const QString& format);
void GRIDColumnAsTime(ui::DataGridColumn& column, float widthMM, const QString& format);
void GRIDColumnAsCheckbox(ui::DataGridColumn& column, const vb::Value& widthMM = vb::Value::missing());
void GRIDColumnWidthAutoSetDate(ui::DataGridColumn& column, QWidget& form);
void GRIDColumnInbuiltComboSetup(ui::DataGridColumn& column, bool optionA, bool optionB, qint16 rows);
ui::ValueItem GRIDValueItemCreate(const vb::Value& value, const vb::Value& displayText = vb::Value::missing());
GRIDMouseInfo GRIDMouseInfoMake(qint16 button, qint16 shift, float x, float y);
qint32 GRIDPointAtMouse(const ui::DataGrid& grid, const GRIDMouseInfo& info);
void GRIDSetupPrintInfo(ui::DataGrid& grid, const QString& title, bool option);
GRIDFormat GRIDFormatInit();
GRIDFormat GRIDFormatGetBound(ui::DataControl* dataControl, ui::DataGrid& grid, const QString& keyField);
void GRIDFormatSetBound(ui::DataControl* dataControl, ui::DataGrid& grid, const GRIDFormat& format);
void GRIDFilterSortApply(ui::DataControl* dataControl, ui::DataGrid& grid,
                         const vb::Value& filter = vb::Value::missing(),
                         const vb::Value& addTerm = vb::Value::missing(),
                         const vb::Value& sort = vb::Value::missing());

} // namespace mdlWyTrueDBGrid7xOleDBUtils
