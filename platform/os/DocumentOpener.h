#pragma once
// The document opener: hands a document to the desktop's program for its
// kind (a PDF reader, a text editor), as the operator's double-click in a
// file manager would. Tests replace it with a recorder.

#include <QString>
#include <QStringList>

#include <functional>

namespace os {

// Opens the document; false when the desktop refused it. The desktop does
// not tell whether the file exists, so callers check that first.
bool openDocument(const QString& path);

// Replaces the opener (tests); an empty function restores the desktop's.
using DocumentOpener = std::function<bool(const QString& path)>;
void setDocumentOpener(DocumentOpener opener);

// Records every document handed to the opener for its lifetime and answers
// with accept (true unless set).
class DocumentOpenRecorder {
public:
    DocumentOpenRecorder();
    ~DocumentOpenRecorder();
    DocumentOpenRecorder(const DocumentOpenRecorder&) = delete;
    DocumentOpenRecorder& operator=(const DocumentOpenRecorder&) = delete;
    void setAccept(bool accept) { accept_ = accept; }
    const QStringList& opened() const { return opened_; }

private:
    bool accept_ = true;
    QStringList opened_;
};

} // namespace os
