#include "platform/smb_share_list.h"

#include "base/ipv4.h"

#include <QLibrary>

#include <cstring>
#include <mutex>
#include <type_traits>

#include <libsmbclient.h>

namespace {

// Samba's client library brings about a hundred libraries of its own; it is
// loaded at the first listing, so a scan never pays for it.
struct TSmbLibrary {
    decltype(&smbc_new_context) NewContext = nullptr;
    decltype(&smbc_free_context) FreeContext = nullptr;
    decltype(&smbc_init_context) InitContext = nullptr;
    decltype(&smbc_setDebug) SetDebug = nullptr;
    decltype(&smbc_setTimeout) SetTimeout = nullptr;
    decltype(&smbc_setPort) SetPort = nullptr;
    decltype(&smbc_setOptionUseKerberos) SetUseKerberos = nullptr;
    decltype(&smbc_setOptionFallbackAfterKerberos) SetFallbackAfterKerberos = nullptr;
    decltype(&smbc_setOptionUseCCache) SetUseCCache = nullptr;
    decltype(&smbc_setFunctionAuthDataWithContext) SetAuth = nullptr;
    decltype(&smbc_getFunctionOpendir) GetOpendir = nullptr;
    decltype(&smbc_getFunctionReaddir) GetReaddir = nullptr;
    decltype(&smbc_getFunctionClosedir) GetClosedir = nullptr;
    bool Loaded = false;

    // Null when the library or one of its functions is missing.
    static const TSmbLibrary *Get()
    {
        static const TSmbLibrary lib = Load();
        return lib.Loaded ? &lib : nullptr;
    }

private:
    static TSmbLibrary Load()
    {
        TSmbLibrary l;
        QLibrary so(QStringLiteral("smbclient"), 0);
        if (!so.load())
            return l;
        // Never unloaded: its threads and atexit handlers stay with it.
        const auto get = [&so](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(so.resolve(name));
            return fn != nullptr;
        };
        l.Loaded = get(l.NewContext, "smbc_new_context") && get(l.FreeContext, "smbc_free_context")
                   && get(l.InitContext, "smbc_init_context") && get(l.SetDebug, "smbc_setDebug")
                   && get(l.SetTimeout, "smbc_setTimeout") && get(l.SetPort, "smbc_setPort")
                   && get(l.SetUseKerberos, "smbc_setOptionUseKerberos")
                   && get(l.SetFallbackAfterKerberos, "smbc_setOptionFallbackAfterKerberos")
                   && get(l.SetUseCCache, "smbc_setOptionUseCCache")
                   && get(l.SetAuth, "smbc_setFunctionAuthDataWithContext")
                   && get(l.GetOpendir, "smbc_getFunctionOpendir")
                   && get(l.GetReaddir, "smbc_getFunctionReaddir")
                   && get(l.GetClosedir, "smbc_getFunctionClosedir");
        return l;
    }
};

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
    TContext(const TSmbLibrary &lib, int timeoutMs) : m_lib(lib)
    {
        m_ctx = m_lib.NewContext();
        if (!m_ctx)
            return;
        m_lib.SetDebug(m_ctx, 0);
        m_lib.SetTimeout(m_ctx, timeoutMs);
        // 445 only: no NetBIOS session on 139 as a second try.
        m_lib.SetPort(m_ctx, 445);
        m_lib.SetUseKerberos(m_ctx, false);
        m_lib.SetFallbackAfterKerberos(m_ctx, true);
        m_lib.SetUseCCache(m_ctx, false);
        m_lib.SetAuth(m_ctx, GuestAuth);
        if (!m_lib.InitContext(m_ctx)) {
            m_lib.FreeContext(m_ctx, 1);
            m_ctx = nullptr;
        }
    }
    ~TContext()
    {
        if (m_ctx)
            m_lib.FreeContext(m_ctx, 1);
    }
    TContext(const TContext &) = delete;
    TContext &operator=(const TContext &) = delete;
    SMBCCTX *Get() const { return m_ctx; }

private:
    const TSmbLibrary &m_lib;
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
    const TSmbLibrary *lib = TSmbLibrary::Get();
    if (!lib)
        return false;
    TContext ctx(*lib, timeoutMs);
    if (!ctx.Get())
        return false;
    const QByteArray url = "smb://" + address.toLatin1() + "/";
    SMBCFILE *dir = lib->GetOpendir(ctx.Get())(ctx.Get(), url.constData());
    if (!dir)
        return false;
    const smbc_readdir_fn readdir = lib->GetReaddir(ctx.Get());
    while (const smbc_dirent *e = readdir(ctx.Get(), dir)) {
        if (shares.size() >= kMaxSmbShares)
            break;
        const size_t length = strnlen(e->name, e->namelen);
        shares.append({QString::fromUtf8(e->name, int(length)), KindOf(e->smbc_type)});
    }
    lib->GetClosedir(ctx.Get())(ctx.Get(), dir);
    return true;
}
