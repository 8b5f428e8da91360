/*
 * Swaps itself in as the prompt handler for its lifetime, turning message boxes into log lines
 * with a default answer.
 */
#include "GantroBC/UnattendedPrompts.h"

#include "base/mdlWyBaseErrorReport.h"

#include <QRegularExpression>

namespace mdlGantroBCMain {

UnattendedPrompts::UnattendedPrompts(QString location) : location_(std::move(location))
{
    previous_ = ui::installPromptHandler(this);
}

UnattendedPrompts::~UnattendedPrompts()
{
    // Restores the handler found at construction, so nested guards must end in reverse order of
    // creation.
    ui::installPromptHandler(previous_);
}

int UnattendedPrompts::messageBox(const ui::MessageBoxRequest& request)
{
    ++kept_;
    const int answer = ui::msgBoxDefaultResult(request.style);
    // The error reporter logs before it shows its box ("Error Number=...").
    if (!request.text.contains(QLatin1String("Error Number="))) {
        // The data layer's boxes begin "Error '<number>'".
        static const QRegularExpression numbered(QStringLiteral("^Error '(-?\\d+)'"));
        const QRegularExpressionMatch m = numbered.match(request.text);
        // "Error '3021'" at the very start gives 3021; other text, or a number too large for long,
        // gives 0.
        const long number = m.hasMatch() ? m.captured(1).toLong() : 0;
        QString text = request.text;
        // Only CR LF pairs are joined; a lone LF stays in the logged text.
        text.replace(QLatin1String("\r\n"), QLatin1String(" / "));
        mdlWyBaseErrorReport::ErrLogWrite(vb::RuntimeError(number, text, request.title), location_,
                                          vb::Value(QStringLiteral("Box not shown")),
                                          vb::Value(ui::msgBoxResultName(answer)));
    }
    return answer;
}

std::optional<QString> UnattendedPrompts::inputBox(const ui::InputBoxRequest&)
{
    ++kept_;
    // No value means cancelled, which callers can tell from an empty entry.
    return std::nullopt;
}

} // namespace mdlGantroBCMain
