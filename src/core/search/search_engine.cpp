#include "core/search/search_engine.h"

#include "core/lov/lov_picker_query.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_for_field.h"
#include "core/shell/shell_services.h"

namespace SearchEngine {

void install()
{
    static NavigateFormLinks formLinks;
    static SearchForFieldLookup fieldLookup;
    ShellServices::setFormLinks(&formLinks);
    LovFieldSearches::set(&fieldLookup);
}

} // namespace SearchEngine
