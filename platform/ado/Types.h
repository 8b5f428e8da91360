#pragma once
// The ADO enums and small types the system's callers speak, with ADO's own
// numbers so that code reading like the original still means the same.

#include <QString>

namespace ado {

enum ObjectState : int { adStateClosed = 0, adStateOpen = 1 };

enum CursorLocation : int { adUseServer = 2, adUseClient = 3 };

enum CursorType : int {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockType : int {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum EditMode : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };

enum SearchDirection : int { adSearchForward = 1, adSearchBackward = -1 };

// Field attributes (only the ones callers test).
enum FieldAttribute : int {
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldKeyColumn = 0x8000,
};

// Recordset::supports options.
enum CursorOption : int {
    adHoldRecords = 0x100,
    adMovePrevious = 0x200,
    adAddNew = 0x1000400,
    adDelete = 0x1000800,
    adUpdate = 0x1008000,
    adBookmark = 0x2000,
    adResync = 0x20000,
    adFind = 0x80000,
    adSeek = 0x400000,
    adIndex = 0x800000,
};

// A field's type as the system uses it. Declared column types map onto
// these (see Recordset.h); numbers are ADO's DataTypeEnum.
enum class DataType : int {
    Empty = 0,     // unknown: the value's own kind
    Long = 3,      // adInteger
    Double = 5,    // adDouble
    Currency = 6,  // adCurrency
    Date = 7,      // adDate: 'YYYY-MM-DD HH:MM:SS' in the database
    Boolean = 11,  // adBoolean: Yes/No, stored as SMALLINT -1/0
    Text = 202,    // adVarWChar
    LongText = 201, // adLongVarChar: a long text (memo), read from ODBC sources and persisted files
};

// One provider error, as the Errors collection lists it.
struct ProviderError {
    long number = 0;
    QString description;
    QString source;
    QString sqlState; // PostgreSQL's SQLSTATE, or SQLite's result code as text
};

// ADO's own errors (the provider-independent ones the callers may see).
enum AdoError : long {
    // "Operation is not allowed when the object is closed."
    adErrObjectClosed = 3704,
    // "Item cannot be found in the collection corresponding to the requested name or ordinal."
    adErrItemNotFound = 3265,
    // "Either BOF or EOF is True, or the current record has been deleted. ..."
    adErrNoCurrentRecord = 3021,
    // "Current Recordset does not support updating. ..."
    adErrFeatureNotAvailable = 3251,
    // "Operation is not allowed in this context."
    adErrIllegalOperation = 3219,
    // "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."
    adErrInvalidArgument = 3001,
    // "Multiple-step operation generated errors. Check each status value."
    adErrDataConversion = 3421,
    // "Row cannot be located for updating. Some values may have been changed since it was last read."
    adErrRowNotFound = -2147217864,
    // The generic provider failure (E_FAIL), used when an engine gives no number of its own.
    adErrProviderFailed = -2147467259,
};

} // namespace ado
