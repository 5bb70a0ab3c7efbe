/*
 * Keeps the session's local address in step with the interface combo box. FillInterfaceList loads
 * the PC's addresses with signals blocked. Each text change runs cbNetInterfaceChange, which takes
 * the last space-separated word as the address and flags foreign addresses. For a VPN adapter it
 * lets VpnBranch append routed subnets. SetVpnLookups can replace the VPN look-ups, which fall
 * back to the system functions when empty.
 */
#include "scan/ui/interface_chooser.h"

#include "widgets/message_boxes.h"
#include "widgets/palette_colour.h"
#include "net/local_interfaces.h"
#include "net/vpn_checking.h"
#include "scan/scan_session.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

namespace {

const QColor ForeignAddress(0xFF, 0x00, 0x80);
const QColor VpnGrey(0x80, 0x80, 0x80);

} // namespace

TInterfaceChooser::TInterfaceChooser(TScanSession *session, const TZtUDPS *udps,
                                     QComboBox *cbNetInterface, QLabel *lbVPN, QObject *parent)
    : QObject(parent), m_session(session), m_udps(udps), m_cbNetInterface(cbNetInterface),
      m_lbVPN(lbVPN)
{
    setObjectName(QStringLiteral("InterfaceChooser"));
    connect(m_cbNetInterface, &QComboBox::currentTextChanged, this,
            &TInterfaceChooser::cbNetInterfaceChange);
}

void TInterfaceChooser::FillInterfaceList()
{
    // Blocked so the clear and fill do not fire the change handler; the session's address is set
    // directly instead.
    const QSignalBlocker block(m_cbNetInterface);
    m_cbNetInterface->clear();
    m_cbNetInterface->addItems(m_udps->pcIPs());
    if (m_cbNetInterface->count() > 0) {
        m_cbNetInterface->setCurrentIndex(0);
        m_session->SetSelectedLocalIP(m_cbNetInterface->itemText(0));
    }
}

void TInterfaceChooser::cbNetInterfaceChange()
{
    QString address = m_cbNetInterface->currentText().trimmed();
    SetPaletteColour(m_lbVPN, QPalette::WindowText, VpnGrey);
    const int blank = address.lastIndexOf(u' ');
    if (blank >= 0)
        address = address.mid(blank + 1).trimmed();
    m_session->SetSelectedLocalIP(address);
    m_lbVPN->hide();
    const bool isVpn = m_isVpn ? m_isVpn(address) : IsVPNInterface(address);
    if (isVpn) {
        VpnBranch(address);
        return;
    }
    // VPN addresses have already returned; any other address not among the PC's own shows the
    // label in #FF0080.
    if (!m_udps->pcIPs().contains(address)) {
        SetPaletteColour(m_lbVPN, QPalette::WindowText, ForeignAddress);
        m_lbVPN->show();
    }
}

void TInterfaceChooser::SetVpnLookups(TVpnCheck isVpn, TVpnSubnets subnets)
{
    m_isVpn = std::move(isVpn);
    m_vpnSubnets = std::move(subnets);
}

void TInterfaceChooser::VpnBranch(const QString &address)
{
    m_lbVPN->show();
    QStringList items;
    for (int i = 0; i < m_cbNetInterface->count(); ++i)
        items << m_cbNetInterface->itemText(i);
    const QStringList routed = m_vpnSubnets ? m_vpnSubnets(address) : GetVPNSubnets(address);
    // The current entries go in with the routed subnets; an empty result leaves the list and the
    // selection as they are.
    const QStringList added = NewVPNSubnets(address, routed, items);
    if (added.isEmpty())
        return;
    {
        // A selection from code: no second round of this handler.
        const QSignalBlocker block(m_cbNetInterface);
        m_cbNetInterface->addItems(added);
        m_cbNetInterface->setCurrentIndex(m_cbNetInterface->findText(added.first()));
    }
    SetPaletteColour(m_lbVPN, QPalette::WindowText, ForeignAddress);
    if (added.size() == 1) {
        // With one subnet it becomes the session's address. With several, the first is only
        // selected in the box, and the session keeps the adapter address set earlier.
        m_session->SetSelectedLocalIP(added.first());
        ShowInfoBox(QStringLiteral("Detected a VPN interface and added a new subnet to the dropdown list: ")
                    + added.first());
    } else {
        ShowInfoBox(QStringLiteral("Detected a VPN interface and added multiple subnets to the dropdown list.\r\nFirst selected: ")
                    + added.first());
    }
}
