/*
 * Answers whether the field controls should act as on a phone, through an exchangeable check whose
 * default is fixed by the target system at compile time.
 */
#include "core/form/field_platform.h"

#include "core/foundation/service_slot.h"

#include <QtGlobal>

namespace Platform {
namespace {

bool builtForAPhone()
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

ServiceSlot<MobileCheck> g_mobileCheck("phone or desktop check of the field controls", &builtForAPhone);

} // namespace

bool isMobile()
{
    return g_mobileCheck.require()();
}

MobileCheck setMobileCheck(MobileCheck check)
{
    return g_mobileCheck.set(check);
}

} // namespace Platform
