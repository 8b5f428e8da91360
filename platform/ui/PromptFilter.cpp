/*
 * Stacks a prompt handler on top of the one in force: construction installs it and remembers what
 * was there, and destruction puts that back, so filters must end in the reverse order of their
 * making.
 */
#include "platform/ui/PromptFilter.h"

namespace ui {

PromptFilter::PromptFilter(std::function<bool(const MessageBoxRequest&)> keepBack)
    : keepBack_(std::move(keepBack)), previous_(installPromptHandler(this))
{
}

PromptFilter::~PromptFilter()
{
    installPromptHandler(previous_);
}

PromptHandler& PromptFilter::next()
{
    // With no earlier handler, one shared Qt handler, made on first use, shows the prompts.
    if (previous_)
        return *previous_;
    static QtPromptHandler shown;
    return shown;
}

int PromptFilter::messageBox(const MessageBoxRequest& request)
{
    // An empty predicate keeps nothing back; calling it unchecked would throw
    // std::bad_function_call.
    if (keepBack_ && keepBack_(request)) {
        ++keptBack_;
        return msgBoxDefaultResult(request.style);
    }
    return next().messageBox(request);
}

std::optional<QString> PromptFilter::inputBox(const InputBoxRequest& request)
{
    return next().inputBox(request);
}

std::optional<QString> PromptFilter::folderPrompt(const FolderPromptRequest& request)
{
    return next().folderPrompt(request);
}

std::optional<QString> PromptFilter::openFilePrompt(const FilePromptRequest& request)
{
    return next().openFilePrompt(request);
}

std::optional<QString> PromptFilter::saveFilePrompt(const FilePromptRequest& request)
{
    return next().saveFilePrompt(request);
}

QAction* PromptFilter::popupMenu(const PopupMenuRequest& request)
{
    return next().popupMenu(request);
}

int PromptFilter::modalDialog(const ModalDialogRequest& request)
{
    return next().modalDialog(request);
}

} // namespace ui
