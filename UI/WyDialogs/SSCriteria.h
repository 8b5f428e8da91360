#pragma once
// The criteria of a record search: SSCriteria, the keyed collection reached
// through the search object, and SSCriterion, one criterion. A host defines
// each criterion (name, place on the search dialog, entry type, caption,
// field); the operator types or picks a comparison text into the criterion's
// text box; SQLWhere turns every filled-in criterion into one condition for
// the host's own query.
//
// A criterion keeps its definition only: its value lives in its row on the
// search dialog, which the owner (SSCriteriaOwner) reads and writes for it.
//
// Conditions reach the engine as a statement plus its values. SQLWhere gives
// the condition text with "?" in place of every value and the values in the
// same order, for a bound read (mdlWyADOUtils::WyADORecordsetGetReadOnly with
// values); SQLWhereClause gives the text part alone. What the operator types
// is a value, never SQL. The criterion language:
//   empty text            no condition
//   NULL, @BLANK          (F IS NULL)
//   NOT NULL, IS NOT NULL, @NOT BLANK, @NOTBLANK   (F IS NOT NULL)
//   Between a And b       (F Between ? And ?): a, b as typed (not trimmed);
//                         a missing bound gives no condition
//   a text with * ? # % _ [   (F LIKE ? ESCAPE '\'), the pattern made by
//                         mdlWyBaseSQLUtils::SQLLikePattern with % and _ as
//                         wildcards and one-character brackets; each "[!c]"
//                         adds " AND NOT F LIKE ? ESCAPE '\'"; a text with
//                         more than SQLLikeMaxExcluded (32) of them is
//                         refused with a box and adds no condition
//   <, > first            (F<op>?) when the run of <, > and = at the head
//                         (blanks between them allowed) is <, >, <=, >= or
//                         <>; the rest, blanks trimmed, is the value as typed
//                         ("<>a=b" compares with "a=b"). Any other run
//                         ("<<5", ">>", "<=>") is no operator: the whole text
//                         is the value of (F=?)
//   anything else         (F=?) with the text as typed
// Each value is bound by the criterion's entry type: Text.Numeric binds a
// number when the text reads as one; Text.Date a date at midnight, or a time
// alone as a time; Text.General and Combo the text as typed, except that a
// text reading as a date (and not as a number) binds as that date. So a
// general "0042" finds "0042" and not "42".
//
// Errors are vb::RuntimeError with the number 0x80040005 (as a signed 32-bit
// value) and the sources below, with the descriptions word for word.

#include "UI/WyDialogs/WyDialogsExport.h"
#include "platform/vb/Value.h"

#include <QString>

#include <memory>
#include <vector>

// The entry type of a criterion.
enum SuperSearchCriteriaTypeConstants : int {
    wySSTextGeneral = 0,
    wySSTextNumeric = 1,
    wySSTextDate = 2,
    wySSCombo = 3, // not yet offered by the dialog
};

// The row of the search dialog a criterion occupies: Kind 0 not placed, 1 a
// text box; Position 0 to 7, or -1 when not placed.
struct CriterionSlot {
    qint32 Kind = 0;
    qint16 Position = -1;
    bool placed() const { return Kind != 0 && Position >= 0; }
};

// A condition and the values for its "?" places, in order.
struct SSWhere {
    QString text;
    std::vector<vb::Value> values;
};

namespace SSErrors {
// The interface-defined error numbers, as the signed 32-bit values raised.
constexpr long kInvalid = qint32(0x80040005u);        // base + 5
constexpr long kNotImplemented = qint32(0x80040044u); // base + 68
inline const char* const kCriteriaSource = "WyDialogsDLL::SuperSearch.Criteria";
inline const char* const kCriterionSource = "WyDialogsDLL::SuperSearch.Criterion";
inline const char* const kDialogSource = "WyDialogsDLL::SuperSearch.Dialog";
} // namespace SSErrors

class SSCriterion;
class SSCriteria;

// The key of the library-internal entries (owner, name and entry-type
// setters, the slot setter, the collection's owner): only the library's own
// classes can make one, as only they may call those entries.
class SSFriend {
    SSFriend() = default;
    friend class SSCriteria;
    friend class SSCriterionSlots;
    friend class SuperSearch;
};

// What the criteria need of their owner: giving a criterion its dialog row
// and taking it back, showing its caption and tool tip, and reading and
// writing its value in its text box.
class WYDIALOGS2X_EXPORT SSCriteriaOwner {
public:
    virtual ~SSCriteriaOwner();
    // Gives the criterion the row of its position and sets its slot; false
    // when not placed. May raise instead (Combo, a position in use).
    virtual bool CriterionPlace(SSCriterion& criterion) = 0;
    // Hides the criterion's row, frees the position, slot back to {0, -1}.
    virtual void CriterionUnplace(SSCriterion& criterion) = 0;
    // Shows the caption on the label and the tool tip's first 255 characters.
    virtual void CriterionLabelRefresh(SSCriterion& criterion) = 0;
    // A Combo criterion's record source changed (nothing further yet).
    virtual void CriterionRecordSourceChanged(SSCriterion& criterion) = 0;
    // The text of the slot's text box; Null when not placed.
    virtual vb::Value CriterionValueGet(const CriterionSlot& slot) = 0;
    // Puts the value, as text, into the slot's text box when placed.
    virtual void CriterionValueSet(const CriterionSlot& slot, const vb::Value& value) = 0;
};

