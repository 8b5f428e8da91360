/*
 * Describes the library to hosts that know its classes only as text, and creates objects for them.
 * Four builder functions each fill one ClassInfo, Classes() gathers them once into a constant
 * table, and the two Find functions search it from the front. CreateObject goes from program
 * identifier to entry to factory. The member and event lists are plain text that nothing ties to
 * the C++ classes, so renaming or adding a member there has to be repeated here by hand.
 */
#include "UI/WyDialogs/WyDialogs2x.h"

#include "UI/WyDialogs/SuperSearch.h"
#include "UI/WyDialogs/WyFilters.h"

namespace WyDialogs2x {

// This name, without the "2x" of the file name, is the prefix of the program identifiers below,
// such as "WyDialogs.WyFilters"; the two names are not interchangeable.
QString TypeLibraryName() { return QStringLiteral("WyDialogs"); }
QString LibraryFileName() { return QStringLiteral("WyDialogs2x"); }
// The type library's numbers come from macros of their own, apart from the file version's, so
// either version can move without the other. Being macros, they are fixed when this file is
// compiled.
int TypeLibraryMajorVersion() { return WYDIALOGS_TYPELIB_MAJOR; }
int TypeLibraryMinorVersion() { return WYDIALOGS_TYPELIB_MINOR; }
int FileVersionMajor() { return WYDIALOGS_VERSION_MAJOR; }
int FileVersionMinor() { return WYDIALOGS_VERSION_MINOR; }
int FileVersionBuild() { return WYDIALOGS_VERSION_BUILD; }
int FileVersionRevision() { return WYDIALOGS_VERSION_REVISION; }
QString FileVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(FileVersionMajor())
        .arg(FileVersionMinor())
        .arg(FileVersionBuild())
        .arg(FileVersionRevision());
}
// Built from the type library's two numbers, not from the first two of the file version, which may
// differ.
QString TypeLibraryVersion()
{
    return QStringLiteral("%1.%2").arg(TypeLibraryMajorVersion()).arg(TypeLibraryMinorVersion());
}
QString TypeLibraryDescription() { return QStringLiteral("Wy Dialogs v2.x"); }
// QUuid parses the text at run time and gives a null identity for malformed text, with no error at
// compile time or later. A slip in any of the identity strings here would therefore pass
// unnoticed.
QUuid TypeLibraryId() { return QUuid(QStringLiteral("{aa24d428-2a8e-4f1b-afa0-9b78f4d55f45}")); }
QUuid ClauseStylesEnumId() { return QUuid(QStringLiteral("{356656bd-b2cf-462c-a9c3-ef8617eac033}")); }

