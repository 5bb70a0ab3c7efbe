/*
 * Sends each of the four fixed-caption boxes through one helper. The helper hands the request to
 * the test hook when one is set, or shows a real QMessageBox over the active window. The hook is a
 * function-local static, so it exists before any box is asked for.
 */
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QWidget>

namespace {

TMessageBoxHook &Hook()
{
    static TMessageBoxHook hook;
    return hook;
}

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                    QMessageBox::StandardButtons buttons)
{
    if (Hook())
        return Hook()(TMessageBoxRequest{icon, caption, text, buttons});
    // Parented to whichever window is active, possibly none; application modality blocks every
    // window until the box closes.
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // With standard buttons, exec() returns the pressed button's value, hence the cast.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void SetMessageBoxHook(TMessageBoxHook hook)
{
    Hook() = std::move(hook);
}

QMessageBox::StandardButton ShowErrorBox(const QString &text)
{
    return ShowBox(QMessageBox::Critical, QStringLiteral(" BŁĄD !"), text, QMessageBox::Ok);
}

QMessageBox::StandardButton ShowInfoBox(const QString &text)
{
    return ShowBox(QMessageBox::Information, QStringLiteral(" INFORMACJA"), text, QMessageBox::Ok);
}

QMessageBox::StandardButton ShowWarningBox(const QString &text)
{
    return ShowBox(QMessageBox::Warning, QStringLiteral(" OSTRZEŻENIE"), text, QMessageBox::Ok);
}

QMessageBox::StandardButton ShowQuestionBox(const QString &text)
{
    return ShowBox(QMessageBox::Question, QStringLiteral(" PYTANIE"), text,
                   QMessageBox::Yes | QMessageBox::No);
}
