/*
 * Connects the search engine to the form services by installing a maker that builds them on
 * request.
 */
#include "core/search/form_service_maker.h"

#include "core/form/form_header_service.h"

std::shared_ptr<FormHeaderServiceInterface> SearchFormServiceMaker::make(const FormServiceParams &params)
{
    return std::make_shared<FormHeaderService>(FormHeaderService::Params{.appInstance = params.appInstance,
                                                                         .entityDefinition = params.entityDefinition,
                                                                         .entityPath = params.entityPath,
                                                                         .isCloud = params.isCloud});
}

void SearchFormServiceMaker::install()
{
    // SearchOpeners receives this object's address, so it must outlive the call; repeated calls
    // install the same object.
    static SearchFormServiceMaker maker;
    SearchOpeners::setFormServices(&maker);
}