class WYDIALOGS2X_EXPORT SSCriterion {
public:
    SSCriterion();
    ~SSCriterion();
    SSCriterion(const SSCriterion&) = delete;
    SSCriterion& operator=(const SSCriterion&) = delete;

    SuperSearchCriteriaTypeConstants EntryType() const { return entryType_; }
    // The field name, or the name when none was set. Setting the empty text
    // is refused; any other text is kept as given.
    QString FieldName() const;
    void setFieldName(const QString& fieldName);
    // Kept for the host; the library does not use it.
    QString Format() const { return format_; }
    void setFormat(const QString& format) { format_ = format; }
    QString Name() const { return name_; }
    // The owner, or null once the criterion was removed.
    SSCriteriaOwner* Parent() const { return owner_; }
    // Where it was placed when added; changing it later moves nothing.
    qint16 Position() const { return position_; }
    void setPosition(qint16 position) { position_ = position; }
    // Limits for numeric and date entry, kept for the host (Null when unset).
    vb::Value RangeLow() const { return rangeLow_; }
    void setRangeLow(const vb::Value& value);
    vb::Value RangeHigh() const { return rangeHigh_; }
    void setRangeHigh(const vb::Value& value);
    // The query of a Combo entry (not yet offered by the dialog).
    vb::Value RecordSource() const { return vb::Value(recordSource_); }
    void setRecordSource(const vb::Value& value);
    QString ToolTip() const { return toolTip_; }
    void setToolTip(const QString& toolTip);
    // The text in the criterion's text box; Null when the criterion has no row.
    vb::Value Value() const;
    // Checked against the entry type (the empty text always passes), then
    // written to the text box as text.
    void setValue(const vb::Value& value);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The condition text of SQLWhere.
    QString SQLWhereClause() const;
    // The condition of this criterion between "(" and ")" with its values;
    // empty when the value is empty or gives no condition.
    SSWhere SQLWhere() const;
    // The wizards' caption: the description, or the name when there is none.
    QString Desc() const;
    void setDesc(const QString& desc) { desc_ = desc; }

    // ---- library-internal ----------------------------------------------------
    CriterionSlot Slot() const { return slot_; }
    void setSlot(const SSFriend&, const CriterionSlot& slot) { slot_ = slot; }
    void setParent(const SSFriend&, SSCriteriaOwner* owner) { owner_ = owner; }
    void setName(const SSFriend&, const QString& name) { name_ = name; }
    // Also sets both ranges to Null and the record source to the empty text.
    void setEntryType(const SSFriend&, SuperSearchCriteriaTypeConstants entryType);

private:
    SSCriteriaOwner& owner() const; // raises 91 when there is none
    void setRange(vb::Value& range, const vb::Value& value, const char* which);
    vb::Value bound(const QString& text) const;

    QString name_;
    SSCriteriaOwner* owner_ = nullptr;
    vb::Value fieldName_ = vb::Value::null();
    QString format_;
    QString desc_;
    QString caption_;
    QString toolTip_;
    qint16 position_ = 0;
    SuperSearchCriteriaTypeConstants entryType_ = wySSTextGeneral;
    vb::Value rangeLow_ = vb::Value::null();
    vb::Value rangeHigh_ = vb::Value::null();
    QString recordSource_;
    CriterionSlot slot_;
};

class WYDIALOGS2X_EXPORT SSCriteria {
public:
    explicit SSCriteria(SSCriteriaOwner* owner = nullptr);
    // Clears the owner of every criterion still in the collection.
    ~SSCriteria();
    SSCriteria(const SSCriteria&) = delete;
    SSCriteria& operator=(const SSCriteria&) = delete;

    // A new criterion named inName (trimmed) at inPosition (0 to 7), placed
    // by the owner. False for a blank name, a name in use (letter case
    // ignored), a position outside 0 to 7, or when the owner did not place
    // it. An error of the placement reaches the caller; the criterion then
    // stays in the collection without a row (its Value reads Null).
    bool Add(const QString& inName, qint16 inPosition, SuperSearchCriteriaTypeConstants inType);
    // Takes the criterion of that name (trimmed, case ignored) out of the
    // collection and off its row; never raises.
    void Remove(const QString& inName);
    int Count() const { return int(items_.size()); }
    SSCriteriaOwner* Parent() const { return owner_; }
    // A number selects by place (1 is the first criterion added); a text of
    // digits selects the criterion of that name; any other text, trimmed,
    // selects by name without regard to letter case. Raises "Criterion '" +
    // index + "' not found" when there is none.
    std::shared_ptr<SSCriterion> Item(const vb::Value& inIndex) const;
    std::shared_ptr<SSCriterion> operator()(const vb::Value& inIndex) const { return Item(inIndex); }
    // Every criterion with a value, joined by " AND " in the order they were
    // added. A criterion that fails is reported in a box (location
    // "WyDialogsDLL::SuperSearch.Criteria-SQLWhereClause", the step as the
    // doing text) and contributes nothing; the others go on.
    QString SQLWhereClause();
    SSWhere SQLWhere();
    void RemoveAll();

    // ---- library-internal ----------------------------------------------------
    void setParent(const SSFriend&, SSCriteriaOwner* owner) { owner_ = owner; }

private:
    int indexOfName(const QString& name) const; // -1 when absent

    SSCriteriaOwner* owner_ = nullptr;
    std::vector<std::shared_ptr<SSCriterion>> items_;
};
