/*
 * Reads both device memory settings through TSettingsStore, falling back to the default path when
 * the file setting is blank.
 */
#include "memory/memory_settings.h"

#include "memory/store_location.h"
#include "platform/settings_store.h"

TMemorySettings ReadMemorySettings()
{
    const TSettingsStore store;
    TMemorySettings s;
    s.Remember = store.ReadBool(QLatin1String(kRememberDevicesSetting), true);
    s.File = store.ReadText(QLatin1String(kDevicesFileSetting), QString()).trimmed();
    if (s.File.isEmpty())
        s.File = DefaultDeviceStorePath();
    return s;
}
