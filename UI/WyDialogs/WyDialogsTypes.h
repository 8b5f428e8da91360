#pragma once
// Types of the dialogs library's type library that its users see.

// How the clauses of the filter menu and the Filter For / Find dialog are
// written: for DAO (texts in double quotes, "*" wildcard, " Is Null") or for
// an ADO recordset's Filter and Find (texts in apostrophes, "%" wildcard,
// " = Null").
enum enumWyFiltClauseStyles : int {
    enmWyFiltClause4DAO = 0,
    enmWyFiltClause4ADO = 1,
};
