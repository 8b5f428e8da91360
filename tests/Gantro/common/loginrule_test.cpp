// The login rule as a pure function of what was read: every case, and the
// failed reads that must grant nothing.

#include "Gantro/common/GantroOperator.h"
#include "platform/ui/Prompt.h"

#include <gtest/gtest.h>

using namespace mdlGantroCommon;
using mdlGantroEntities::EmpSecurityEntity;
using vb::Value;

namespace {

// Builds the row a successful look-up would hand over, with Valid and Loaded both set. EmployeeID
// 7 is a mark: a result that carries 7 was taken from this row, while the bootstrap, which has no
// row to take from, must show 0.
EmpSecurityEntity row(qint16 level, bool canChangeSite = false)
{
    EmpSecurityEntity r;
    r.Valid = true;
    r.Loaded = true;
    r.EmployeeID = 7;
    r.NTLogin = QStringLiteral("ann");
    r.SecLevel = level;
    r.CanChangeSite = canChangeSite;
    return r;
}

// The cases fill this by position, so the order of the members is part of the table below: a new
// member belongs at the end. Members left out keep the defaults of a read that went well, so
// {true, 90, false} is an open connection, a row at level 90 and a scan that did not run.
struct Read {
    bool open = true;
    std::optional<qint16> found; // the login's row at this level
    bool scanRan = true;
    bool scanFailed = false;
    qint32 loginRows = 0;
    bool adminExists = false;
    bool loginInScan = false;
};

LoginRuleFacts facts(const Read& r)
{
    LoginRuleFacts f;
    f.ConnectionOpen = r.open;
    // Without a level the row stays unset instead of becoming a row at level 0: that is how a
    // login that was not found reaches the rule.
    if (r.found)
        f.Row = row(*r.found);
    f.ScanRan = r.scanRan;
    f.ScanFailed = r.scanFailed;
    f.LoginRows = r.loginRows;
    f.AdministratorExists = r.adminExists;
    f.LoginInScan = r.loginInScan;
    return f;
}

} // namespace

TEST(LoginRule, DecidesFromWhatWasReadAndAFailedReadGrantsNothing)
{
    struct Case {
        const char* what;
        Read read;
        LoginRuleCase expected;
        bool valid;
        int level;
        bool canChangeSite;
        bool failed;
    };
    // Each line gives what was read, then what the rule must return. {true, 50, true, false, 1,
    // false} is a login found at 50 and a completed scan of one login row without an
    // administrator: the answer is PromotedB with level 90 and CanChangeSite true, although row()
    // left it false. With two login rows and an administrator among them, the same 50 is accepted
    // unchanged.
    const Case cases[] = {
        {"no login rows at all", {true, std::nullopt, true, false, 0, false}, LoginRuleCase::BootstrapA, true, 90, true, false},
        {"found at 50, no administrator", {true, 50, true, false, 1, false}, LoginRuleCase::PromotedB, true, 90, true, false},
        {"found at 50 beside an administrator", {true, 50, true, false, 2, true}, LoginRuleCase::Accepted, true, 50, false, false},
        {"found at 90 exactly, no scan", {true, 90, false}, LoginRuleCase::Accepted, true, 90, false, false},
        {"found at 99", {true, 99, false}, LoginRuleCase::Accepted, true, 99, false, false},
        {"unknown while logins exist", {true, std::nullopt, true, false, 3, true}, LoginRuleCase::RefusedC, false, 0, false, false},
        {"unknown while logins exist, none administrator", {true, std::nullopt, true, false, 3, false}, LoginRuleCase::RefusedC, false, 0, false, false},
        // Failed reads.
        {"connection closed", {false, std::nullopt}, LoginRuleCase::ReadFailed, false, 0, false, true},
        {"connection closed, a row in hand", {false, 95}, LoginRuleCase::ReadFailed, false, 0, false, true},
        {"scan failed, login not found", {true, std::nullopt, true, true, 0, false}, LoginRuleCase::ReadFailed, false, 0, false, true},
        {"scan did not run, login not found", {true, std::nullopt, false}, LoginRuleCase::ReadFailed, false, 0, false, true},
        {"scan failed after a row below 90", {true, 50, true, true, 0, false}, LoginRuleCase::Accepted, true, 50, false, false},
        {"look-up missed a login the scan holds", {true, std::nullopt, true, false, 2, false, true}, LoginRuleCase::ReadFailed, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoginRuleOutcome out = LoginRuleDecide(facts(c.read), Value("ann"));
        EXPECT_EQ(out.Case, c.expected);
        EXPECT_EQ(out.Security.Valid, c.valid);
        EXPECT_EQ(out.Security.SecLevel, c.level);
        EXPECT_EQ(out.Security.CanChangeSite, c.canChangeSite);
        EXPECT_EQ(out.Security.Failed, c.failed);
        // The bootstrap has no row behind it, so the login must come from the argument and Loaded
        // must stay false.
        if (c.expected == LoginRuleCase::BootstrapA) {
            EXPECT_EQ(out.Security.NTLogin, QStringLiteral("ann"));
            EXPECT_EQ(out.Security.EmployeeID, 0);
            EXPECT_FALSE(out.Security.Loaded);
        }
        // Promotion and acceptance both keep the employee of the row that was found.
        if (c.expected == LoginRuleCase::PromotedB || (c.expected == LoginRuleCase::Accepted && c.valid)) {
            EXPECT_EQ(out.Security.EmployeeID, 7);
        }
    }
    // A Null login reads as the empty one.
    EXPECT_EQ(LoginRuleDecide(facts({true, std::nullopt, true, false, 0}), Value::null()).Security.NTLogin, QString());
}

TEST(LoginRule, TheBoxesQuoteTheProgramTitleWordForWord)
{
    // Set before the texts are built, because each of them quotes the title.
    ui::setProgramTitle(QStringLiteral("Gantro"));
    EXPECT_EQ(LoginWarningAText(),
              QStringLiteral("There are no employees setup with login rights to 'Gantro'.\r\n\r\nWhilst there are none, all "
                             "attempts to login will be allowed, and be given administrative rights."));
    EXPECT_EQ(LoginWarningBText(),
              QStringLiteral("There are no users setup with administrative rights to 'Gantro'.\r\n\r\nWhile this situation "
                             "remains, all valid logins be given administrative rights."));
    EXPECT_EQ(LoginRefusalCText(QStringLiteral("zed")),
              QStringLiteral("Login ID 'zed' is not known to 'Gantro'\r\n\r\nIf you require access, you need an existing "
                             "user with adminstrative rights to allow you access!\r\n\r\nThis program will now close!"));
    // Without a folder the text names the program; given one, it names the folder instead, as the
    // operator tests check.
    EXPECT_EQ(LoginReadFailedText(), QStringLiteral("Unable to read the login rights of 'Gantro'."));
}
