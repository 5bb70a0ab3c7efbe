#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// The four application message boxes. The caption and the icon belong to each
// routine; callers pass only the text. Each returns the button pressed.
QMessageBox::StandardButton ShowErrorBox(const QString &text);    // " BŁĄD !"
QMessageBox::StandardButton ShowInfoBox(const QString &text);     // " INFORMACJA"
QMessageBox::StandardButton ShowWarningBox(const QString &text);  // " OSTRZEŻENIE"
QMessageBox::StandardButton ShowQuestionBox(const QString &text); // " PYTANIE", Yes/No

// Everything a box shows; handed to the hook instead of opening a window.
struct TMessageBoxRequest {
    QMessageBox::Icon Icon;
    QString Caption;
    QString Text;
    QMessageBox::StandardButtons Buttons;
};

// While a hook is set, the boxes call it instead of showing a window and
// return what it returns (tests answer boxes this way). An empty function
// restores the real boxes.
using TMessageBoxHook = std::function<QMessageBox::StandardButton(const TMessageBoxRequest &)>;
void SetMessageBoxHook(TMessageBoxHook hook);