namespace {

// A plain function, so that its address fits the create pointer of ClassInfo. The object gets no
// QObject parent, so nothing deletes it unless the caller does or gives it one.
QObject* createWyFilters()
{
    return new WyFilters();
}

// Builds the entry of the filter menu class. It leaves creatable at its default of true, which
// together with the program identifier and the factory lets CreateObject make one.
ClassInfo wyFiltersInfo()
{
    ClassInfo info;
    info.className = QStringLiteral("WyFilters");
    info.progId = QStringLiteral("WyDialogs.WyFilters");
    info.defaultInterface = QStringLiteral("_WyFilters");
    info.eventInterface = QStringLiteral("__WyFilters");
    info.classId = QUuid(QStringLiteral("{a6f7ac07-7fb0-4144-9d9e-2e85bcdbdda1}"));
    info.defaultInterfaceId = QUuid(QStringLiteral("{57e98787-815e-423f-a7d3-926edf930df9}"));
    info.eventInterfaceId = QUuid(QStringLiteral("{6cc54e5d-043f-4d43-88b9-fd2cf7c89202}"));
    // ClauseStyle was added last, so its slots come last although the type
    // library lists it before ShowFilterMenu.
    info.members = {
        {QStringLiteral("LastFieldName"), QStringLiteral("get"), QStringLiteral("Returns the field name last known.")},
        {QStringLiteral("LastFieldValue"), QStringLiteral("get"), QStringLiteral("Returns the last field value known.")},
        {QStringLiteral("PrintVisible"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("PrintEnabled"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("ShowFilterMenu"), QStringLiteral("method"),
         QStringLiteral("Method to initially show the 'filters' menu. It will appear at the current mouse location. "
                        "If <FieldName> is null, the menu items needing a target field are disabled.")},
        {QStringLiteral("Shutdown"), QStringLiteral("method"),
         QStringLiteral("Method to orderly unload and de-reference any internal structures. "
                        "Needed because of the internally maintained forms.")},
        {QStringLiteral("ClauseStyle"), QStringLiteral("get, let"), QString()},
    };
    // The names match the signals that WyFilters::FilterMenuChosen emits, and the order follows
    // its menu indexes 0, 1, 2, 3, 5, 6, 8 and 10; the indexes between raise nothing.
    info.events = {
        {QStringLiteral("FilterBySelection"), QStringLiteral("event"),
         QStringLiteral("The event fired when the user selects filter by selection. "
                        "The output parameter is a filter (where) clause.")},
        {QStringLiteral("FilterExcludingSelection"), QStringLiteral("event"),
         QStringLiteral("The event fired when the user selects filter excluding selection. "
                        "The output parameter is a filter (where) clause.")},
        {QStringLiteral("FilterFor"), QStringLiteral("event"),
         QStringLiteral("The event fired when the user selects filter for and then enters a valid criteria. "
                        "The output parameter is a filter (where) clause.")},
        {QStringLiteral("RemoveFilterSort"), QStringLiteral("event"),
         QStringLiteral("Event raised when the user selects 'Remove Filter\\Sort'.")},
        {QStringLiteral("SortAscending"), QStringLiteral("event"),
         QStringLiteral("The event fired when the user selects sort ascending. "
                        "The output parameter is a sort (order by) clause.")},
        {QStringLiteral("SortDescending"), QStringLiteral("event"),
         QStringLiteral("The event fired when the user selects sort descending. "
                        "The output parameter is a sort (order by) clause.")},
        {QStringLiteral("Find"), QStringLiteral("event"),
         QStringLiteral("The event fired when the user selects find and enters a valid criteria. "
                        "The output parameter is a find (where) clause.")},
        {QStringLiteral("PrintClicked"), QStringLiteral("event"), QString()},
    };
    info.create = &createWyFilters;
    return info;
}

// The criteria of a record search: reached only through the search object.
ClassInfo ssCriteriaInfo()
{
    ClassInfo info;
    info.className = QStringLiteral("SSCriteria");
    info.defaultInterface = QStringLiteral("_SSCriteria");
    info.classId = QUuid(QStringLiteral("{8d5fd4b8-5e1f-49c4-b4c0-abb1f0b1e8fd}"));
    info.defaultInterfaceId = QUuid(QStringLiteral("{df6b0e48-2851-411b-8f08-b43523c4f997}"));
    // The default is true, so this has to be said. The program identifier stays empty and the
    // factory null, which makes FindClass pass over the entry, while FindClassByName still returns
    // it. The event interface is left empty too, its identity being a null QUuid.
    info.creatable = false;
    info.members = {
        {QStringLiteral("Add"), QStringLiteral("method"),
         QStringLiteral("Method to create a new criterion. Currently, the position govern's the criterions location in "
                        "SuperSearch. The position is an integer between 0 and 7; odds are the left column, integer "
                        "divide by two for the row. [Currently, non-text entry types are NYI]")},
        {QStringLiteral("Remove"), QStringLiteral("method"), QStringLiteral("Removes the given criterion.")},
        {QStringLiteral("Count"), QStringLiteral("get"), QStringLiteral("Returns the count of currently defined criteria.")},
        {QStringLiteral("Parent"), QStringLiteral("get"),
         QStringLiteral("Returns a link back to the parent SuperSearch object.")},
        {QStringLiteral("Item"), QStringLiteral("method"), QStringLiteral("Allows access to individual criteria.")},
        {QStringLiteral("SQLWhereClause"), QStringLiteral("method"),
         QStringLiteral("Returns a pre-derived SQL where clause for all criteria with values set.")},
        {QStringLiteral("RemoveAll"), QStringLiteral("method"), QStringLiteral("Removes ALL criteria.")},
    };
    return info;
}

// Builds the entry of a single criterion, reached through the collection's Item. Four members are
// marked "get" alone and so cannot be assigned: EntryType, Name, Parent and SQLWhereClause.
ClassInfo ssCriterionInfo()
{
    ClassInfo info;
    info.className = QStringLiteral("SSCriterion");
    info.defaultInterface = QStringLiteral("_SSCriterion");
    info.classId = QUuid(QStringLiteral("{7a90e905-a144-451a-bc32-b75185964b63}"));
    info.defaultInterfaceId = QUuid(QStringLiteral("{cdddc358-9d26-47c7-9403-585dbc88efe7}"));
    info.creatable = false;
    info.members = {
        {QStringLiteral("EntryType"), QStringLiteral("get"), QStringLiteral("Returns the entry type.")},
        {QStringLiteral("FieldName"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("Format"), QStringLiteral("get, let"),
         QStringLiteral("Sets\\Returns the formatting for any input.")},
        {QStringLiteral("Name"), QStringLiteral("get"), QStringLiteral("Returns the name of the current criterion.")},
        {QStringLiteral("Parent"), QStringLiteral("get"),
         QStringLiteral("Returns a link back to the parent SuperSearch object.")},
        {QStringLiteral("Position"), QStringLiteral("get, let"),
         QStringLiteral("Returns the location of the criterion on the SuperSearch form.")},
        {QStringLiteral("RangeLow"), QStringLiteral("get, let"),
         QStringLiteral("Sets\\Returns the lower limit for numeric and date entry.")},
        {QStringLiteral("RangeHigh"), QStringLiteral("get, let"),
         QStringLiteral("Sets\\Returns the upper range for numeric and date entry.")},
        {QStringLiteral("RecordSource"), QStringLiteral("get, let"),
         QStringLiteral("Sets\\Returns the query that fills the list of a list entry. [NYI]")},
        {QStringLiteral("ToolTip"), QStringLiteral("get, let"),
         QStringLiteral("Sets\\Returns the tool tip text for the criterion.")},
        {QStringLiteral("Value"), QStringLiteral("get, let"), QStringLiteral("Sets\\Returns the value of the criterion.")},
        {QStringLiteral("Caption"), QStringLiteral("get, let"),
         QStringLiteral("Sets\\Returns the label caption in SuperSearch.")},
        {QStringLiteral("SQLWhereClause"), QStringLiteral("get"),
         QStringLiteral("Returns a pre-derived SQL where clause for the current field.")},
        {QStringLiteral("Desc"), QStringLiteral("get, let"), QStringLiteral("Sets\\Returns the description.")},
    };
    return info;
}

// Like createWyFilters, hands over an object without a parent. Deleting it is enough to end it,
// since its destructor runs Shutdown.
QObject* createSuperSearch()
{
    return new SuperSearch();
}

ClassInfo superSearchInfo()
{
    ClassInfo info;
    info.className = QStringLiteral("SuperSearch");
    info.progId = QStringLiteral("WyDialogs.SuperSearch");
    info.defaultInterface = QStringLiteral("_SuperSearch");
    info.eventInterface = QStringLiteral("__SuperSearch");
    info.classId = QUuid(QStringLiteral("{3f0e6f52-9c1d-4f5e-a0b7-6d2b1c8e4a91}"));
    info.defaultInterfaceId = QUuid(QStringLiteral("{b7a4c2d1-5e8f-4a36-9d0c-2f1e7b6a5c48}"));
    info.eventInterfaceId = QUuid(QStringLiteral("{e2d9f4a7-1b3c-4c5d-8e6f-9a0b1c2d3e4f}"));
    // The only entry that fills enums. They are listed by name as text, so the compiler does not
    // notice when an enum is renamed.
    info.enums = {QStringLiteral("SuperSearchVerboseConstants"), QStringLiteral("SuperSearchCriteriaTypeConstants"),
                  QStringLiteral("SuperSearchDataAccessConstants")};
    // Criteria stands twice because its reference is assigned with "set" and has an entry of its
    // own, whereas the other writable properties share one "get, let" entry. Names are therefore
    // not unique in this list, and a search by name meets the getter first. SetGridSQL,
    // GridSQLValues and the functions the window calls back are C++ members that the list does not
    // carry.
    info.members = {
        {QStringLiteral("Criteria"), QStringLiteral("get"), QString()},
        {QStringLiteral("Criteria"), QStringLiteral("set"), QString()},
        {QStringLiteral("AllowMultiSelect"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("AllowPrint"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("AllowTopPredicate"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("TopPredicate"), QStringLiteral("get"), QString()},
        {QStringLiteral("Caption"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("ClearCriteria"), QStringLiteral("method"), QString()},
        {QStringLiteral("ClearGrid"), QStringLiteral("method"), QString()},
        {QStringLiteral("DBConnect"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("ForceSelect"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("GridSQL"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("GridUniqueCols"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("GridHideCols"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("GridSizeCols"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("GridFormatCols"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("HideDialog"), QStringLiteral("method"), QString()},
        {QStringLiteral("ShowDialog"), QStringLiteral("method"), QString()},
        {QStringLiteral("Shutdown"), QStringLiteral("method"), QString()},
        {QStringLiteral("Pinned"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("Verbose"), QStringLiteral("get, let"), QString()},
        {QStringLiteral("Version"), QStringLiteral("get"), QString()},
    };
    info.events = {
        {QStringLiteral("Cleared"), QStringLiteral("event"), QString()},
        {QStringLiteral("Selected"), QStringLiteral("event"), QString()},
        {QStringLiteral("Searched"), QStringLiteral("event"), QString()},
        {QStringLiteral("CriteriaChanged"), QStringLiteral("event"), QString()},
    };
    info.create = &createSuperSearch;
    return info;
}

} // namespace

const std::vector<ClassInfo>& Classes()
{
    // Built on the first call and kept until the program ends; concurrent first calls wait for the
    // one construction. Since the vector is constant and never grows, the pointers the Find
    // functions return into it stay valid all that time.
    static const std::vector<ClassInfo> classes = {wyFiltersInfo(), ssCriteriaInfo(), ssCriterionInfo(),
                                                   superSearchInfo()};
    return classes;
}

const ClassInfo* FindClass(const QString& progId)
{
    // The emptiness test keeps an empty identifier from matching SSCriteria, the first entry
    // without one. For "wydialogs.supersearch" the loop passes WyFilters, skips the two criteria
    // classes and returns the fourth entry. The loop variable must remain a reference, as its
    // address is returned: a copy would be gone by then.
    for (const ClassInfo& info : Classes())
        if (!info.progId.isEmpty() && info.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// Also reaches the classes that cannot be created, so finding an entry here does not mean
// CreateObject can make one.
const ClassInfo* FindClassByName(const QString& className)
{
    // No emptiness test is needed, because each of the four entries has a class name; an empty
    // argument simply finds nothing.
    for (const ClassInfo& info : Classes())
        if (info.className.compare(className, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// Takes a program identifier, not a class name: "WyDialogs.WyFilters" in any case gives a new
// object on each call, while "WyFilters" or "SSCriteria" gives null.
QObject* CreateObject(const QString& progId)
{
    const ClassInfo* info = FindClass(progId);
    // The entry is tested first because FindClass may have returned null, and the factory last,
    // just before the call through it. The conditional binds more loosely than &&, so all three
    // tests guard the call.
    return info && info->creatable && info->create ? info->create() : nullptr;
}

} // namespace WyDialogs2x
