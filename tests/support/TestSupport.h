#pragma once
// Small helpers shared by the tests.

#include "platform/vb/Value.h"

#include <QString>
#include <ostream>

// Where tests write screenshots, PDFs and other artefacts for review:
// <build>/test-output/<sub>, created on demand.
QString testOutputDir(const QString& sub = QString());

namespace vb {
// Lets GoogleTest print Values in failure messages.
void PrintTo(const Value& v, std::ostream* os);
}

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
QT_END_NAMESPACE
