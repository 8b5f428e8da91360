#pragma once
// A several-line text box of an editor whose field is stored with CR LF line
// breaks. The box itself (a QPlainTextEdit) gives its text back with LF
// alone, so the editors load and read it through these procedures: a text
// loaded and left untouched reads back exactly as it was stored (no change
// is seen and nothing is written), and an edited one reads back with CR LF.
//
// The typing limit counts the text as it is stored: a line break counts as
// the two characters CR LF. An entry (typing, pasting, dropping) that would
// take the stored text past the limit, and past its length before, is cut to
// fit; a loaded text longer than the limit stays whole and may be shortened.

#include <QString>

class QPlainTextEdit;

namespace mdlGantroEditors {

void EditorSetMultiLineTypingLimit(QPlainTextEdit& box, int maxLength);
int EditorMultiLineTypingLimit(const QPlainTextEdit& box);
// Shows the stored text (CR LF, or LF alone from elsewhere) and remembers it.
void EditorLoadMultiLineText(QPlainTextEdit& box, const QString& stored);
// The text to store: the loaded text itself when the box was not changed,
// else the box's text with CR LF line breaks.
QString EditorMultiLineText(const QPlainTextEdit& box);
// The length a text takes when stored (a line break LF counts as CR LF).
int EditorStoredLength(const QString& shown);

} // namespace mdlGantroEditors
