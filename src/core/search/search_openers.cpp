#include "core/search/search_openers.h"

#include <stdexcept>
#include <utility>

namespace SearchOpeners {
namespace {
SearchScreenOpener *g_searchScreens = nullptr;
FormServiceMaker *g_searchFormServices = nullptr;
} // namespace

SearchScreenOpener *setScreens(SearchScreenOpener *opener)
{
    return std::exchange(g_searchScreens, opener);
}

FormServiceMaker *setFormServices(FormServiceMaker *maker)
{
    return std::exchange(g_searchFormServices, maker);
}

SearchScreenOpener &screens()
{
    if (!g_searchScreens)
        throw std::logic_error("no screen opener is installed for the search engine");
    return *g_searchScreens;
}

FormServiceMaker &formServices()
{
    if (!g_searchFormServices)
        throw std::logic_error("no form service is installed for the search engine");
    return *g_searchFormServices;
}

} // namespace SearchOpeners
