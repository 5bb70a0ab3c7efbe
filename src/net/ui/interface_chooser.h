#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class TScanSession;
class TZtUDPS;

// The interface selector: lists the PC's IPv4 addresses at start and makes
// the chosen (or typed) one the scan's local address. An address that is not
// one of the PC's own shows the "VPN" label in #FF0080.
class TInterfaceChooser : public QObject {
    Q_OBJECT
public:
    TInterfaceChooser(TScanSession *session, const TZtUDPS *udps, QComboBox *cbNetInterface,
                      QLabel *lbVPN, QObject *parent = nullptr);

    // The start-up fill: the PC's addresses, the first one selected (without
    // running the change handler).
    void FillInterfaceList();

public slots:
    void cbNetInterfaceChange();

private:
    TScanSession *m_session;
    const TZtUDPS *m_udps;
    QComboBox *m_cbNetInterface;
    QLabel *m_lbVPN;
};
