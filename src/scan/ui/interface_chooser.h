#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class TScanSession;
class TZtUDPS;

// The interface selector: lists the PC's IPv4 addresses at start and makes
// the chosen (or typed) one the scan's local address. An address that is not
// one of the PC's own shows the "VPN" label in #FF0080. Choosing the address
// of a VPN adapter offers the private networks routed through it as further
// entries.
class TInterfaceChooser : public QObject {
    Q_OBJECT
public:
    TInterfaceChooser(TScanSession *session, const TZtUDPS *udps, QComboBox *cbNetInterface,
                      QLabel *lbVPN, QObject *parent = nullptr);

    // The start-up fill: the PC's addresses, the first one selected (without
    // running the change handler).
    void FillInterfaceList();

    // Replaceable system look-ups (tests give fixtures); an empty function
    // restores IsVPNInterface / GetVPNSubnets.
    using TVpnCheck = std::function<bool(const QString &address)>;
    using TVpnSubnets = std::function<QStringList(const QString &address)>;
    void SetVpnLookups(TVpnCheck isVpn, TVpnSubnets subnets);

public slots:
    void cbNetInterfaceChange();

private:
    void VpnBranch(const QString &address);

    TVpnCheck m_isVpn;
    TVpnSubnets m_vpnSubnets;
    TScanSession *m_session;
    const TZtUDPS *m_udps;
    QComboBox *m_cbNetInterface;
    QLabel *m_lbVPN;
};
