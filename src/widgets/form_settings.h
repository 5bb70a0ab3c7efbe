#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// Settings and window-place store of one window (its master form). Values
// live in the program's settings store (TSettingsStore); a window's place
// lives in the group named after the window's objectName. The window's place
// is restored every time it is shown and saved when it is hidden by closing
// or destroyed.
//
// Every failure is swallowed: reads give their default, writes give false.
class TZtFormSR : public QObject {
    Q_OBJECT
public:
    explicit TZtFormSR(QWidget *masterForm);
    ~TZtFormSR() override;

    // Restore only the place, not the size.
    bool RestoreOnlyPosition = false;

    // Boolean values are stored as the integer 0 or 1; a value that is not
    // an integer reads as the default.
    bool ReadRegINI(const QString &name, bool defaultValue) const;
    QString ReadRegINI(const QString &name, const QString &defaultValue) const;
    QString ReadRegINI(const QString &name, const char *defaultValue) const;
    // Integers are stored as decimal text; text that is no integer reads as
    // the default.
    int ReadRegINI(const QString &name, int defaultValue) const;

    bool SaveRegINI(const QString &name, bool value);
    bool SaveRegINI(const QString &name, const QString &value);
    bool SaveRegINI(const QString &name, const char *value);
    bool SaveRegINI(const QString &name, int value);

    void RestorePos();
    void SavePos();

    QWidget *MasterForm() const { return FMasterForm; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString PositionGroup() const;

    QPointer<QWidget> FMasterForm;
    bool bWasReadPos = false; // a place was restored (or reset); saving is allowed only then
    bool bPosCanSave = false; // set by the first restore
};
