#pragma once
// The document opener: hands a document to the desktop's program for its
// kind (a PDF reader, a text editor), as the operator's double-click in a
// file manager would. Tests replace it with a recorder.

#include <QString>
#include <QStringList>

#include <functional>

namespace os {

// Hands the document to the desktop's opener (xdg-open), which finds and
// starts the program for its kind. The opener's exit status is the answer,
// and it comes later: with no desktop session the opener waits for the
// program it started, so nothing waits for it here. failed runs once, from
// the event loop, when the opener could not be started, crashed, or ended
// saying that no program took the document; it is not run on success. The
// opener does not tell a missing file from a missing program, so callers
// check that the file exists first.
void openDocument(const QString& path, std::function<void()> failed);

// Replaces the opener (tests); an empty function restores the desktop's. Its
// answer is given at once: false runs failed before openDocument returns.
using DocumentOpener = std::function<bool(const QString& path)>;
void setDocumentOpener(DocumentOpener opener);

// The desktop's opener program; tests point it at a stand-in. An empty
// name restores "xdg-open", found on the PATH.
void setDocumentOpenerProgram(const QString& program);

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
