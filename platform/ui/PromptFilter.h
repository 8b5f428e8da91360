#pragma once
// For a scope, the message boxes a predicate picks are kept back (answered
// with their default button, never shown) and every other prompt goes to the
// handler that was in force before, as if the filter were not there. What a
// program uses around work that nobody asked for at that moment (a timer's
// refresh), whose failures it tells another way.

#include "platform/ui/Prompt.h"

#include <functional>

namespace ui {

class PromptFilter : public PromptHandler {
public:
    explicit PromptFilter(std::function<bool(const MessageBoxRequest&)> keepBack);
    ~PromptFilter() override;
    PromptFilter(const PromptFilter&) = delete;
    PromptFilter& operator=(const PromptFilter&) = delete;

    int messageBox(const MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const InputBoxRequest& request) override;
    std::optional<QString> folderPrompt(const FolderPromptRequest& request) override;
    std::optional<QString> openFilePrompt(const FilePromptRequest& request) override;
    std::optional<QString> saveFilePrompt(const FilePromptRequest& request) override;
    QAction* popupMenu(const PopupMenuRequest& request) override;
    int modalDialog(const ModalDialogRequest& request) override;

    // How many boxes were kept back.
    int keptBack() const { return keptBack_; }

private:
    PromptHandler& next();

    std::function<bool(const MessageBoxRequest&)> keepBack_;
    PromptHandler* previous_;
    int keptBack_ = 0;
};

} // namespace ui
