#pragma once
// The station runs with nobody at it: a box raised while it processes a scan
// would wait for a person while the reader waits for its reply, and while a
// write transaction is open it would hold the data file's locks against every
// desk. For as long as an UnattendedPrompts lives, no box is shown: each is
// written to the error log instead (unless it is the error reporter's own box,
// whose line the reporter has written already) and answered with its default
// button; an input box is answered as cancelled.

#include "platform/ui/Prompt.h"

namespace mdlGantroBCMain {

class UnattendedPrompts : public ui::PromptHandler {
public:
    // location names the work in the log lines ("ProcessBarcode").
    explicit UnattendedPrompts(QString location);
    ~UnattendedPrompts() override;
    UnattendedPrompts(const UnattendedPrompts&) = delete;
    UnattendedPrompts& operator=(const UnattendedPrompts&) = delete;

    int messageBox(const ui::MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const ui::InputBoxRequest& request) override;

    // The boxes kept from showing so far.
    int kept() const { return kept_; }

private:
    QString location_;
    ui::PromptHandler* previous_ = nullptr;
    int kept_ = 0;
};

} // namespace mdlGantroBCMain
