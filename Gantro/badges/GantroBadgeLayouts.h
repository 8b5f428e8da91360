#pragma once
// The badge layouts and the texts they write on a badge.
//
// A badge is one record of the badge query painted by a layout: A (the
// standard visitor badge), EMP (without host, validity and expiry) or Custom
// (a layout file from the data folder's "RPXFiles", or layout A's controls
// when no file could be read). A BadgeReport is one instance of a layout for
// one print request: made, set up once (ActiveReport_ReportStart), asked to
// fill a copy of its controls for each record (Detail_Format), then dropped.
//
// The printed mark is not set here: the request marks each badge once its
// pages were printed or shown (GantroBadgePrinting.h), so a badge that never
// came out of the printer is never marked.
//
// Controls are found by name (letter case aside). A step that addresses a
// control the layout lacks raises 424 "Object required", as a custom layout
// file without a control of that name did.

#include "base/mdlWyADOUtils.h"
#include "platform/ado/RowFields.h"
#include "platform/print/ReportLayout.h"

#include <QString>

namespace mdlGantroBadges {

using mdlWyADOUtils::ADOConnectionInfo;

// Layout numbers, as the machine setting BadgeFormat stores them.
enum BadgeLayoutKind : qint32 { BadgeLayoutA = 0, BadgeLayoutEMP = 1, BadgeLayoutCustom = 2 };

// The designers' controls (twips), filled with nothing but the fixed texts.
print::ReportLayout arGantroBadgeA();
print::ReportLayout arGantroBadgeEMP();
// The custom designer's built-in layout: layout A's controls.
print::ReportLayout arGantroBadgeCustom();

class BadgeReport {
public:
    explicit BadgeReport(BadgeLayoutKind kind);

    BadgeLayoutKind kind() const { return kind_; }
    print::ReportLayout& layout() { return layout_; }
    const print::ReportLayout& layout() const { return layout_; }
    print::PageSettings& pageSettings() { return page_; }
    const print::PageSettings& pageSettings() const { return page_; }

    // Replaces the built-in layout with a layout file's controls; raises
    // vb::RuntimeError 75 (with the reader's reason) when the file cannot be
    // read, leaving the built-in layout in place. Neither the file nor its
    // folder is taken through a symbolic link at its name (refused as a file
    // that cannot be read).
    void LoadLayout(const QString& path);

    // Once per run, before the first badge: margins, company picture and
    // barcode set-up, stopping at the first step that fails. A failure is
    // reported (box and log line, "ActiveReport_ReportStart") and answered
    // False: the run is cancelled.
    bool ActiveReport_ReportStart();

    // Once per record: a copy of the set-up layout filled from the record
    // (bound fields, names, host, validity, expiry, barcode, visitor
    // picture). A failing step is passed over silently. *badgeId gets
    // NumToLong of the record's BadgeID (0 when it has none).
    print::ReportLayout Detail_Format(ADOConnectionInfo& connection, const ado::RowFields& fields,
                                      qint32* badgeId = nullptr) const;

private:
    BadgeLayoutKind kind_;
    print::ReportLayout layout_;
    print::PageSettings page_;
};

// Why the layout folder or a layout file at path cannot be taken (error: the
// errno of the no-follow open): a link at its name, no plain file there, or
// the system's reason.
QString LayoutPathRefusedText(const QString& path, int error);

// ---- the texts ------------------------------------------------------------------

// "MMM dd,yy" when Region is 2 (United States), otherwise "ddMMMyy".
QString RPTDateFormat();
// A date in the badge's form: English month names whatever the locale (the
// badge's wording is English in both regions).
QString RPTDateText(const vb::Value& date);

// Left margin 10 mm + AdjustX, top margin 22 mm + AdjustY (twips); the
// right and bottom margins 0: the badge sits at the top left of the paper.
void RPTSetupMargins(print::PageSettings& page);
// The image's picture := the company default picture.
void RPTSetupPicture(print::ReportControl* image);
// Code 128 with its text below in Liberation Sans (Arial's metrics); raises
// 424 without a control and 438 when the control is no barcode.
void RPTSetupBarcode(print::ReportControl* barcode);
// Name := VisitorName; company := CompanyName, empty for an employee.
void RPTSetupNameLabels(const ado::RowFields& fields, print::ReportControl* name, print::ReportControl* company);
// "Hosted By" and the host's name; for an employee or a visit without host
// no label and the function's name (or nothing). A badge reprinted by its
// number ("BADGE") with neither host nor function takes both from its latest
// finished visit, read through the connection given.
void RPTSetupHostLabels(ADOConnectionInfo& connection, const ado::RowFields& fields, print::ReportControl* label,
                        print::ReportControl* field);
// "Valid FOR" (region 2: "Valid THRU") for a badge of one day or less,
// "Valid FROM" otherwise; the field gets the first day.
void RPTSetupValidLabels(const ado::RowFields& fields, print::ReportControl* label, print::ReportControl* field);
// The expiry day (today when the badge has none).
void RPTSetupExpiryLabel(const ado::RowFields& fields, print::ReportControl* field);

} // namespace mdlGantroBadges
