#pragma once
// The reader of layout files: the declarative XML that a designer saves a
// report layout in, read into a ReportLayout. It is tolerant (what it does not
// know it passes over) and never runs anything: script parts are skipped, a
// bound expression stays empty. Gantro/badges/LAYOUT-FILES.md lists the
// subset it reads.
//
// Refused, with an error text and no layout: a file over kLayoutFileMaxBytes,
// elements nested more than kLayoutMaxDepth levels deep (a designer's file
// holds a handful; a deeper one would only exhaust the reader's stack),
// a document type declaration (so no entity of any kind is declared or
// fetched), XML that is not well formed, a file without a single control.

#include "platform/print/ReportLayout.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace print {

constexpr qint64 kLayoutFileMaxBytes = 1024 * 1024;
constexpr int kLayoutMaxDepth = 64;
// An embedded picture larger than this on either side is left out.
constexpr int kLayoutPictureMaxSide = 4096;

struct LayoutFileReport {
    int controls = 0;         // controls read
    int ignoredControls = 0;  // controls of a kind the reader does not know
    int ignoredScripts = 0;   // script parts passed over
    int ignoredExpressions = 0; // bound expressions left empty
};

// Reads the XML text into layout (replacing what it held only on success).
bool readLayoutXml(const QByteArray& data, ReportLayout& layout, QString* error = nullptr,
                   LayoutFileReport* report = nullptr);
// Reads what the device holds from where it stands (at most
// kLayoutFileMaxBytes).
bool readLayoutDevice(QIODevice& device, ReportLayout& layout, QString* error = nullptr,
                      LayoutFileReport* report = nullptr);
// Reads the file at path (at most kLayoutFileMaxBytes).
bool readLayoutFile(const QString& path, ReportLayout& layout, QString* error = nullptr,
                    LayoutFileReport* report = nullptr);

} // namespace print
