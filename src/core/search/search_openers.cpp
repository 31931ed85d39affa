/*
 * Holds two process-wide slots through which the search engine reaches the UI and the form
 * service; since the slots do not own what they hold, an implementation must outlive its
 * installation.
 */
#include "core/search/search_openers.h"

#include "core/foundation/service_slot.h"


namespace SearchOpeners {
namespace {
ServiceSlot<SearchScreenOpener *> g_searchScreens("screen opener for the search engine");
ServiceSlot<FormServiceMaker *> g_searchFormServices("form service for the search engine");
} // namespace

SearchScreenOpener *setScreens(SearchScreenOpener *opener)
{
    return g_searchScreens.set(opener);
}

FormServiceMaker *setFormServices(FormServiceMaker *maker)
{
    return g_searchFormServices.set(maker);
}

SearchScreenOpener &screens()
{
    return *g_searchScreens.require();
}

FormServiceMaker &formServices()
{
    return *g_searchFormServices.require();
}

} // namespace SearchOpeners
