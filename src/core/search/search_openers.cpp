#include "core/search/search_openers.h"

#include "core/foundation/service_slot.h"

namespace SearchOpeners {
namespace {
ServiceSlot<SearchScreenOpener *> g_searchScreens;
ServiceSlot<FormServiceMaker *> g_searchFormServices;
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
    return *g_searchScreens.require("screen opener for the search engine");
}

FormServiceMaker &formServices()
{
    return *g_searchFormServices.require("form service for the search engine");
}

} // namespace SearchOpeners
