/*
 * Registers the three search services by address; they are function-local statics, built on the
 * first call, so the pointers stay valid after install() returns.
 */
#include "core/search/search_engine.h"

#include "core/lov/lov_picker_query.h"
#include "core/search/controller_post_override.h"
#include "core/search/navigate_form_link.h"
#include "core/search/search_for_field.h"
#include "core/shell/shell_services.h"

namespace SearchEngine {

void install()
{
    static NavigateFormLinks formLinks;
    static SearchForFieldLookup fieldLookup;
    static ControllerPostOverride postOverride;
    ShellServices::setFormLinks(&formLinks);
    LovFieldSearches::set(&fieldLookup);
    PostOverrides::set(&postOverride);
}

} // namespace SearchEngine
