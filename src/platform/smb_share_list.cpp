#include "platform/smb_share_list.h"

#include "base/ipv4.h"

#include <cstring>
#include <mutex>

#include <libsmbclient.h>

namespace {

// A guest asks: no user, no password, nothing remembered.
void GuestAuth(SMBCCTX *, const char *, const char *, char *workgroup, int workgroupLength,
               char *user, int userLength, char *password, int passwordLength)
{
    if (workgroupLength > 0)
        workgroup[0] = '\0';
    if (userLength > 0)
        user[0] = '\0';
    if (passwordLength > 0)
        password[0] = '\0';
}

TSmbShareKind KindOf(unsigned int type)
{
    switch (type) {
    case SMBC_FILE_SHARE:
        return TSmbShareKind::Disk;
    case SMBC_PRINTER_SHARE:
        return TSmbShareKind::Printer;
    case SMBC_COMMS_SHARE:
        return TSmbShareKind::Device;
    case SMBC_IPC_SHARE:
        return TSmbShareKind::Ipc;
    default:
        return TSmbShareKind::Other;
    }
}

class TContext {
public:
    explicit TContext(int timeoutMs)
    {
        m_ctx = smbc_new_context();
        if (!m_ctx)
            return;
        smbc_setDebug(m_ctx, 0);
        smbc_setTimeout(m_ctx, timeoutMs);
        // 445 only: no NetBIOS session on 139 as a second try.
        smbc_setPort(m_ctx, 445);
        smbc_setOptionUseKerberos(m_ctx, false);
        smbc_setOptionFallbackAfterKerberos(m_ctx, true);
        smbc_setOptionUseCCache(m_ctx, false);
        smbc_setFunctionAuthDataWithContext(m_ctx, GuestAuth);
        if (!smbc_init_context(m_ctx)) {
            smbc_free_context(m_ctx, 1);
            m_ctx = nullptr;
        }
    }
    ~TContext()
    {
        if (m_ctx)
            smbc_free_context(m_ctx, 1);
    }
    TContext(const TContext &) = delete;
    TContext &operator=(const TContext &) = delete;
    SMBCCTX *Get() const { return m_ctx; }

private:
    SMBCCTX *m_ctx = nullptr;
};

} // namespace

bool ListSmbShares(const QString &address, int timeoutMs, QList<TSmbShare> &shares)
{
    shares.clear();
    // Only a dotted address goes into the URL: nothing else can reach the
    // server name, the share or the options part of it.
    if (!IsValidIPv4(address))
        return false;
    // The library keeps process-wide state (its configuration, its one-time
    // set-up) without locks of its own: one listing at a time uses it.
    static std::mutex library;
    const std::lock_guard<std::mutex> guard(library);
    TContext ctx(timeoutMs);
    if (!ctx.Get())
        return false;
    const QByteArray url = "smb://" + address.toLatin1() + "/";
    SMBCFILE *dir = smbc_getFunctionOpendir(ctx.Get())(ctx.Get(), url.constData());
    if (!dir)
        return false;
    const smbc_readdir_fn readdir = smbc_getFunctionReaddir(ctx.Get());
    while (const smbc_dirent *e = readdir(ctx.Get(), dir)) {
        if (shares.size() >= kMaxSmbShares)
            break;
        const size_t length = strnlen(e->name, e->namelen);
        shares.append({QString::fromUtf8(e->name, int(length)), KindOf(e->smbc_type)});
    }
    smbc_getFunctionClosedir(ctx.Get())(ctx.Get(), dir);
    return true;
}
