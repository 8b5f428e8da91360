#pragma once
// No message box while the calling thread holds a write transaction open
// (ado::transactionOpenOnThisThread): a box waiting for a person would keep
// the transaction's locks, and every desk waiting on them, until it is
// answered. Such a box is kept and answered at once with its default
// button; it is shown, in the order kept, by showHeldPrompts once no
// transaction is open on the thread (the data layer calls it whenever a
// transaction ends), or before the next box shown on the thread. MsgBox
// (Prompt.h) holds its boxes so.
//
// A program with no one at it (the scanning station while it processes a
// scan) shows no message box at all: while an UnattendedPrompts object
// lives, every box, kept ones included, goes to its sink (which writes it to
// the error log) and is answered with its default button.

#include "platform/ui/Prompt.h"

#include <cstddef>
#include <functional>

namespace ui {

// MsgBox for a request of the caller's own, handing the answer to then (when
// given). A kept box calls then when it is shown at last, so a box whose
// answer leads somewhere (the data layer's "view more details") still does.
void messageBoxThen(const MessageBoxRequest& request, std::function<void(int)> then);

// Shows the boxes kept on this thread, unless a transaction is still open on it.
void showHeldPrompts();
// How many boxes this thread keeps.
std::size_t heldPromptCount();

class UnattendedPrompts {
public:
    explicit UnattendedPrompts(std::function<void(const MessageBoxRequest&)> sink);
    ~UnattendedPrompts();
    UnattendedPrompts(const UnattendedPrompts&) = delete;
    UnattendedPrompts& operator=(const UnattendedPrompts&) = delete;

private:
    std::function<void(const MessageBoxRequest&)> previous_;
};

} // namespace ui
