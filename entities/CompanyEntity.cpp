/*
 * Reads and writes company rows and decides whether a name is free for a company. Reads select
 * from vwCompanyEntity and pass through CompanyEntityFromRS; Create and Set hand the shared frames
 * the verdict of writable and a callback to writeColumns. CompanyNameCheck stands apart from both:
 * neither write calls it, so an editor must ask it before saving. It runs its own query on
 * Companies and compares the names row by row.
 */
#include "entities/CompanyEntity.h"

#include "base/WyPathForm.h"
#include "base/mdlWyBaseNumberUtils.h"
#include "base/mdlWyBaseSQLUtils.h"
#include "base/mdlWyBaseStringUtils.h"

namespace mdlGantroEntities {

using namespace mdlWyADOUtils;

namespace {

// Used by CompanyNameCheck on the name without its surrounding blanks: 64 passes, 65 is refused.
// QString counts UTF-16 units, so a character outside the basic plane counts as two.
constexpr int kMaxNameLength = 64;

const EntityKind<CompanyEntity> kCompany{QStringLiteral("Companies"), QStringLiteral("CompanyID"), CompanyEntityInit,
                                         CompanyEntityGet};

// The key is asked for only by a Set. The name is tested for emptiness alone; its length and its
// uniqueness are matters for CompanyNameCheck.
bool writable(const CompanyEntity& c, bool needKey)
{
    return c.Valid && (!needKey || GenericREFIsSet(vb::Value(c.CompanyID))) && !c.CompanyName.isEmpty();
}

void writeColumns(EntityRowWriter& w, const CompanyEntity& c)
{
    // The prefix "Comp" stands for the whole group of address columns, CompAddr1 to CompCountry.
    // CompanyEntityFromRS reads them back with the same prefix, so the two must change together.
    w.setText(QStringLiteral("CompanyName"), c.CompanyName)
        .setAddress(QStringLiteral("Comp"), c.Address)
        .setText(QStringLiteral("CompTel"), c.Contact.Tel)
        .setText(QStringLiteral("CompFax"), c.Contact.Fax)
        .setText(QStringLiteral("CompWWW"), c.Contact.WWW)
        .setText(QStringLiteral("CompUser1"), c.CompUser1)
        .setText(QStringLiteral("CompUser2"), c.CompUser2)
        .setText(QStringLiteral("CompUser3"), c.CompUser3)
        .setText(QStringLiteral("CompUser4"), c.CompUser4)
        .setText(QStringLiteral("CompUser5"), c.CompUser5);
}

} // namespace

// Address and Contact start from the initialisers of their own types, the other fields from the
// defaults in the struct.
CompanyEntity CompanyEntityInit()
{
    CompanyEntity c;
    c.Address = mdlWyBaseRecords::AddressLinesInit();
    c.Contact = mdlWyBaseRecords::ContactLinesInit();
    return c;
}

CompanyEntity CompanyEntityFromRS(const RecordsetPtr& recordset)
{
    CompanyEntity c = CompanyEntityInit();
    if (!WyADORecordsetIsOpen(recordset, false))
        return c;
    c.Valid = true;
    c.Loaded = true;
    EntityRowReader r(recordset);
    c.CompanyID = r.key(QStringLiteral("CompanyID"));
    c.CompanyName = r.text(QStringLiteral("CompanyName"));
    c.Address = r.address(QStringLiteral("Comp"));
    // Contact is filled field by field, unlike Address, which is replaced as a whole. Mob and
    // EMail therefore keep the values CompanyEntityInit gave them.
    c.Contact.Tel = r.text(QStringLiteral("CompTel"));
    c.Contact.Fax = r.text(QStringLiteral("CompFax"));
    c.Contact.WWW = r.text(QStringLiteral("CompWWW"));
    c.CompUser1 = r.text(QStringLiteral("CompUser1"));
    c.CompUser2 = r.text(QStringLiteral("CompUser2"));
    c.CompUser3 = r.text(QStringLiteral("CompUser3"));
    c.CompUser4 = r.text(QStringLiteral("CompUser4"));
    c.CompUser5 = r.text(QStringLiteral("CompUser5"));
    c.Created = r.stamp(QStringLiteral("Created"));
    c.Updated = r.stamp(QStringLiteral("Updated"));
    return c;
}

CompanyEntity CompanyEntityGet(ADOConnectionInfo& connection, qint32 companyId, bool /*withNames*/)
{
    // CompanyEntityFromRS looks these columns up by name, so the list and the reader must be kept
    // in step.
    const QString sql = EntityGetSQL(
        QStringLiteral("CompanyID, CompanyName, CompAddr1, CompAddr2, CompAddr3, CompPostCode, CompCounty")
            + QStringLiteral(", CompCountry, CompTel, CompFax, CompWWW")
            + QStringLiteral(", CompUser1, CompUser2, CompUser3, CompUser4, CompUser5"),
        QStringLiteral("vwCompanyEntity"), EntityKeyTerm(QStringLiteral("CompanyID")));
    return EntityGetRecord(connection, sql, {EntityKeyValue(vb::Value(companyId))}, CompanyEntityInit, CompanyEntityFromRS);
}

CompanyEntity CompanyEntityCreate(ADOConnectionInfo& connection, CompanyEntity& company)
{
    return EntityCreateFrame(kCompany, connection, company, writable(company, false),
                             [&](EntityRowWriter& w) { writeColumns(w, company); });
}

CompanyEntity CompanyEntitySet(ADOConnectionInfo& connection, CompanyEntity& company, const AuditStamp& stamp)
{
    return EntitySetFrame(kCompany, connection, company, company.CompanyID, writable(company, true), stamp,
                          [&](EntityRowWriter& w) { writeColumns(w, company); });
}

// The query fetches the company's own row and the rows that have the wanted name, and the walk
// looks for a clash among them. With companyId 7 and name " Acme ", the wanted text is "Acme"; row
// 7 "Acme" is passed over because the ID is its own, while row 12 "ACME" is a clash and gives
// False.
bool CompanyNameCheck(ADOConnectionInfo& connection, const vb::Value& companyId, const vb::Value& name)
{
    const QString location = QStringLiteral("CompanyNameCheck");
    // After a step fails no other step is run: the code returns, or skips the walk and goes on to
    // the close. That way one call reports at most one error.
    ErrTrap trap(ErrTrap::StopAtFirst);
    // A trapped error is shown at once and ends the check with False.
    auto step = [&](auto&& f) {
        if (trap.step(f))
            return true;
        if (trap.errorCount() == 1)
            trap.report(location);
        return false;
    };

    // Both arguments are variants, so they are converted inside trapped steps; a value that cannot
    // be converted ends the check with False.
    qint32 id = 0;
    QString wanted;
    if (!step([&] { id = mdlWyBaseNumberUtils::NumToLong(companyId); })
        || !step([&] { wanted = WyPathForm::trimBlanks(mdlWyBaseStringUtils::StrFromVar(name)); }))
        return false;
    // These refusals are silent, as no error was trapped. An ID of 0 passes, since a company not
    // yet stored has no row of its own to leave out.
    if (id < 0 || wanted.isEmpty() || wanted.size() > kMaxNameLength || !WyADOConnectionIsOpen(connection))
        return false;

    // The name goes in as a quoted literal with its quotes doubled, which is
    // the whole escaping both engines need for a standard string literal.
    const QString sql = QStringLiteral("SELECT CompanyID, CompanyName") + CRLF() + QStringLiteral("FROM Companies")
        + CRLF() + QStringLiteral("WHERE (") + GenericREFWhereTerm(vb::Value(id), QStringLiteral("CompanyID"))
        + QStringLiteral(" OR ")
        + mdlWyBaseSQLUtils::SQLText(vb::Value(wanted), vb::Value(QStringLiteral("CompanyName")), false, false)
        + QStringLiteral(")");
    RecordsetPtr rs;
    step([&] { rs = WyADORecordsetGetReadOnly(connection, sql, WyADOCursorServerForwardOnly, true); });
    bool result = false;
    // An open recordset without rows is accepted here: nobody has the name, the walk ends at once
    // and the answer is True.
    if (!trap.failed() && WyADORecordsetIsOpen(rs, false)) {
        bool clash = false;
        // The whole walk is one step, so an error on any row ends it. The cursor moves only past a
        // row that does not clash, and the first clash stops the loop.
        step([&] {
            // The engine matched the name without regard to case; the walk
            // decides, so its own row under its own name is no clash.
            while (!clash && !rs->eof()) {
                const QString stored = mdlWyBaseStringUtils::StrFromVar(rs->value(QStringLiteral("CompanyName")));
                // The own row is fetched by its ID, so it may still hold an old name; the text
                // comparison and the ID test must both hold for a clash.
                if (stored.compare(wanted, Qt::CaseInsensitive) == 0
                    && mdlWyBaseNumberUtils::NumToLong(rs->value(QStringLiteral("CompanyID"))) != id)
                    clash = true;
                else
                    rs->moveNext();
            }
        });
        // The trap has to be asked again: a walk broken off by an error leaves clash False, which
        // would otherwise pass for a free name.
        result = !clash && !trap.failed();
    }
    WyADOObjectClose(rs);
    return result;
}

} // namespace mdlGantroEntities
